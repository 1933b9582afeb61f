// A reader around RegularFile: a QFile opened on a name.
#include <QFile>

bool ProbeQFileOpen(const QString& name) {
  QFile file(name);
  return file.open(QIODevice::ReadOnly);
}

// A reader around RegularFile: an icon made from a file's name.
#include <QIcon>

bool ProbeIconFile(const QString& fileName) {
  QIcon icon(fileName);
  return icon.isNull();
}

// A writer around AtomicFile: Qt's own replacing writer.
#include <QSaveFile>

bool ProbeSaveFile(const QString& name) {
  QSaveFile out(name);
  return out.open(QIODevice::WriteOnly) && out.commit();
}

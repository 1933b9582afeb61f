// A program started and waited for around the document opener.
#include <QProcess>
#include <QStringList>

bool ProbeProcess(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished();
}

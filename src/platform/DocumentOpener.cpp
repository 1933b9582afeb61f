#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <system_error>

namespace tarn {

namespace {
// How long xdg-open may take to start, and to answer, in milliseconds. It
// answers at once when it hands the file to a viewer that runs on its own.
constexpr int kStartMs = 5000;
constexpr int kAnswerMs = 10000;
}  // namespace

bool QtDocumentOpener::open(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  const QString name = QString::fromStdString(absolute.string());
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(name));

  // An absolute path never begins with "-": xdg-open cannot take it for an option.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({name});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(kStartMs)) {
    delete process;
    return false;
  }
  if (process->waitForFinished(kAnswerMs)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  // Still running: the viewer holds it. It goes on alone; the object goes
  // when it ends (deleting it now would kill the viewer).
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

}  // namespace tarn

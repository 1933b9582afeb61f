#include "platform/DocumentOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>
#include <memory>
#include <system_error>
#include <utility>

namespace tarn {

QtDocumentOpener::QtDocumentOpener() = default;

QtDocumentOpener::~QtDocumentOpener() = default;

void QtDocumentOpener::open(const std::filesystem::path& file, Answer answered) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  if (ec) absolute = file;
  const QString name = QString::fromStdString(absolute.string());
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(name));
    if (answered) answered(opened);
    return;
  }

  // No parent: the launcher outlives the opener and deletes itself once it
  // has ended (deleting a running one would kill the viewer it waits on).
  // An absolute path never begins with "-": xdg-open cannot take it for an option.
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({name});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  ++pending_;
  // One answer a launcher, whichever of its signals comes first (a crash
  // gives both). Connected with the opener's context: gone with it.
  auto done = std::make_shared<bool>(false);
  auto settle = [this, done, answered = std::move(answered)](bool opened) {
    if (std::exchange(*done, true)) return;
    --pending_;
    if (answered) answered(opened);
  };
  QObject::connect(process, &QProcess::finished, &answers_, [settle](int code, QProcess::ExitStatus status) {
    settle(status == QProcess::NormalExit && code == 0);
  });
  QObject::connect(process, &QProcess::errorOccurred, &answers_, [settle](QProcess::ProcessError error) {
    // A failed start has no end to wait for; the other errors come with one.
    if (error == QProcess::FailedToStart) settle(false);
  });
  // The launcher goes once it has ended or could not start, opener or not.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) process->deleteLater();
  });
  process->start();
}

}  // namespace tarn

/*
 * Splash window: the constructor sets the icon when the file decodes, then starts a single-shot
 * timer whose timeout calls TimerSplash_Timer to show the main window and close the splash.
 */
#include "panel/frmSplash.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include "platform/PictureFile.h"

namespace tarn {

std::filesystem::path frmSplash::iconFile(const std::filesystem::path& programFolder) {
  return programFolder / "icona_image" / "velmox.ico";
}

frmSplash::frmSplash(QWidget* mainWindow, const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("frmSplash"));
  // So the close() in TimerSplash_Timer also deletes the window; no owner has to free it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Read through the regular-file reader (bounded, no FIFO or device), then decoded.
  const QImage icon = ReadPictureFile(iconFile(programFolder));
  if (!icon.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(icon)));
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("TimerSplash"));
  timer_->setInterval(kSplashMs);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &frmSplash::TimerSplash_Timer);
  timer_->start();
}

void frmSplash::TimerSplash_Timer() {
  timer_->stop();
  // mainWindow_ is a QPointer, so a main window destroyed during the wait reads as null and is
  // skipped.
  if (mainWindow_ != nullptr) mainWindow_->show();
  close();
}

}  // namespace tarn

#include "panel/frmSplash.h"

#include <QIcon>
#include <QTimer>

namespace tarn {

std::filesystem::path frmSplash::iconFile(const std::filesystem::path& programFolder) {
  return programFolder / "icona_image" / "velmox.ico";
}

frmSplash::frmSplash(QWidget* mainWindow, const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("frmSplash"));
  setAttribute(Qt::WA_DeleteOnClose);
  std::error_code ec;
  const std::filesystem::path icon = iconFile(programFolder);
  if (std::filesystem::is_regular_file(icon, ec)) setWindowIcon(QIcon(QString::fromStdString(icon.string())));
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("TimerSplash"));
  timer_->setInterval(kSplashMs);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &frmSplash::TimerSplash_Timer);
  timer_->start();
}

void frmSplash::TimerSplash_Timer() {
  timer_->stop();
  if (mainWindow_ != nullptr) mainWindow_->show();
  close();
}

}  // namespace tarn

#pragma once
// frmSplash, the splash window of the old panel: its icon from the program
// folder's icona_image/velmox.ico when the file is there, and after 3 s
// (`TimerSplash`) it shows the main window and closes itself. Nothing in the
// program opens it: the panel starts with its main window.

#include <QPointer>
#include <QWidget>
#include <filesystem>

class QTimer;

namespace tarn {

inline constexpr int kSplashMs = 3000;

class frmSplash : public QWidget {
  Q_OBJECT
 public:
  // `mainWindow` is shown when the timer ends; `programFolder` holds icona_image.
  frmSplash(QWidget* mainWindow, const std::filesystem::path& programFolder, QWidget* parent = nullptr);

  // The icon's file: program folder / icona_image / velmox.ico.
  static std::filesystem::path iconFile(const std::filesystem::path& programFolder);

  void TimerSplash_Timer();
  QTimer& timer() { return *timer_; }

 private:
  QPointer<QWidget> mainWindow_;
  QTimer* timer_;
};

}  // namespace tarn

// The main window offscreen: the tray icon that brings it back, and the
// splash window that opens it.

#include "panel/MainWindowFixture.h"

namespace tarn {
namespace {

TEST_F(MainWindow, TheTrayBringsTheWindowBackToItsPlace) {
  start();
  window->show();
  const QPoint home = window->pos();
  auto* tray = window->findChild<QSystemTrayIcon*>("TrayIcon");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->toolTip().toStdString(), "VELMOR");
  ASSERT_NE(tray->contextMenu(), nullptr);
  EXPECT_EQ(tray->contextMenu()->objectName().toStdString(), "mPopupSys");

  window->showMinimized();
  QTest::qWait(20);
  // Without a tray the window stays a minimised window, so it can come back.
  EXPECT_EQ(window->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
  window->move(home + QPoint(40, 30));
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(window->pos(), home);
  window->showMinimized();
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

// The splash window nothing opens: its icon from the program folder when
// the file is there, and after its 3 s the main window shows and it closes.
TEST(Splash, TakesItsIconThenShowsTheMainWindowAndCloses) {
  for (bool withIcon : {true, false}) {
    SCOPED_TRACE(withIcon);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    if (withIcon) {
      std::filesystem::create_directories(folder / "icona_image");
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(Qt::red);
      ASSERT_TRUE(icon.save(QString::fromStdString(frmSplash::iconFile(folder).string()), "ICO"));
    }
    QWidget main;
    QPointer<frmSplash> splash = new frmSplash(&main, folder);
    splash->show();
    EXPECT_EQ(splash->objectName(), QStringLiteral("frmSplash"));
    auto* timer = splash->findChild<QTimer*>(QStringLiteral("TimerSplash"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(splash->windowIcon().isNull(), !withIcon);
    EXPECT_FALSE(main.isVisible());
    splash->TimerSplash_Timer();
    EXPECT_TRUE(main.isVisible());
    QTRY_VERIFY(splash.isNull());  // unloaded
  }
}

}  // namespace
}  // namespace tarn

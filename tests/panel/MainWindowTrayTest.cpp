// The main window offscreen: the tray icon that brings it back, the program's
// icon it shows, and the splash window that opens it.

#include "panel/MainWindowFixture.h"

#include <algorithm>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFile>
#include <cstdlib>
#include <string>

#include "platform/ProgramIcon.h"
#include "support/Ci.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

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
  // Without a tray the window stays a minimised window, so it can come back.
  const bool staysShown = !QSystemTrayIcon::isSystemTrayAvailable();
  EXPECT_TRUE(testing::WaitFor([&] { return window->isVisible() == staysShown; }));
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

// Restores the icon theme's search paths and name at the end of a test.
struct ThemeGuard {
  QStringList paths = QIcon::themeSearchPaths();
  QString name = QIcon::themeName();
  ~ThemeGuard() {
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(name);
  }
};

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int largest = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      const QColor p = x.pixelColor(col, row), q = y.pixelColor(col, row);
      // Fully transparent pixels differ only in what no one sees.
      if (p.alpha() == 0 && q.alpha() == 0) continue;
      largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
    }
  }
  return largest;
}

// Without the icon in the theme, the window, the tray and every other window
// of the program (the controller list among them) show the drawing of the
// package's SVG, pixel for pixel as rsvg-convert draws it, in every size.
TEST_F(MainWindow, ShowsThePackagesIconWithoutATheme) {
  if (!testing::HaveTool("rsvg-convert")) TARN_MISSING("rsvg-convert is not installed");
  ThemeGuard guard;
  QIcon::setThemeSearchPaths({});
  start();
  auto* tray = window->findChild<QSystemTrayIcon*>("TrayIcon");
  ASSERT_NE(tray, nullptr);
  testing::TempDir drawn("tarn-icon");
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const std::string png = (drawn / (std::to_string(size) + ".png")).string();
    const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " + std::to_string(size) + " '" +
                                TARN_SOURCE_DIR "/packaging/tarnscope.svg' -o '" + png + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage svg(QString::fromStdString(png));
    ASSERT_EQ(svg.size(), QSize(size, size));
    const QSize wanted(size, size);
    const QImage shown = window->windowIcon().pixmap(wanted).toImage();
    ASSERT_EQ(shown.size(), wanted);
    EXPECT_LE(LargestDifference(shown, svg), 2);
    EXPECT_LE(LargestDifference(tray->icon().pixmap(wanted).toImage(), svg), 2);
    EXPECT_LE(LargestDifference(QApplication::windowIcon().pixmap(wanted).toImage(), svg), 2);
    QDialog other(window.get());
    EXPECT_LE(LargestDifference(other.windowIcon().pixmap(wanted).toImage(), svg), 2);
  }
}

// With "tarnscope" in the desktop's icon theme, the theme's icon shows.
TEST(ProgramIcon, TheThemesIconFirst) {
  ThemeGuard guard;
  testing::TempDir themes("tarn-theme");
  const auto folder = themes / "hicolor" / "48x48" / "apps";
  std::filesystem::create_directories(folder);
  {
    QFile index(QString::fromStdString((themes / "hicolor" / "index.theme").string()));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
  }
  QImage green(48, 48, QImage::Format_ARGB32);
  green.fill(QColor(0, 200, 0));
  ASSERT_TRUE(green.save(QString::fromStdString((folder / "tarnscope.png").string())));
  QIcon::setThemeSearchPaths({QString::fromStdString(themes.path().string())});
  QIcon::setThemeName(QStringLiteral("hicolor"));
  const QImage shown = ProgramIcon().pixmap(QSize(48, 48)).toImage();
  EXPECT_EQ(shown.pixelColor(24, 24), QColor(0, 200, 0));
  // The built-in drawing is the package's, not a plain colour.
  EXPECT_NE(BuiltInProgramIcon().pixmap(QSize(48, 48)).toImage().pixelColor(24, 24), QColor(0, 200, 0));
  EXPECT_FALSE(BuiltInProgramIcon().isNull());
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
    ASSERT_TRUE(testing::WaitFor([&] { return splash.isNull(); }, std::chrono::seconds(5)));  // unloaded
  }
}

}  // namespace
}  // namespace tarn

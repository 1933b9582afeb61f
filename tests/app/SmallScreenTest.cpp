// Every window on the smallest field laptops' screen, 1024x600 (a virtual
// screen of the offscreen platform, set before the application starts): the
// windows of the main menu fit it; the synoptic, whose picture is taller,
// fits it too and scrolls its picture to the last row.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string_view>

#include "MenuWindows.h"
#include "app/SynopticOpeners.h"
#include "link/PollMachine.h"  // LinkPort
#include "platform/ProgramFolder.h"
#include "synoptic/SynopticChoice.h"
#include "support/TempDir.h"
#include "support/TestMain.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

constexpr QSize kSmallScreen(1024, 600);

// The screen is chosen before the application starts: a configuration of the
// offscreen platform with one 1024x600 screen, in a folder removed at the end.
const testing::TempDir kScreenFolder("tarn-screen");
const testing::AtStart kSmallScreenFirst([] {
  const std::filesystem::path config = kScreenFolder / "screen.json";
  std::ofstream(config) << "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": "
                        << kSmallScreen.width() << ", \"height\": " << kSmallScreen.height()
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config.string()));
});

bool Fits(const QWidget& window) {
  const QRect screen = window.screen()->availableGeometry();
  return window.width() <= screen.width() && window.height() <= screen.height();
}

TEST(SmallScreen, EveryWindowOfTheMenuFits) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), kSmallScreen);
  testing::MenuWindowsRig rig;
  EXPECT_TRUE(Fits(*rig.window)) << "the main window";
  for (const testing::MenuWindow& w : testing::kMenuWindows) {
    QSize size;
    bool fits = false;
    EXPECT_TRUE(rig.open(w, [&](QDialog& dialog) {
      size = dialog.size();
      fits = Fits(dialog);
    })) << w.window << " did not open";
    EXPECT_TRUE(fits) << w.window << " is " << size.width() << "x" << size.height();
  }
}

// A window larger than the screen, whatever it is, is made to fit it when
// first shown; one that fits keeps its size.
TEST(SmallScreen, AWindowLargerThanTheScreenIsMadeToFitIt) {
  struct Case {
    QSize asked, shown;
  };
  const Case cases[] = {
      {{1400, 900}, kSmallScreen},
      {{700, 900}, {700, 600}},
      {{500, 300}, {500, 300}},
  };
  for (const Case& c : cases) {
    QDialog window;
    window.resize(c.asked);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.size(), c.shown) << c.asked.width() << "x" << c.asked.height();
  }
}

TEST(SmallScreen, TheSynopticFitsAndItsPictureScrolls) {
  testing::MenuWindowsRig rig;
  // A link that polls a line that never answers; the identification is
  // answered as the poll machine would: family 2, whose row 2.1 reaches lowest.
  struct QuietLine : LinkPort {
    bool write(std::string_view) override { return true; }
  } line;
  rig.window->setFramePort(&line);
  rig.window->session().startPolling();
  rig.window->SetConnectionOK();
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, rig.window.get(), [&rig] {
    if (rig.shared.InfoRequest != kPending) return;
    rig.shared.Info.InstallationFamily = 2;
    rig.shared.InfoRequest = kIdle;
    rig.window->requestEvents().hook()(Request::Info, Outcome::Ok);
  });
  answer.start(10);
  rig.shared.SynopticNumber = 1;
  rig.shared.SynopticPicture = PictureFile(ProgramFolder(), 2, 1).string();
  rig.window->menuItem(QStringLiteral("mnuSupervision"))->setEnabled(true);
  rig.window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  frmTemperatureCas1* synoptic = OpenSynopticWindow();
  ASSERT_NE(synoptic, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(synoptic));
  EXPECT_TRUE(Fits(*synoptic)) << synoptic->width() << "x" << synoptic->height();
  const QSize picture = synoptic->pictureArea()->size();
  EXPECT_EQ(picture, QSize(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height));
  QScrollArea* scroll = synoptic->pictureScroll();
  EXPECT_GE(scroll->verticalScrollBar()->maximum() + scroll->viewport()->height(), picture.height());
  EXPECT_GE(scroll->horizontalScrollBar()->maximum() + scroll->viewport()->width(), picture.width());
  // The lowest control of row 2.1, lamp 1 (T2), at its place on the picture,
  // shown once the picture is scrolled to its end.
  QWidget* lamp = synoptic->findChild<QWidget*>(QStringLiteral("imgLedOUT1"));
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->pos(), QPoint(TwipsToPixels(3696), TwipsToPixels(7182)));
  // The keyboard scrolls it: the picture area is the window's first focus.
  EXPECT_EQ(QApplication::focusWidget(), scroll);
  for (int i = 0; i < 10; ++i) QTest::keyClick(scroll, Qt::Key_PageDown);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
  const QPoint inView = lamp->mapTo(scroll->viewport(), QPoint(0, 0));
  EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(inView, lamp->size()))) << inView.y();
  synoptic->close();
  rig.window->setFramePort(nullptr);
}

}  // namespace
}  // namespace tarn

// Every window on the smallest field laptops' screen, 1024x600: a virtual
// screen of the offscreen platform, set before the application starts, or a
// real X server of that size with a window manager (QT_QPA_PLATFORM=xcb,
// small_screen_x.sh), where the frame counts too. The windows of the main
// menu fit it with their frames; the synoptic, whose picture is taller, fits
// it too and scrolls its picture to the last row; the live curves, whose
// least size is taller than the screen, fit it and scroll.

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <string>
#include <string_view>

#include "MenuWindows.h"
#include "curves/LiveCurvesRig.h"
#include "app/SynopticOpeners.h"
#include "link/PollMachine.h"  // LinkPort
#include "platform/ProgramFolder.h"
#include "synoptic/SynopticChoice.h"
#include "support/TempDir.h"
#include "support/TestMain.h"
#include "support/WaitBounds.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

constexpr QSize kSmallScreen(1024, 600);

// The screen is chosen before the application starts: a configuration of the
// offscreen platform with one 1024x600 screen, in a folder removed at the end.
const testing::TempDir kScreenFolder("tarn-screen");
const testing::AtStart kSmallScreenFirst([] {
  // On an X server of that size the screen is the server's.
  if (qgetenv("QT_QPA_PLATFORM") == "xcb") return;
  const std::filesystem::path config = kScreenFolder / "screen.json";
  std::ofstream(config) << "{\"screens\": [{\"name\": \"small\", \"x\": 0, \"y\": 0, \"width\": "
                        << kSmallScreen.width() << ", \"height\": " << kSmallScreen.height()
                        << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n";
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config.string()));
});

// Far above what a loaded machine's window manager needs to frame a window.
constexpr std::chrono::milliseconds kFrameBound = std::chrono::seconds(20);

bool UnderX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The window with its frame inside the screen's free area. On X the window
// manager frames it after it is shown: waited for.
::testing::AssertionResult Fits(const QWidget& window) {
  const QRect free = window.screen()->availableGeometry();
  if (testing::WaitFor([&] { return free.contains(window.frameGeometry()); }, kFrameBound))
    return ::testing::AssertionSuccess();
  const QRect f = window.frameGeometry();
  return ::testing::AssertionFailure() << "frame " << f.width() << "x" << f.height() << "+" << f.x() << "+" << f.y()
                                       << " outside " << free.width() << "x" << free.height() << "+" << free.x()
                                       << "+" << free.y();
}

// The frame the platform gives a window: on X the window manager's, once it
// has framed it (waited for), offscreen a thin one of Qt's own.
QMargins FrameOf(const QWidget& window) {
  if (window.windowHandle() == nullptr) return {};
  if (UnderX() &&
      !testing::WaitFor([&] { return !window.windowHandle()->frameMargins().isNull(); }, kFrameBound)) {
    return {};
  }
  return window.windowHandle()->frameMargins();
}

TEST(SmallScreen, EveryWindowOfTheMenuFits) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), kSmallScreen);
  testing::MenuWindowsRig rig;
  ASSERT_TRUE(testing::WaitForExposed(rig.window.get()));
  // On X a window manager frames the windows: its frame is counted.
  if (UnderX()) {
    EXPECT_GT(FrameOf(*rig.window).top(), 0) << "no window manager framed the main window";
  }
  EXPECT_TRUE(Fits(*rig.window)) << "the main window";
  for (const testing::MenuWindow& w : testing::kMenuWindows) {
    ::testing::AssertionResult fits = ::testing::AssertionFailure();
    EXPECT_TRUE(rig.open(w, [&](QDialog& dialog) { fits = Fits(dialog); })) << w.window << " did not open";
    EXPECT_TRUE(fits) << w.window;
  }
}

// The live curves: a least size taller than the screen (the chart and the
// menu bar). The window fits with its frame, its menu bar stays in view and
// the chart scrolls to its last row.
TEST(SmallScreen, TheLiveCurvesFitAndScroll) {
  testing::Live live;
  frmRunTimeCourbes& window = *live.w;
  window.show();
  ASSERT_TRUE(testing::WaitForExposed(&window));
  EXPECT_TRUE(Fits(window));
  auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitScroll"));
  ASSERT_NE(scroll, nullptr) << "nothing scrolls";
  QWidget* chart = &window.graph();
  EXPECT_TRUE(scroll->widget()->isAncestorOf(chart));
  auto* menus = window.findChild<QMenuBar*>();
  ASSERT_NE(menus, nullptr);
  EXPECT_FALSE(scroll->isAncestorOf(menus)) << "the menu bar scrolls away";
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
  const QRect inView(chart->mapTo(scroll->viewport(), QPoint(0, 0)), chart->size());
  EXPECT_GE(scroll->viewport()->rect().bottom(), inView.bottom()) << "the chart's last row is reached";
  EXPECT_GE(scroll->viewport()->rect().right(), inView.right()) << "the chart's last column is reached";
  window.close();
}

// A window larger than the screen with its frame, whatever it is, is made
// to fit it when first shown; one that fits keeps its size; one whose least
// size (its own, a fixed size or its layout's) exceeds the screen scrolls
// what it shows, widgets placed by hand included, at their places.
TEST(SmallScreen, AWindowLargerThanTheScreenIsMadeToFitIt) {
  enum class Least { None, Own, Fixed, Layout };
  struct Case {
    QSize asked;
    Least least;
    bool scrolls;
  };
  const Case cases[] = {
      {{1400, 900}, Least::None, false},  {{700, 900}, Least::None, false},
      {{500, 300}, Least::None, false},   {{700, 900}, Least::Own, true},
      {{1100, 500}, Least::Fixed, true},  {{600, 640}, Least::Layout, true},
      {{1024, 600}, Least::Fixed, true},  // the screen itself: too large with its frame
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.asked.width()) + "x" + std::to_string(c.asked.height()) + " least " +
                             std::to_string(static_cast<int>(c.least));
    QDialog window;
    auto* placed = new QLabel(QStringLiteral("en bas"), &window);
    placed->move(c.asked.width() - 60, c.asked.height() - 20);
    if (c.least == Least::Own) window.setMinimumSize(c.asked);
    if (c.least == Least::Fixed) window.setFixedSize(c.asked);
    if (c.least == Least::Layout) {
      auto* layout = new QVBoxLayout(&window);
      auto* field = new QWidget;
      field->setMinimumSize(c.asked);
      layout->addWidget(field);
    }
    window.resize(c.asked);
    window.show();
    ASSERT_TRUE(testing::WaitForExposed(&window)) << what;
    EXPECT_TRUE(Fits(window)) << what;
    ASSERT_FALSE(FrameOf(window).isNull()) << what << ": the frame is part of the case";
    const QSize room = window.screen()->availableGeometry().size().shrunkBy(FrameOf(window));
    if (!c.scrolls) {
      EXPECT_EQ(window.size(), c.asked.boundedTo(room)) << what;
    }
    auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("screenFitScroll"));
    EXPECT_EQ(scroll != nullptr, c.scrolls) << what;
    if (scroll == nullptr) continue;
    EXPECT_TRUE(scroll->widget()->isAncestorOf(placed)) << what;
    EXPECT_EQ(placed->pos(), QPoint(c.asked.width() - 60, c.asked.height() - 20)) << what;
    EXPECT_GE(scroll->widget()->width(), c.asked.width()) << what;
    EXPECT_GE(scroll->widget()->height(), c.asked.height()) << what;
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
  ASSERT_TRUE(testing::WaitForExposed(synoptic));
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

// The main window's "&Supervision" and "PARAMETRES" as the program wires them:
// the synoptic opens modeless after the identification and exists once.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/SynopticOpeners.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "platform/ControllerDatabase.h"
#include "platform/NativeWindowWatch.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/NativeWindowLoss.h"
#include "support/WaitBounds.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// A line that takes every frame and answers none.
struct SilentLine : LinkPort {
  bool write(std::string_view) override { return true; }
};

class Openers : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  void SetUp() override {
    folder = dir.path();
    makeWindow([] {});
    window->setFramePort(&line);
    InstallSynopticOpeners(*window, folder, ControllerDatabase::fileIn(folder), [this](frmTemperatureCas1& s) {
      ++created;
      s.setChooser([this] { shared.DialogResult = false; });
    });
    window->session().startPolling();  // a link that polls: asks wait for their answer
    window->SetConnectionOK();
    // The identification is answered as the poll machine would.
    answerInfo = new QTimer(window.get());
    QObject::connect(answerInfo, &QTimer::timeout, window.get(), [this] {
      if (shared.InfoRequest != kPending) return;
      ++identifications;
      shared.Info.InstallationFamily = 1;
      shared.InfoRequest = kIdle;
      window->requestEvents().hook()(Request::Info, Outcome::Ok);
    });
    answerInfo->start(10);
  }
  void TearDown() override {
    window.reset();
  }

  std::filesystem::path folder;
  SilentLine line;
  QTimer* answerInfo = nullptr;
  int created = 0;
  int identifications = 0;
};

TEST_F(Openers, SupervisionOpensOneModelessSynopticAfterTheIdentification) {
  shared.ControllerAddress = 42;
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  ASSERT_NE(OpenSynopticWindow(), nullptr);
  EXPECT_EQ(identifications, 1);
  EXPECT_TRUE(OpenSynopticWindow()->isVisible());
  EXPECT_FALSE(OpenSynopticWindow()->isModal());
  const QString caption = OpenSynopticWindow()->windowTitle();
  EXPECT_TRUE(caption.endsWith(QStringLiteral("N\u00B0 0042")));

  shared.ControllerAddress = 77;
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(identifications, 2);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(window->findChildren<frmTemperatureCas1*>().size(), 1);
  EXPECT_EQ(OpenSynopticWindow()->windowTitle(), caption);

  // Closed (after its first tick, run here) it is gone; the next Supervision makes a new one.
  frmTemperatureCas1* first = OpenSynopticWindow();
  first->close();
  first->Timer1_Timer();
  EXPECT_TRUE(testing::WaitFor([] { return OpenSynopticWindow() == nullptr; }, std::chrono::seconds(5)));
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(created, 2);
  EXPECT_TRUE(OpenSynopticWindow()->windowTitle().endsWith(QStringLiteral("N\u00B0 0077")));
}

TEST_F(Openers, AClosedOrDestroyedSynopticIsNoLongerTheOpenOne) {
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  ASSERT_NE(OpenSynopticWindow(), nullptr);
  // Destroyed from outside: the next Supervision makes a new one and shows it.
  delete OpenSynopticWindow();
  EXPECT_EQ(OpenSynopticWindow(), nullptr);
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(created, 2);
  ASSERT_NE(OpenSynopticWindow(), nullptr);
  EXPECT_TRUE(OpenSynopticWindow()->isVisible());

  // Closed, and Supervision chosen before the closed window is deleted (as
  // from a wait of the main window): a new window, which stays.
  QPointer<frmTemperatureCas1> closing = OpenSynopticWindow();
  closing->Timer1_Timer();  // after its first tick a close is immediate
  ASSERT_TRUE(closing->close());
  EXPECT_EQ(OpenSynopticWindow(), nullptr);
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(created, 3);
  frmTemperatureCas1* fresh = OpenSynopticWindow();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, closing);
  // The closed one is deleted now.
  EXPECT_TRUE(testing::WaitFor([&] { return closing.isNull(); }, std::chrono::seconds(5)));
  EXPECT_EQ(OpenSynopticWindow(), fresh);
  EXPECT_TRUE(fresh->isVisible());
  EXPECT_EQ(window->findChildren<frmTemperatureCas1*>().size(), 1);
}

// The native window of the synoptic destroyed under its widget: the widget
// still counts itself as shown, so raising it shows nothing. Either way the
// next "&Supervision" opens a window that is on screen.
TEST_F(Openers, ASynopticWhoseNativeWindowIsDestroyedIsOpenedAnew) {
  const auto& cases = testing::kNativeWindowLosses;
  for (const auto& c : cases) {
    window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
    QPointer<frmTemperatureCas1> lost = OpenSynopticWindow();
    ASSERT_NE(lost, nullptr) << c.what;
    ASSERT_TRUE(testing::WaitForExposed(lost.data())) << c.what;
    lost->Timer1_Timer();  // after its first tick its close is immediate
    const int before = created;

    c.destroy(*lost);
    EXPECT_EQ(OpenSynopticWindow(), nullptr) << c.what;
    window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
    EXPECT_EQ(created, before + 1) << c.what;
    frmTemperatureCas1* fresh = OpenSynopticWindow();
    ASSERT_NE(fresh, nullptr) << c.what;
    EXPECT_NE(fresh, lost.data()) << c.what;
    EXPECT_TRUE(fresh->hasNativeWindow()) << c.what;
    EXPECT_TRUE(testing::WaitForExposed(fresh)) << c.what;
    // The lost one closes and is deleted; the fresh one stays the open one.
    EXPECT_TRUE(testing::WaitFor([&] { return lost.isNull(); }, std::chrono::seconds(5))) << c.what;
    EXPECT_EQ(OpenSynopticWindow(), fresh) << c.what;
    EXPECT_EQ(window->findChildren<frmTemperatureCas1*>().size(), 1) << c.what;
    fresh->Timer1_Timer();
    ASSERT_TRUE(fresh->close()) << c.what;
    EXPECT_TRUE(testing::WaitFor([] { return OpenSynopticWindow() == nullptr; }, std::chrono::seconds(5))) << c.what;
  }
}

// A native window that went without a word (no event came) is noticed when
// "&Supervision" is chosen again.
TEST_F(Openers, ASynopticWithoutItsNativeWindowIsNotRaisedButOpenedAnew) {
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  QPointer<frmTemperatureCas1> lost = OpenSynopticWindow();
  ASSERT_NE(lost, nullptr);
  ASSERT_TRUE(testing::WaitForExposed(lost.data()));
  lost->Timer1_Timer();
  // The platform window goes while the synoptic's watch is blind to it.
  auto* watch = lost->findChild<NativeWindowWatch*>();
  ASSERT_NE(watch, nullptr);
  lost->windowHandle()->removeEventFilter(watch);
  lost->windowHandle()->destroy();
  ASSERT_FALSE(lost->hasNativeWindow());
  EXPECT_EQ(OpenSynopticWindow(), lost.data());

  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  EXPECT_EQ(created, 2);
  ASSERT_NE(OpenSynopticWindow(), nullptr);
  EXPECT_NE(OpenSynopticWindow(), lost.data());
  EXPECT_TRUE(testing::WaitForExposed(OpenSynopticWindow()));
  EXPECT_TRUE(testing::WaitFor([&] { return lost.isNull(); }, std::chrono::seconds(5)));
}

TEST_F(Openers, TheSynopticOpensBesideTheMainWindow) {
  // A small installation picture, so that the synoptic fits beside the main
  // window on the test's screen.
  const std::filesystem::path picture = folder / "Sinottico" / "1Cas 1_Alvero.jpg";
  std::filesystem::create_directories(picture.parent_path());
  QImage image(120, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "JPEG"));
  shared.Info.ControllerNumber = 1234;
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(ControllerDatabase::fileIn(folder)));
    ControllerRow row;
    row.NTARN = 1234;
    row.TELEFONO = " 0";
    row.PICTURE = picture.string();
    row.SINOTTICO = 1;
    ASSERT_TRUE(db.add(row));
  }
  window->show();
  ASSERT_TRUE(testing::WaitForExposed(window.get()));
  window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
  frmTemperatureCas1* synoptic = OpenSynopticWindow();
  ASSERT_NE(synoptic, nullptr);
  ASSERT_TRUE(testing::WaitForExposed(synoptic));
  const QRect screen = window->screen()->availableGeometry();
  const QRect main = window->frameGeometry();
  const QRect placed = synoptic->frameGeometry();
  // Not at the screen's top left over the main window: level with it, and on
  // the side with more room, as far out as the screen allows (the test's
  // screen is too narrow for either side).
  EXPECT_EQ(placed.top(), main.top());
  if (screen.right() - main.right() >= placed.width()) {
    EXPECT_EQ(placed.left(), main.right() + 1);
  } else if (main.left() - screen.left() >= placed.width()) {
    EXPECT_EQ(placed.right(), main.left() - 1);
  } else if (screen.right() - main.right() >= main.left() - screen.left()) {
    EXPECT_EQ(placed.right(), screen.right());
  } else {
    EXPECT_EQ(placed.left(), screen.left());
  }
}

TEST(BesideMainWindow, RightLeftOrWhereThereIsMoreRoom) {
  const QRect hd(0, 0, 1920, 1080);
  const struct {
    const char* what;
    QRect screen, main;
    QSize size;
    QPoint at;
  } cases[] = {
      {"room on the right", hd, {100, 100, 400, 300}, {840, 700}, {500, 100}},
      {"room only on the left", hd, {1400, 100, 400, 300}, {840, 700}, {560, 100}},
      {"no side has room: the right, kept on the screen", hd, {760, 390, 400, 300}, {840, 700}, {1080, 380}},
      {"more room on the left", hd, {1000, 100, 400, 300}, {1100, 700}, {0, 100}},
      {"a second screen", {1920, 0, 1280, 1024}, {2000, 50, 300, 200}, {500, 400}, {2300, 50}},
      {"low on the screen", hd, {100, 900, 300, 150}, {500, 400}, {400, 680}},
      {"larger than the screen", hd, {100, 100, 300, 200}, {2000, 1200}, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(BesideMainWindow(c.main, c.size, c.screen), c.at) << c.what;
}

TEST_F(Openers, ParametresOpensTheThresholdsModally) {
  bool shown = false;
  QTimer::singleShot(50, window.get(), [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    shown = dialog != nullptr && dialog->objectName() == QStringLiteral("frmParam");
    if (dialog) dialog->reject();
  });
  window->menuItem(QStringLiteral("mnuParameter"))->trigger();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace tarn

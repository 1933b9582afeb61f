// Every window the main window opens modally, as the program installs its
// openers: when the window's native window is destroyed under it (by Qt, or by
// another X client, as `xdotool windowclose` does), its menu handler returns,
// the work it started has stopped, the panel answers, and the same menu opens
// the window again. The link is live but the board never answers, so the
// windows that ask it on opening are inside that wait when their window goes.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "app/CurvesOpeners.h"
#include "app/Openers.h"
#include "link/Shared.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "platform/NativeWindowWatch.h"
#include "platform/RequestWaiter.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/NativeWindowLoss.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

TARN_WATCH_EVERY_TEST(std::chrono::seconds(60));

// A line that takes every frame and answers none.
struct SilentLine : LinkPort {
  bool write(std::string_view) override { return true; }
};

class ModalWindows : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  void SetUp() override {
    makeWindow([] {});
    window->setFramePort(&line);
    OpenerOptions options;
    options.databaseFile = folder() / "TarnControl.db";
    InstallWindowOpeners(*window, options);
    window->session().startPolling();  // a link that polls: asks wait for their answer
    window->SetConnectionOK();
    window->show();
  }

  // Opens through `open`, and runs `act` on the modal window once it is on
  // screen (after `settle` holds, where given); returns its class name.
  static QString OpenAndAct(const std::function<void()>& open, const std::function<void(QDialog&)>& act,
                            const std::function<bool()>& settle) {
    QString name;
    QTimer probe;  // ends with this call: a window that never came answers nobody later
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (d == nullptr || !d->isVisible()) return;
      probe.stop();
      name = QString::fromLatin1(d->metaObject()->className()).section(QStringLiteral("::"), -1);
      if (!testing::WaitForExposed(d)) return;
      if (settle) {
        EXPECT_TRUE(testing::WaitFor(settle, std::chrono::seconds(5))) << name.toStdString() << " never got busy";
      }
      act(*d);
    });
    probe.start();
    open();
    return name;
  }

  void TearDown() override { window.reset(); }  // before the line goes

  SilentLine line;
};

TEST_F(ModalWindows, EachWindowWhoseNativeWindowIsDestroyedEndsItsWaitAndOpensAgain) {
  RequestEvents& events = window->requestEvents();
  std::vector<bool> synopticRefresh;
  const std::function<void()> liveCurves =
      MakeLiveCurvesOpener(*window, [&](bool on) { synopticRefresh.push_back(on); }, window.get());
  auto item = [this](const char* name) {
    return [this, name] { window->menuItem(QString::fromLatin1(name))->trigger(); };
  };
  const struct {
    const char* window;
    std::function<void()> open;
    std::function<bool()> settle;  // what the window is doing when its native window goes
  } cases[] = {
      // The event viewer asks for its file as it opens.
      {"frmEvenement",
       [this, item] {
         dialogs.answers = {QStringLiteral(TARN_FIXTURES_DIR "/records/events.evn")};
         item("mnuViewEvenement")();
       },
       {}},
      // The history chart asks for its day file first.
      {"frmCourbes2",
       [this, item] {
         dialogs.answers = {QStringLiteral(TARN_FIXTURES_DIR "/curves/day_gen2_full.log")};
         item("mnuViewLog2")();
       },
       {}},
      // After its save box, the event download asks for the first event: inside that wait.
      {"frmDownLEvenement",
       [this, item] {
         dialogs.answers = {QString::fromStdString((dir / "events.evn").string())};
         item("mnuEvenement")();
       },
       [&events] { return events.busy(); }},
      {"frmParam", item("mnuParameter"), {}},
      {"frmSelectMese", item("mnuCreation"), {}},
      {"frmCourbesMensile", item("mnuEdition"), {}},
      {"frmReadConfig", item("mnuConfiguration"), {}},
      {"frmShowDataFlash", item("mnuDataFlash"), {}},
      {"frmAbout", item("mnuAbout"), {}},
      {"frmPassWord", item("mnuAutor2"), {}},
      // Reads the controller's day table as it opens: inside that wait. The
      // download window follows it; here it is closed at once.
      {"frmTabLog",
       [this] {
         QTimer closer;
         closer.setInterval(5);
         QObject::connect(&closer, &QTimer::timeout, [] {
           QWidget* next = QApplication::activeModalWidget();
           if (next != nullptr && next->objectName() == QStringLiteral("frmScaricaLog") && next->isVisible())
             next->close();
         });
         closer.start();
         window->menuItem(QStringLiteral("mnuLog"))->trigger();
       },
       [&events] { return events.busy(); }},
      // The preload asks the day table, then the pages: inside that wait.
      {"frmRunTimeCourbes", liveCurves, [&events] { return events.busy(); }},
      // Opened while no controller is connected (connected, the menu item is off).
      {"frmNTarnControl",
       [this] {
         window->stopLink();
         window->menuItem(QStringLiteral("mnuNTarn"))->trigger();
       },
       {}},
  };
  for (const auto& c : cases) {
    for (const auto& loss : testing::kNativeWindowLosses) {
      const std::string what = std::string(c.window) + ", " + loss.what;
      synopticRefresh.clear();
      const QString lost = OpenAndAct(c.open, [&](QDialog& d) { loss.destroy(d); }, c.settle);
      EXPECT_EQ(lost, QString::fromLatin1(c.window)) << what;
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << what;
      // Its work stopped with it: no wait runs, no request of its stays raised.
      EXPECT_FALSE(events.busy()) << what;
      EXPECT_NE(shared.DayTableRequest, kPending) << what;
      EXPECT_NE(shared.LogPageRequest, kPending) << what;
      if (!synopticRefresh.empty()) {
        EXPECT_TRUE(synopticRefresh.back()) << what;  // the synoptic refreshes again
      }
      EXPECT_TRUE(testing::EventLoopAnswers()) << what;

      // The same menu opens it again, on screen.
      bool onScreen = false;
      const QString again = OpenAndAct(
          c.open,
          [&](QDialog& d) {
            onScreen = HasNativeWindow(d) && !NativeWindowLost(d);
            loss.destroy(d);
          },
          c.settle);
      EXPECT_EQ(again, QString::fromLatin1(c.window)) << what;
      EXPECT_TRUE(onScreen) << what;
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << what;
      EXPECT_TRUE(testing::WaitFor([&events] { return !events.busy(); }, std::chrono::seconds(5))) << what;
    }
  }
}

}  // namespace
}  // namespace tarn

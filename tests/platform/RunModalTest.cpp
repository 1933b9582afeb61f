// The one modal wait: a window shown through RunModal whose native window is
// destroyed under it (by Qt, by another X client, or the window deleted) ends
// the wait, the work the window started stops, and the panel answers again.

#include "platform/RunModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <optional>
#include <string>

#include "platform/NativeWindowWatch.h"
#include "platform/QtFileDialogs.h"
#include "platform/QtMessages.h"
#include "platform/RequestWaiter.h"
#include "platform/WaitLoop.h"
#include "support/NativeWindowLoss.h"
#include "support/Watchdog.h"
#include "support/WhenModal.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

using testing::EventLoopAnswers;
using testing::kNativeWindowLosses;
using testing::NativeWindowLoss;
using testing::WhenModal;

// A wait that never ends stops the program within seconds, naming the test.
TARN_WATCH_EVERY_TEST(std::chrono::seconds(20));

// Each kind of modal window, opened as the program opens it; the result says
// how it ended.
struct Kind {
  const char* what;
  std::function<std::string()> open;  // shows the window modally, returns its end
  std::string lostEnd;                // what a lost window gives its opener
};

std::string OpenPlainDialog() {
  QDialog dialog;
  dialog.setObjectName(QStringLiteral("plain"));
  return RunModal(dialog) == QDialog::Accepted ? "accepted" : "rejected";
}

std::string AnswerText(MessageAnswer a) { return a == MessageAnswer::No ? "no" : "other"; }

std::string OpenMessageBox() {
  QtMessages messages(nullptr);
  return AnswerText(
      messages.show(MessageIcon::Question, MessageButtons::YesNo, QStringLiteral("Continuer ?"), QString()));
}

std::string FileAnswer(const std::optional<QString>& chosen) { return chosen ? "chosen" : "none"; }

const Kind kKinds[] = {
    {"a dialog", OpenPlainDialog, "rejected"},
    {"a message box", OpenMessageBox, "no"},
    {"the open box",
     [] { return FileAnswer(QtFileDialogs(nullptr).openFile(QStringLiteral("Ouvrir"), QString(), QString())); },
     "none"},
    {"the save box",
     [] {
       return FileAnswer(
           QtFileDialogs(nullptr).saveFile(QStringLiteral("Enregistrer"), QString(), QString(), true));
     },
     "none"},
    {"the folder box",
     [] { return FileAnswer(QtFileDialogs(nullptr).chooseFolder(QStringLiteral("Dossier"), QString())); }, "none"},
};

TEST(RunModal, AWindowWhoseNativeWindowIsDestroyedEndsTheWait) {
  for (const Kind& kind : kKinds) {
    for (const NativeWindowLoss& loss : kNativeWindowLosses) {
      const std::string what = std::string(kind.what) + ", " + loss.what;
      bool destroyed = false;
      WhenModal<QDialog>([&](QDialog* d) {
        ASSERT_TRUE(testing::WaitForExposed(d)) << what;
        loss.destroy(*d);
        destroyed = true;
      });
      EXPECT_EQ(kind.open(), kind.lostEnd) << what;
      EXPECT_TRUE(destroyed) << what;
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << what;
      EXPECT_TRUE(EventLoopAnswers()) << what;
      // Opened again, it is on screen and answers as before.
      bool exposed = false;
      WhenModal<QDialog>([&](QDialog* d) {
        exposed = testing::WaitForExposed(d) && HasNativeWindow(*d);
        d->reject();
      });
      kind.open();
      EXPECT_TRUE(exposed) << what;
    }
  }
}

TEST(RunModal, ADeletedWindowEndsTheWaitAndAnAnsweredOneGivesItsResult) {
  auto* dialog = new QDialog;
  WhenModal<QDialog>([](QDialog* d) { delete d; });
  EXPECT_EQ(RunModal(*dialog), QDialog::Rejected);
  EXPECT_TRUE(EventLoopAnswers());

  QDialog answered;
  WhenModal<QDialog>([](QDialog* d) { d->accept(); });
  EXPECT_EQ(RunModal(answered), QDialog::Accepted);
  // Its native window is its own again: destroying it now is no loss of a wait.
  EXPECT_TRUE(answered.findChildren<NativeWindowWatch*>().isEmpty());
}

// The watch under the wait: a loss is told once, the widget's own teardown
// (which destroys its native window) never.
TEST(NativeWindowWatch, TellsALossOnceAndTheWidgetsOwnTeardownNever) {
  for (const NativeWindowLoss& loss : kNativeWindowLosses) {
    int told = 0;
    QDialog lost;
    new NativeWindowWatch(lost, [&told] { ++told; });
    lost.show();
    ASSERT_TRUE(testing::WaitForExposed(&lost)) << loss.what;
    EXPECT_FALSE(NativeWindowLost(lost)) << loss.what;
    loss.destroy(lost);
    EXPECT_EQ(told, 1) << loss.what;
    EXPECT_TRUE(NativeWindowLost(lost)) << loss.what;
    for (const NativeWindowLoss& again : kNativeWindowLosses) {
      if (HasNativeWindow(lost)) again.destroy(lost);
    }
    EXPECT_EQ(told, 1) << loss.what;
  }
  // A main window (as the synoptic) is still shown when it is deleted.
  int told = 0;
  auto* deleted = new QMainWindow;
  new NativeWindowWatch(*deleted, [&told] { ++told; });
  deleted->show();
  ASSERT_TRUE(testing::WaitForExposed(deleted));
  delete deleted;
  EXPECT_EQ(told, 0);
}

// A window busy with its own work when its native window goes: its close
// handler stops the work first (a wait for the board ends, a run stops), and
// the window is asked again until it closes.
class BusyWindow : public QDialog {
 public:
  explicit BusyWindow(RequestEvents& events) : waiter(new RequestWaiter(events, this)) {
    QTimer::singleShot(0, this, [this] {
      outcome = waiter->ask(shared, Request::Info);
      // The run's own end takes a while after its wait; it refuses to close until then.
      QTimer::singleShot(50, this, [this] { running = false; });
      WaitUntil([this] { return !running; });
    });
  }
  Shared shared;
  RequestWaiter* waiter;
  Outcome outcome = Outcome::None;
  bool running = true;
  int refused = 0;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (running) {
      ++refused;
      e->ignore();
      return;
    }
    QDialog::closeEvent(e);
  }
};

TEST(RunModal, ABusyWindowStopsItsWorkAndClosesWhenItHasEnded) {
  for (const NativeWindowLoss& loss : kNativeWindowLosses) {
    RequestEvents events;  // nobody serves: the wait runs until the window ends it
    BusyWindow window(events);
    WhenModal<QDialog>([&](QDialog* d) {
      ASSERT_TRUE(testing::WaitFor([&] { return events.busy(); }, std::chrono::seconds(5))) << loss.what;
      loss.destroy(*d);
    });
    EXPECT_EQ(RunModal(window), QDialog::Rejected) << loss.what;
    EXPECT_EQ(window.outcome, Outcome::Cancelled) << loss.what;
    EXPECT_EQ(window.shared.InfoRequest, kIdle) << loss.what;  // the request was withdrawn
    EXPECT_FALSE(events.busy()) << loss.what;
    EXPECT_FALSE(window.running) << loss.what;
    EXPECT_GE(window.refused, 1) << loss.what;
    EXPECT_FALSE(window.isVisible()) << loss.what;
    EXPECT_TRUE(EventLoopAnswers()) << loss.what;
  }
}

// A window whose close handler stops the work it started, as every window
// of the panel does: the handler must run however the window went.
class WorkingWindow : public QDialog {
 public:
  int closes = 0;
  bool working = true;

 protected:
  void closeEvent(QCloseEvent* e) override {
    ++closes;
    working = false;
    QDialog::closeEvent(e);
  }
};

// Qt hides a widget with its platform window when it takes the platform
// window away, and the hide ends the wait at once: the close that the loss
// queued never comes to run in the wait's loop. The window still gets its
// close handler, once, and its work stops.
TEST(RunModal, AWindowHiddenWithItsPlatformWindowBeforeItsCloseRanStillGetsItsCloseHandler) {
  for (const NativeWindowLoss& loss : kNativeWindowLosses) {
    for (const bool hiddenFirst : {false, true}) {
      const std::string what = std::string(loss.what) + (hiddenFirst ? ", hidden before the loss" : ", hidden with it");
      WorkingWindow window;
      WhenModal<QDialog>([&](QDialog* d) {
        ASSERT_TRUE(testing::WaitForExposed(d)) << what;
        // Both in the same turn of the loop, as Qt's own teardown does them.
        if (hiddenFirst) d->hide();
        loss.destroy(*d);
        if (!hiddenFirst) d->hide();
      });
      EXPECT_EQ(RunModal(window), QDialog::Rejected) << what;
      EXPECT_EQ(window.closes, 1) << what;
      EXPECT_FALSE(window.working) << what;
      EXPECT_FALSE(window.isVisible()) << what;
      EXPECT_TRUE(EventLoopAnswers()) << what;
      EXPECT_EQ(window.closes, 1) << what << ": closed twice";
    }
  }
}

}  // namespace
}  // namespace tarn

#include "platform/RequestWaiter.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QWidget>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <string>

#include "support/Watchdog.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// A wait that never ends stops the program within seconds, naming the test.
TARN_WATCH_EVERY_TEST(std::chrono::seconds(10));


// Stands in for the poll machine: lowers a flag after a delay and reports it.
void ServeLater(RequestEvents& events, Shared& shared, Request r, Outcome o, int ms) {
  QTimer::singleShot(ms, [&events, &shared, r, o] {
    shared.flag(r) = kIdle;
    shared.outcome(r) = o;
    emit events.served(r, o);
  });
}

// A wait nobody serves would hang: the watchdog stops the program within its
// limit, naming the wait (run in a child program of its own).
TEST(RequestWaiterDeathTest, AWaitNobodyServesIsStoppedByTheWatchdog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RequestEvents events;
        RequestWaiter waiter(events);
        Shared shared;
        const testing::Watchdog dog(std::chrono::milliseconds(100), "the Info request");
        waiter.ask(shared, Request::Info);
      },
      ::testing::ExitedWithCode(1),
      "RequestWaiterDeathTest.AWaitNobodyServesIsStoppedByTheWatchdog: "
      "the Info request did not end within " +
          std::to_string(testing::Scaled(std::chrono::milliseconds(100)).count()) + " ms");
}

TEST(RequestWaiterTest, RaisesTheFlagAndReturnsTheOutcome) {
  for (Outcome o : {Outcome::Ok, Outcome::Failed, Outcome::Cancelled}) {
    RequestEvents events;
    RequestWaiter waiter(events);
    Shared shared;
    std::uint8_t flagDuringWait = 0;
    QTimer::singleShot(20, [&] { flagDuringWait = shared.InfoRequest; });
    // a lowered flag of another kind does not end the wait
    ServeLater(events, shared, Request::Display, Outcome::Ok, 30);
    ServeLater(events, shared, Request::Info, o, 60);
    EXPECT_EQ(waiter.ask(shared, Request::Info), o);
    EXPECT_EQ(flagDuringWait, kPending);
    EXPECT_EQ(shared.InfoRequest, kIdle);
    EXPECT_FALSE(waiter.waiting());
  }
}

TEST(RequestWaiterTest, SleepsWhileWaiting) {
  RequestEvents events;
  RequestWaiter waiter(events);
  Shared shared;
  int wakeUps = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  QObject counting;  // the count ends with the test
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &counting, [&] { ++wakeUps; });
  ServeLater(events, shared, Request::LogPage, Outcome::Ok, 200);
  QElapsedTimer wall;
  wall.start();
  const std::clock_t cpu = std::clock();
  EXPECT_EQ(waiter.ask(shared, Request::LogPage), Outcome::Ok);
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  // A loop that polls would spin thousands of times and burn the whole wait;
  // a loaded machine stretches the wait, never the processor time of a sleep.
  // A sleeping wait wakes twice; 25 in 200 ms is a poll every 8 ms.
  EXPECT_LT(wakeUps, 25);
  EXPECT_LT(cpuMs, 0.5 * static_cast<double>(wall.elapsed()));
}

TEST(RequestWaiterTest, SeveralWindowsWaitAtOnce) {
  RequestEvents events;
  RequestWaiter first(events), second(events);
  Shared shared;
  std::string order;
  Outcome inner = Outcome::None;
  QTimer::singleShot(10, [&] {
    // the second window asks while the first still waits
    ServeLater(events, shared, Request::Info, Outcome::Ok, 20);
    ServeLater(events, shared, Request::Level, Outcome::Failed, 60);
    inner = second.ask(shared, Request::Level);
    order += "level ";
  });
  const Outcome outer = first.ask(shared, Request::Info);
  order += "info";
  EXPECT_EQ(outer, Outcome::Ok);
  EXPECT_EQ(inner, Outcome::Failed);
  EXPECT_EQ(order, "level info");
}

// A window that gives its wait up lowers its own flag, through the events, so
// that no later ask takes the reply of its frame.
TEST(RequestWaiterTest, CancelEndsTheWaitAndWithdrawsItsFlag) {
  RequestEvents events;
  RequestWaiter waiter(events), other(events);
  Shared shared;
  std::vector<std::pair<Request, Outcome>> served;
  QObject::connect(&events, &RequestEvents::served, [&](Request r, Outcome o) { served.emplace_back(r, o); });
  QTimer::singleShot(30, &waiter, &RequestWaiter::cancel);
  EXPECT_EQ(waiter.ask(shared, Request::Event), Outcome::Cancelled);
  EXPECT_EQ(shared.EventRequest, kIdle);
  EXPECT_EQ(shared.outcome(Request::Event), Outcome::Cancelled);
  EXPECT_EQ(served, (std::vector<std::pair<Request, Outcome>>{{Request::Event, Outcome::Cancelled}}));
  EXPECT_FALSE(waiter.waiting());
  // with a link session the withdrawal goes to its poll machine
  std::vector<Request> withdrawn;
  events.setWithdraw([&](Request r) { withdrawn.push_back(r); });
  QTimer::singleShot(10, &waiter, &RequestWaiter::cancel);
  EXPECT_EQ(waiter.ask(shared, Request::DayTable), Outcome::Cancelled);
  EXPECT_EQ(withdrawn, std::vector<Request>{Request::DayTable});
  events.setWithdraw(nullptr);

  // a cancel of one window leaves the wait of another alone
  shared.EventRequest = kIdle;
  QTimer::singleShot(10, &waiter, &RequestWaiter::cancel);
  ServeLater(events, shared, Request::Event, Outcome::Ok, 50);
  EXPECT_EQ(other.ask(shared, Request::Event), Outcome::Ok);
}

class RecordingWindow : public QWidget {
 public:
  std::string* log = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override {
    *log += "closed ";
    e->accept();
  }
};

TEST(RequestWaiterTest, ClosingTheWindowEndsTheWaitFirst) {
  RequestEvents events;
  Shared shared;
  std::string log;
  RecordingWindow window;
  window.log = &log;
  window.show();
  RequestWaiter waiter(events, &window);

  QTimer::singleShot(30, &window, &QWidget::close);
  const Outcome o = waiter.ask(shared, Request::FlashRead);
  log += "returned ";
  EXPECT_EQ(o, Outcome::Cancelled);
  EXPECT_TRUE(waiter.closing());
  // a handler that goes on asking gets no further wait
  EXPECT_EQ(waiter.ask(shared, Request::Info), Outcome::Cancelled);
  EXPECT_EQ(shared.InfoRequest, kIdle);

  EXPECT_TRUE(testing::WaitFor([&] { return !window.isVisible(); }));
  EXPECT_EQ(log, "returned closed ");
  EXPECT_FALSE(waiter.closing());

  // once closed and shown again, the window can wait again
  window.show();
  ServeLater(events, shared, Request::Info, Outcome::Ok, 10);
  EXPECT_EQ(waiter.ask(shared, Request::Info), Outcome::Ok);
}

// Deleting the asking window during its wait: the wait ends Cancelled and
// nothing touches the deleted window or waiter (the sanitizer build checks).
TEST(RequestWaiterTest, AWindowDeletedDuringItsWaitEndsItCancelled) {
  RequestEvents events;
  Shared shared;
  auto* window = new QWidget;
  auto* waiter = new RequestWaiter(events, window);
  int ended = 0;
  QObject::connect(&events, &RequestEvents::waitsEnded, [&] { ++ended; });
  QTimer::singleShot(20, [&] { delete window; });
  EXPECT_EQ(waiter->ask(shared, Request::Event), Outcome::Cancelled);
  EXPECT_EQ(shared.EventRequest, kIdle);  // withdrawn, though its waiter is gone
  EXPECT_FALSE(events.busy());
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(events.waitingFor(Request::Event));

  // the same, from inside the wait of another window
  RequestWaiter outer(events);
  auto* inner = new QWidget;
  auto* innerWaiter = new RequestWaiter(events, inner);
  Outcome innerOutcome = Outcome::None;
  QTimer::singleShot(10, [&] {
    QTimer::singleShot(10, [&] { delete inner; });
    innerOutcome = innerWaiter->ask(shared, Request::Info);
    ServeLater(events, shared, Request::Measure, Outcome::Ok, 10);
  });
  EXPECT_EQ(outer.ask(shared, Request::Measure), Outcome::Ok);
  EXPECT_EQ(innerOutcome, Outcome::Cancelled);
  EXPECT_FALSE(events.busy());
}

TEST(RequestWaiterTest, AnAskOnALinkThatDoesNotPollFailsAtOnce) {
  RequestEvents events;
  bool polling = false;
  events.setLinkLive([&] { return polling; });
  RequestWaiter waiter(events);
  Shared shared;
  int started = 0;
  QObject::connect(&events, &RequestEvents::waitStarted, [&] { ++started; });
  EXPECT_EQ(waiter.ask(shared, Request::Info), Outcome::Failed);
  EXPECT_EQ(shared.InfoRequest, kIdle);  // nothing raised that nobody serves
  EXPECT_EQ(started, 0);

  polling = true;
  ServeLater(events, shared, Request::Info, Outcome::Ok, 10);
  EXPECT_EQ(waiter.ask(shared, Request::Info), Outcome::Ok);
  EXPECT_EQ(started, 1);
}

// A flag raised already by someone else ("Autorisation1", a key, a wait given
// up) is theirs: the ask lets it be served or cancelled, then raises its own,
// and only its own serving answers it.
TEST(RequestWaiterTest, AnAskNeverAdoptsAFlagItDidNotRaise) {
  RequestEvents events;
  bool live = true;
  events.setLinkLive([&] { return live; });
  RequestWaiter waiter(events);
  Shared shared;
  shared.LevelRequest = kPending;  // level 1, fire and forget
  ServeLater(events, shared, Request::Level, Outcome::Ok, 30);
  // Ours is served once theirs was and the ask has raised its own flag: a
  // chain of events, not of times, so a slow machine runs it the same way.
  bool theirsServed = false;
  bool oursRaised = false;
  const QMetaObject::Connection watch =
      QObject::connect(&events, &RequestEvents::served, [&] { theirsServed = true; });
  QTimer serveOurs;
  serveOurs.setInterval(5);
  QObject::connect(&serveOurs, &QTimer::timeout, [&] {
    if (!theirsServed || shared.LevelRequest != kPending) return;
    oursRaised = true;
    serveOurs.stop();
    ServeLater(events, shared, Request::Level, Outcome::Failed, 0);
  });
  serveOurs.start();
  EXPECT_EQ(waiter.ask(shared, Request::Level), Outcome::Failed);  // ours, not their Ok
  EXPECT_TRUE(oursRaised);
  serveOurs.stop();
  QObject::disconnect(watch);

  // Theirs cancelled by a Stop: the link serves nothing, ours is never raised.
  shared.EventRequest = kPending;
  QTimer::singleShot(20, [&] {
    live = false;
    shared.EventRequest = kIdle;
    emit events.served(Request::Event, Outcome::Cancelled);
  });
  EXPECT_EQ(waiter.ask(shared, Request::Event), Outcome::Failed);
  EXPECT_EQ(shared.EventRequest, kIdle);

  // Given up while theirs is pending: theirs is left alone.
  live = true;
  shared.KeyRequest = kPending;
  QTimer::singleShot(20, &waiter, &RequestWaiter::cancel);
  EXPECT_EQ(waiter.ask(shared, Request::Key), Outcome::Cancelled);
  EXPECT_EQ(shared.KeyRequest, kPending);
}

TEST(RequestWaiterTest, ASecondAskForTheSameKindIsCancelledAtOnce) {
  RequestEvents events;
  RequestWaiter first(events), second(events);
  Shared shared;
  std::vector<std::string> log;
  QObject::connect(&events, &RequestEvents::waitStarted, [&](Request r) {
    log.push_back("started " + std::to_string(static_cast<int>(r)));
  });
  QObject::connect(&events, &RequestEvents::waitsEnded, [&] { log.emplace_back("ended"); });
  Outcome again = Outcome::None, same = Outcome::None, other = Outcome::None;
  bool busyDuring = false;
  QTimer::singleShot(10, [&] {
    busyDuring = events.busy() && events.waitingFor(Request::Level);
    again = second.ask(shared, Request::Level);
    same = first.ask(shared, Request::Level);
    ServeLater(events, shared, Request::Display, Outcome::Ok, 5);
    other = second.ask(shared, Request::Display);  // another kind waits alongside
    ServeLater(events, shared, Request::Level, Outcome::Ok, 10);
  });
  EXPECT_EQ(first.ask(shared, Request::Level), Outcome::Ok);
  EXPECT_TRUE(busyDuring);
  EXPECT_EQ(again, Outcome::Cancelled);
  EXPECT_EQ(same, Outcome::Cancelled);
  EXPECT_EQ(other, Outcome::Ok);
  EXPECT_FALSE(events.busy());
  const std::vector<std::string> expected{"started 2", "started 0", "ended"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace tarn

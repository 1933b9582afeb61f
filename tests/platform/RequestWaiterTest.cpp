#include "platform/RequestWaiter.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <string>

namespace tarn {
namespace {

// Stands in for the poll machine: lowers a flag after a delay and reports it.
void ServeLater(RequestEvents& events, Shared& shared, Request r, Outcome o, int ms) {
  QTimer::singleShot(ms, [&events, &shared, r, o] {
    shared.flag(r) = kIdle;
    shared.outcome(r) = o;
    emit events.served(r, o);
  });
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
  QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
  ServeLater(events, shared, Request::LogPage, Outcome::Ok, 400);
  const std::clock_t cpu = std::clock();
  EXPECT_EQ(waiter.ask(shared, Request::LogPage), Outcome::Ok);
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  // A loop that polls would spin thousands of times and burn the whole 400 ms.
  EXPECT_LT(wakeUps, 50);
  EXPECT_LT(cpuMs, 150.0);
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

TEST(RequestWaiterTest, CancelEndsTheWaitAndLeavesTheFlag) {
  RequestEvents events;
  RequestWaiter waiter(events), other(events);
  Shared shared;
  QTimer::singleShot(30, &waiter, &RequestWaiter::cancel);
  EXPECT_EQ(waiter.ask(shared, Request::Event), Outcome::Cancelled);
  EXPECT_EQ(shared.EventRequest, kPending);
  EXPECT_FALSE(waiter.waiting());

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

  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 2000));
  EXPECT_EQ(log, "returned closed ");
  EXPECT_FALSE(waiter.closing());

  // once closed and shown again, the window can wait again
  window.show();
  ServeLater(events, shared, Request::Info, Outcome::Ok, 10);
  EXPECT_EQ(waiter.ask(shared, Request::Info), Outcome::Ok);
}

}  // namespace
}  // namespace tarn

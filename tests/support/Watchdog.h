#pragma once
// A deadline for a wait of a test that has none of its own (a window's
// request, a dialog's exec(), a wait for a condition): when the scope has not
// ended within the limit, the test program stops at once with a message that
// names the test and the wait, instead of hanging until ctest's timeout. It
// watches from a thread of its own, so a wait that sleeps or spins is caught
// alike. The limit is given in the normal build's terms and scaled with the
// build (support/WaitBounds.h); the message names the scaled limit.
//
//   const Watchdog dog(std::chrono::seconds(5), "the history download");
//   w.exec();

#include <gtest/gtest.h>

#include "support/WaitBounds.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarn::testing {

class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds normalLimit, std::string what) : what_(std::move(what)) {
    const std::chrono::milliseconds limit = Scaled(normalLimit);
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
      test_ = std::string(test->test_suite_name()) + "." + test->name();
    }
    thread_ = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (done_.wait_for(lock, limit, [this] { return over_; })) return;
      std::fprintf(stderr, "\n[  FAILED  ] %s: %s did not end within %lld ms (watchdog)\n", test_.c_str(),
                   what_.c_str(), static_cast<long long>(limit.count()));
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
    }
    done_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::string what_;
  std::string test_ = "a test";
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

}  // namespace tarn::testing

namespace tarn::testing {

// A watchdog over each test of the program in turn, for programs whose tests
// all wait on event loops and end within a few seconds (the limit in the
// normal build's terms, scaled by the Watchdog):
//   TARN_WATCH_EVERY_TEST(std::chrono::seconds(10));   // once, at namespace scope
class WatchEveryTest : public ::testing::EmptyTestEventListener {
 public:
  explicit WatchEveryTest(std::chrono::milliseconds limit) : limit_(limit) {}
  static bool install(std::chrono::milliseconds limit) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WatchEveryTest(limit));
    return true;
  }
  void OnTestStart(const ::testing::TestInfo&) override { dog_.emplace(limit_, "the test"); }
  void OnTestEnd(const ::testing::TestInfo&) override { dog_.reset(); }

 private:
  std::chrono::milliseconds limit_;
  std::optional<Watchdog> dog_;
};

}  // namespace tarn::testing

#define TARN_WATCH_EVERY_TEST(limit) \
  [[maybe_unused]] static const bool tarn_watch_every_test = ::tarn::testing::WatchEveryTest::install(limit)

#pragma once
// A locale for the length of one test, for tests that show numbers and files do
// not depend on the user's regional settings.
//
//   LocaleGuard french("fr_FR.UTF-8");
//   TARN_REQUIRE_LOCALE(french);
//
// A missing locale fails the test under CI (environment CI=true), where
// scripts/setup installs it, so the check cannot go silently missing there;
// elsewhere the test is skipped.

#include "support/Ci.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace tarn::testing {

// Sets the C and the C++ global locale; the destructor puts both back.
class LocaleGuard {
 public:
  explicit LocaleGuard(std::string name) : name_(std::move(name)) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    saved_ = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, name_.c_str())) return;
    try {
      savedGlobal_ = std::locale::global(std::locale(name_.c_str()));
      active_ = true;
    } catch (const std::runtime_error&) {
      std::setlocale(LC_ALL, saved_.c_str());
    }
  }
  ~LocaleGuard() {
    if (!active_) return;
    std::locale::global(savedGlobal_);
    std::setlocale(LC_ALL, saved_.c_str());
  }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  bool active() const { return active_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string saved_;
  std::locale savedGlobal_;
  bool active_ = false;
};

}  // namespace tarn::testing

// Leaves the test when the guard's locale is missing: a failure under CI, a
// skip elsewhere. For the body of a TEST.
#define TARN_REQUIRE_LOCALE(guard)                                  \
  do {                                                             \
    if (!(guard).active()) TARN_MISSING((guard).name() << " is not installed"); \
  } while (false)

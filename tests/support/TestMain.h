#pragma once
// What a test program does at its start, before the one test main
// (tests/support/GTestMain.cpp) creates the application: the environment the
// application must see when it is made (a locale, a platform). A test program
// never has a main of its own.
//
//   const tarn::testing::AtStart kFrench([] { qputenv("LC_ALL", "fr_FR.UTF-8"); });

#include <functional>
#include <utility>
#include <vector>

namespace tarn::testing {

// The steps registered by AtStart, in the order of their registration.
inline std::vector<std::function<void()>>& StartSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}

// Registers a step; made at namespace scope, it runs in main before the tests.
struct AtStart {
  explicit AtStart(std::function<void()> step) { StartSteps().push_back(std::move(step)); }
};

}  // namespace tarn::testing

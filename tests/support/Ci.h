#pragma once
// What the tests need from the machine (a tool, a locale, a mount): missing,
// it fails the test under continuous integration (environment CI=true or
// CI=1), where scripts/setup installs it, so that a check cannot go silently
// missing there; elsewhere the test is skipped with the reason.
//
//   if (!HaveTool("qpdf")) TARN_MISSING("qpdf is not installed");

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace tarn::testing {

// True when the tests run under continuous integration (CI=true or CI=1).
inline bool RunsUnderCi() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  std::string value(ci);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value == "true" || value == "1";
}

// True when `tool` is a program on the PATH.
inline bool HaveTool(const std::string& tool) {
  return std::system(("command -v '" + tool + "' >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace tarn::testing

// Leaves the test (or its SetUp) for something the machine lacks: a failure
// under CI, a skip elsewhere. The message is streamed: TARN_MISSING(tool << " missing").
#define TARN_MISSING(...)                                                    \
  do {                                                                       \
    if (::tarn::testing::RunsUnderCi()) {                                    \
      GTEST_FAIL() << __VA_ARGS__ << " (CI needs it: scripts/setup adds it)"; \
    }                                                                        \
    GTEST_SKIP() << __VA_ARGS__ << " (scripts/setup adds it)";               \
  } while (false)

// The main of every test program, Qt or not: GoogleTest's own, except that
// - a run whose cases all passed but one or more were skipped ends with
//   kSkippedExit, which CTest reports as a skip (SKIP_RETURN_CODE,
//   cmake/TestSuites.cmake); a run with a failure still ends in failure;
// - under continuous integration (CI=true or CI=1) a skipped case fails the
//   run, naming it: there the machine has every tool, so a skip means a check
//   that did not run;
// - a case switched off by its name (DISABLED_ before the case's or the
//   suite's name) counts as skipped: 77 outside CI, a failure naming it under
//   CI, so that a check switched off cannot pass unnoticed.
// Built twice from this one file (cmake/Tarn.cmake, tarn_gtest_main): plain,
// and with TARN_TEST_QAPPLICATION for the programs of windows and event loops,
// which get a QApplication on the offscreen platform. A program's own start
// (its environment) is registered with AtStart (tests/support/TestMain.h) and
// runs before the application is made.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/Ci.h"
#include "support/TestMain.h"

#ifdef TARN_TEST_QAPPLICATION
#include <QApplication>
#include <QByteArray>
#include <QString>

#include "platform/WindowRules.h"
#endif

namespace {

constexpr int kSkippedExit = 77;  // the code CTest is told means "skipped"
constexpr int kFailedExit = 1;

bool Disabled(const char* name) { return std::string_view(name).starts_with("DISABLED_"); }

// "Suite.Case" of every case of the run that was skipped, and of every case
// the filter chose that did not run because its name switches it off.
std::vector<std::string> SkippedCases(const ::testing::UnitTest& run) {
  std::vector<std::string> names;
  for (int s = 0; s < run.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *run.GetTestSuite(s);
    for (int c = 0; c < suite.total_test_count(); ++c) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(c);
      const std::string name = std::string(suite.name()) + "." + info.name();
      if (info.result() != nullptr && info.result()->Skipped()) {
        names.push_back(name);
      } else if (info.is_reportable() && !info.should_run() && (Disabled(suite.name()) || Disabled(info.name()))) {
        names.push_back(name + " (switched off by its name)");
      }
    }
  }
  return names;
}

// What the run ends with, from GoogleTest's result and what was skipped.
int RunExit(int result, const ::testing::UnitTest& run) {
  if (result != 0) return result;
  const std::vector<std::string> skipped = SkippedCases(run);
  if (skipped.empty()) return 0;
  if (!::tarn::testing::RunsUnderCi()) return kSkippedExit;
  std::fprintf(stderr, "Skipped under CI, where every case must run:\n");
  for (const std::string& name : skipped) std::fprintf(stderr, "  %s\n", name.c_str());
  return kFailedExit;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (const auto& step : ::tarn::testing::StartSteps()) step();
#ifdef TARN_TEST_QAPPLICATION
  // The build lists the tests without a display; the tests run offscreen anyway.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The program's own application, so every window follows the window rules.
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
#endif
  const int result = RUN_ALL_TESTS();
  return RunExit(result, *::testing::UnitTest::GetInstance());
}

// The main of every test program: GoogleTest's own, except that a run whose
// cases all passed but one or more were skipped ends with kSkippedExit, which
// CTest reports as a skip (SKIP_RETURN_CODE, cmake/TestSuites.cmake). A run
// with a failure still ends in failure, whatever else was skipped.

#include <gtest/gtest.h>

namespace {
constexpr int kSkippedExit = 77;  // the code CTest is told means "skipped"
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (result == 0 && run.skipped_test_count() > 0) return kSkippedExit;
  return result;
}

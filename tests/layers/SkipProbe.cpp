// A program of the one test main whose cases end each way a skip can end:
// CheckSkipExit.cmake runs it, linked with each variant of the test main,
// one suite at a time, outside and under CI.
//   SkipProbe      a case that lacks something (TARN_MISSING), one that passes
//   MainProbe      a case that skips without TARN_MISSING, as GoogleTest lets
//                  a case or a library do: only the main's own branch under CI
//                  can fail it
//   DisabledProbe  a case switched off by its name

#include <gtest/gtest.h>

#include "support/Ci.h"

namespace {

TEST(SkipProbe, LacksATool) { TARN_MISSING("the probe's tool is not installed"); }

TEST(SkipProbe, Passes) { SUCCEED(); }

TEST(MainProbe, SkipsOnItsOwn) { GTEST_SKIP() << "the probe skips by itself"; }

TEST(DisabledProbe, Passes) { SUCCEED(); }

TEST(DisabledProbe, DISABLED_SwitchedOff) { SUCCEED(); }

}  // namespace

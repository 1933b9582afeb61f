// A program whose one case lacks something (TARN_MISSING) and whose other
// passes: CheckSkipExit.cmake runs it, linked with each variant of the test
// main, outside and under CI.

#include <gtest/gtest.h>

#include "support/Ci.h"

namespace {

TEST(SkipProbe, LacksATool) { TARN_MISSING("the probe's tool is not installed"); }

TEST(SkipProbe, Passes) { SUCCEED(); }

}  // namespace

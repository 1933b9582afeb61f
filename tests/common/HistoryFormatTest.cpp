// Every reader and writer of the history files in one translation unit: they
// take the format from one header, so none of them can hold a second,
// clashing definition of it.

#include <gtest/gtest.h>

#include "common/DayFileReader.h"
#include "common/HistoryFile.h"
#include "curves/DayFile.h"
#include "curves/LiveCurvesEngine.h"
#include "monthly/MonthChart.h"
#include "monthly/MonthSettings.h"
#include "monthly/MonthStats.h"
#include "records/HistoryDownload.h"

namespace tarn {
namespace {

static_assert(kDaySamples == 720);
static_assert(kDayCurves == kProbeCount + 2);  // and flow, consumption

TEST(HistoryFormat, SlotsAndRange) {
  EXPECT_EQ(FirstSampleOfSlot(kHighestSlot), std::optional<std::int16_t>(kHighestSlot * kDaySamples));
  EXPECT_FALSE(FirstSampleOfSlot(kHighestSlot + 1));
  // The last page of the highest slot is still a signed 16-bit sample number.
  EXPECT_LE(kHighestSlot * kDaySamples + kLastPageOffset, 32767);
  EXPECT_GT((kHighestSlot + 1) * kDaySamples + kLastPageOffset, 32767);
  EXPECT_TRUE(IsValidTemperature(-29));
  EXPECT_TRUE(IsValidTemperature(199));
  EXPECT_FALSE(IsValidTemperature(kValidLow));
  EXPECT_FALSE(IsValidTemperature(kValidHigh));
  EXPECT_STREQ(kMonthNames[1], "F\u00E9vrier");
  EXPECT_STREQ(kProbeLabels[1], "SP");
}

}  // namespace
}  // namespace tarn

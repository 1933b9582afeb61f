// Both monthly windows read a sample line's day stamp the same way: what the
// report counts, the chart plots, and what one skips, the other leaves as a gap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HistoryFixture.h"
#include "monthly/MonthChart.h"
#include "monthly/MonthStats.h"

namespace tarn {
namespace {

// A day file of 720 copies of one line goes through both LoadMonthStats and BuildMonthChart, and
// each case must be taken by both or by neither. A line is taken only when its last field is
// exactly the day number, 1 here, with nothing after it; a trailing blank, a stamp of another day
// or a stamp with a letter drops it.
TEST(SampleStampTest, TheReportAndTheChartTakeTheSameLines) {
  struct Case {
    const char* name;
    // Six fields is the shortest taken form, e.g. " 52  61 -3  48  47  1" with the stamp 1 sixth.
    std::string line;  // every sample line of 1 November 2026
    bool taken;
  } cases[] = {
      {"the day's own line", " 52  61 -3  48  47  12  345  0  0  1", true},
      {"generation 1", " 52  61 -3  48  47  12  0  0  1", true},
      {"the shortest stamped line", " 52  61 -3  48  47  1", true},
      {"another day's line", " 52  61 -3  48  47  12  345  0  0  2", false},
      {"a final blank", " 52  61 -3  48  47  12  345  0  0  1 ", false},
      {"five fields, no stamp", " 52  61 -3  48  47", false},
      {"a stamp that is no number", " 52  61 -3  48  47  12  345  0  0  1x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    monthlytest::TempFolder folder;
    // All 720 lines go into the file of 1 November 2026 for address 1234, the address both readers
    // are given below.
    monthlytest::WriteDayFile(folder.path(), 1234, 2026, 11, 1, std::vector<std::string>(720, c.line));

    const MonthLoad load = LoadMonthStats(folder.path(), 1234, 2026, 11);
    ASSERT_FALSE(load.error);
    // The counts at (0, 1) and (4, 1) are either all 720 lines or none; a dropped line is not
    // counted at all.
    EXPECT_EQ(load.stats.at(0, 1).count, c.taken ? 720 : 0);
    EXPECT_EQ(load.stats.at(4, 1).count, c.taken ? 720 : 0);

    MonthChartRequest request;
    request.folder = folder.path().string();
    request.address = 1234;
    request.year = "2026";
    request.month = 11;
    // The chart takes the year as a string and the folder as a string, unlike LoadMonthStats.
    const MonthChart chart = BuildMonthChart(request);
    ASSERT_TRUE(chart.loaded);
    // Each of the 24 rows carries 52 and 47, the first and fifth fields, when taken. A dropped
    // line leaves nullopt, a gap rather than a zero.
    for (int r = 0; r < 24; ++r) {
      const auto& values = chart.rows.at(static_cast<std::size_t>(r)).values;
      EXPECT_EQ(values[0], c.taken ? std::optional<std::int16_t>(52) : std::nullopt) << "row " << r;
      EXPECT_EQ(values[4], c.taken ? std::optional<std::int16_t>(47) : std::nullopt) << "row " << r;
    }
    // With nothing taken the highest value of the first field falls to 0.
    EXPECT_EQ(chart.probeMax[0], c.taken ? 52 : 0);
  }
}

}  // namespace
}  // namespace tarn

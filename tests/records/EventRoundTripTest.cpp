// An event file as the download writes it reads back, field for field, in the
// event viewer: negative values, probe codes, full fault bytes.

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "link/Shared.h"
#include "records/EventDownload.h"
#include "records/EventFile.h"

namespace tarn {
namespace {

// Writes a header and two event lines with the download's own formatters, then parses them back
// with LoadEventFile and expects every numeric field unchanged. The event numbers 0 and 999 are
// passed apart from the records.
TEST(EventRoundTrip, WrittenLinesReadBackIntoTheSameRecords) {
  // Record a holds the hard cases: negative S1, S4 and Consumption, the probe code 999 in SP,
  // phase 16, and fault bytes 255, 0 and 128.
  EventRecord a;
  a.S1 = -5; a.SP = 999; a.S3 = 61; a.S4 = -30; a.S5 = 0;
  a.Consumption = -5; a.Phase = 16; a.Code = 12;
  a.Day = 31; a.Month = 12; a.Year = 26; a.Hour = 23; a.Minute = 59;
  a.Fault1 = 255; a.Fault2 = 0; a.Fault3 = 128;
  // Record b pairs the probe codes 997 and 998 with a Consumption of 32767 and an all-zero date.
  EventRecord b;
  b.S1 = 52; b.SP = 997; b.S3 = 998; b.S4 = 45; b.S5 = 40;
  b.Consumption = 32767; b.Phase = 0; b.Code = 0;
  b.Day = 1; b.Month = 1; b.Year = 0; b.Hour = 0; b.Minute = 0;
  b.Fault1 = 1; b.Fault2 = 255; b.Fault3 = 255;

  ClockTime now;
  now.year = 2026; now.month = 12; now.day = 15; now.hour = 10; now.minute = 20; now.second = 30;
  std::ostringstream file;
  // Each line ends in CR LF, so LoadEventFile is tested on the same endings the download writes.
  file << EventHeaderLine(now, 12) << "\r\n" << EventLine(0, a) << "\r\n" << EventLine(999, b) << "\r\n";

  std::istringstream in(file.str());
  EventFile read;
  ASSERT_TRUE(LoadEventFile(in, read));
  EXPECT_EQ(read.header, "15/12/2026  10.20.30  Tarn Control2 N\u00B0 12");
  ASSERT_EQ(read.records.size(), 2u);
  const std::vector<std::pair<int, EventRecord>> written{{0, a}, {999, b}};
  for (std::size_t i = 0; i < written.size(); ++i) {
    const EventFileRecord& r = read.records[i];
    const EventRecord& e = written[i].second;
    EXPECT_EQ(r.Number, written[i].first);
    EXPECT_EQ((std::vector<int>{r.S1, r.SP, r.S3, r.S4, r.S5}), (std::vector<int>{e.S1, e.SP, e.S3, e.S4, e.S5}));
    EXPECT_EQ((std::vector<int>{r.Fault1, r.Fault2, r.Fault3}), (std::vector<int>{e.Fault1, e.Fault2, e.Fault3}));
    EXPECT_EQ(r.Consumption, e.Consumption);
    EXPECT_EQ(r.Phase, e.Phase);
    EXPECT_EQ(r.Code, e.Code);
  }
  // Only the first record's date and time are checked. The values 31, 12, 26 and 23, 59 come back
  // as "31/12/26" and "23:59", so the two-digit year stays as written.
  EXPECT_EQ(read.records[0].Date, "31/12/26");
  EXPECT_EQ(read.records[0].Time, "23:59");
}

}  // namespace
}  // namespace tarn

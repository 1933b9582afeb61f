/*
 * Tests four parts of the event viewer: the small text helpers, the per-record view that ShowEvent
 * builds from a loaded record and the message tables, the EventBrowser cursor over a file's
 * records, and the printed listing from EventPrintModel. NamedTables fills every message table
 * with texts that name their own index. This lets an expected pane show which fault, phase or
 * event text was chosen. Record varies only the faults, phase and code, and keeps every other
 * field fixed.
 */
#include "records/EventView.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Tables whose texts name their index: "F1".."F24", "P0".."P16", "E0".."E16".
MessageTables NamedTables() {
  MessageTables t;
  for (std::size_t i = 0; i < t.faults.texts.size(); ++i) t.faults.texts[i] = "F" + std::to_string(i);
  for (std::size_t i = 0; i < t.phases.texts.size(); ++i) t.phases.texts[i] = "P" + std::to_string(i);
  for (std::size_t i = 0; i < t.events.texts.size(); ++i) t.events.texts[i] = "E" + std::to_string(i);
  return t;
}

// The fixed fields put the probe codes 999, 998 and 997 in S1..S3 and a negative value in S4.
// Consumption is 1234, which every case below expects as "123,4" or "123.4".
EventFileRecord Record(std::int32_t fault1, std::int32_t fault2, std::int32_t fault3, std::int32_t phase,
                       std::int32_t code) {
  EventFileRecord r;
  r.Number = 7;
  r.Date = "20/05/07";
  r.Time = "15:33";
  r.S1 = 999; r.SP = 998; r.S3 = 997; r.S4 = -12; r.S5 = 52;
  r.Fault1 = fault1; r.Fault2 = fault2; r.Fault3 = fault3;
  r.Consumption = 1234;
  r.Phase = phase;
  r.Code = code;
  return r;
}

// ByteToBits writes the most significant bit first: 5 gives "00000101" and 128 gives "10000000".
// FormatProbeTemp turns 999, 998 and 997 into the codes "XX", "--" and "N.P.". Every other tested
// value, including 996 and negatives, gets a degree sign.
TEST(EventView, TextsOfSmallValues) {
  EXPECT_EQ(ByteToBits(5), "00000101");
  EXPECT_EQ(ByteToBits(0), "00000000");
  EXPECT_EQ(ByteToBits(255), "11111111");
  EXPECT_EQ(ByteToBits(128), "10000000");
  EXPECT_EQ(FormatProbeTemp(999), "XX");
  EXPECT_EQ(FormatProbeTemp(998), "--");
  EXPECT_EQ(FormatProbeTemp(997), "N.P.");
  EXPECT_EQ(FormatProbeTemp(-12), "-12\u00B0C");
  EXPECT_EQ(FormatProbeTemp(0), "0\u00B0C");
  EXPECT_EQ(FormatProbeTemp(996), "996\u00B0C");
}

TEST(EventView, ShowEvent) {
  const MessageTables t = NamedTables();
  // txtDefaut is Fault3, Fault2 and Fault1 at eight bits each, so its leftmost bit is fault 24.
  // For example, Fault2 = 2 sets position 14 and gives F10. Text1 lists the event text, a blank
  // line, the set faults from 24 down to 1, a blank line, then the phase text. A code or phase
  // outside 0..16 drops its text and its blank line.
  struct Case {
    const char* name;
    EventFileRecord r;
    // The separator goes before the last digit of Consumption, which is shown in tenths: 1234
    // becomes "123,4" with ','.
    char decimal;
    std::string defaut, pane, consom;
  } const cases[] = {
      {"faults 1, 0, 128: texts 24 then 1", Record(1, 0, 128, 3, 12), ',',
       "100000000000000000000001", "E12\r\n\r\nF24\r\nF1\r\n\r\nP3\r\n", "123,4"},
      {"code and phase 16 have texts", Record(0, 0, 0, 16, 16), '.', std::string(24, '0'),
       "E16\r\n\r\n\r\nP16\r\n", "123.4"},
      {"code and phase 17 have none", Record(0, 2, 0, 17, 17), '.', "000000000000001000000000", "F10\r\n", "123.4"},
      {"negative code and phase have none", Record(0, 0, 0, -1, -1), '.', std::string(24, '0'), "", "123.4"},
      {"every fault, in order 24 .. 1", Record(255, 255, 255, 17, 17), '.', std::string(24, '1'),
       "F24\r\nF23\r\nF22\r\nF21\r\nF20\r\nF19\r\nF18\r\nF17\r\nF16\r\nF15\r\nF14\r\nF13\r\nF12\r\nF11\r\nF10\r\nF9\r\n"
       "F8\r\nF7\r\nF6\r\nF5\r\nF4\r\nF3\r\nF2\r\nF1\r\n",
       "123.4"},
  };
  for (const auto& c : cases) {
    const EventView v = ShowEvent(c.r, t, c.decimal);
    EXPECT_EQ(v.txtDefaut, c.defaut) << c.name;
    EXPECT_EQ(v.Text1, c.pane) << c.name;
    EXPECT_EQ(v.txtConsom, c.consom) << c.name;
  }
  const EventView v = ShowEvent(Record(0, 0, 0, 3, 1), t, '.');
  // The record number 7 is zero-padded to three digits, while the date and time strings pass
  // through as they are.
  EXPECT_EQ(v.txtEvenNum, "007");
  EXPECT_EQ(v.txtData, "20/05/07");
  EXPECT_EQ(v.txtOra, "15:33");
  EXPECT_EQ((std::vector<std::string>{v.txtS1, v.txtSP, v.txtS3, v.txtS4, v.txtS5}),
            (std::vector<std::string>{"XX", "--", "N.P.", "-12\u00B0C", "52\u00B0C"}));
  EXPECT_EQ(v.txtFase, "3");
  EventFileRecord r = Record(0, 0, 0, 3, 1);
  r.Consumption = -5;
  // Consumption -5 shows as "-0,5": the sign stays in front of the zero integer part.
  EXPECT_EQ(ShowEvent(r, t, ',').txtConsom, "-0,5");
}

// With nothing loaded, the browser shows no record and refuses both moves. Once records are
// loaded, up steps toward higher Numbers (10 to 12) and down steps back. At either end a move
// returns false and the shown record does not change.
TEST(EventView, BrowserStaysWithinTheRecords) {
  EventBrowser b;
  EXPECT_EQ(b.current(), 0);
  EXPECT_EQ(b.shown(), nullptr);
  EXPECT_FALSE(b.up());
  EXPECT_FALSE(b.down());

  EventFile f;
  f.records.resize(3);
  for (int i = 0; i < 3; ++i) f.records[static_cast<std::size_t>(i)].Number = 10 + i;
  b.load(f);
  EXPECT_EQ(b.shown()->Number, 10);
  EXPECT_FALSE(b.down());
  EXPECT_TRUE(b.up());
  EXPECT_TRUE(b.up());
  EXPECT_FALSE(b.up());
  EXPECT_EQ(b.shown()->Number, 12);
  EXPECT_TRUE(b.down());
  EXPECT_EQ(b.current(), 2);

  b.load(EventFile{"header only", {}});  // a file without records after one with records
  // Loading a file with no records sets the count back to zero, so the earlier position does not
  // carry over.
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(b.shown(), nullptr);
  EXPECT_FALSE(b.up());
  EXPECT_FALSE(b.down());
}

// The listing opens with the header in bold at 12 points and a blank line. Each record then gets a
// summary line at 8 points, the indented event text in italics, the indented fault and phase
// texts, and a closing blank line. Record 8, with code and phase 17, has only its summary line and
// blank line.
TEST(EventView, PrintModel) {
  EventFile f;
  f.header = "15/12/2026  10.20.30  Tarn Control2 N\u00B0 12";
  f.records.push_back(Record(1, 0, 128, 3, 12));
  f.records.push_back(Record(0, 0, 0, 17, 17));
  f.records.back().Number = 8;
  f.records.back().Consumption = -5;
  using S = PrintLine::Style;
  const std::vector<PrintLine> want = {
      {f.header, S::Bold, 12},
      {"", S::Normal, 12},
      {"007   20/05/07    15:33    S1: XX  SP: --  S3: N.P.  S4: -12\u00B0C  S5: 52\u00B0C  Consom. : 123,4m3   Phase: 3",
       S::Normal, 8},
      {"      E12", S::Italic, 8},
      {"      F24", S::Normal, 8},
      {"      F1", S::Normal, 8},
      {"      P3", S::Normal, 8},
      {"", S::Normal, 8},
      {"008   20/05/07    15:33    S1: XX  SP: --  S3: N.P.  S4: -12\u00B0C  S5: 52\u00B0C  Consom. : -0,5m3   Phase: 17",
       S::Normal, 8},
      {"", S::Normal, 8},
  };
  // Passing ',' makes the consumptions print as "123,4m3" and "-0,5m3".
  const std::vector<PrintLine> got = EventPrintModel(f, NamedTables(), ',');
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_EQ(got[i].style, want[i].style) << i;
    EXPECT_EQ(got[i].pointSize, want[i].pointSize) << i;
  }
}

}  // namespace
}  // namespace tarn

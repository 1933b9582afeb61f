// The synoptic's refresh tick: label texts, the live sample handed to the live
// curves, the lamps' blinking and the measure request it raises.

#include <gtest/gtest.h>

#include <ostream>

#include "synoptic/SynopticModel.h"

namespace tarn {
namespace {

constexpr const char* kDeg = " \xC2\xB0" "C";

struct TickCase {
  const char* what;
  std::int16_t generation;
  std::int16_t temp;     // every probe
  std::int16_t flow;     // tenths
  std::int16_t consumption;
  char separator;
  std::string label;     // of a probe
  std::string flowLabel;
  double live;           // temperature handed over
  double liveFlow;
  double liveConsumption;  // -1 = left as it was
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.what; }

class SynopticTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(SynopticTick, ShowsAndHandsOver) {
  const TickCase& c = GetParam();
  Shared s;
  s.ControllerVersion = c.generation;
  s.Measured = {c.temp, c.temp, c.temp, c.temp, c.temp, 0, 0, c.consumption, c.flow};
  s.LiveValues.Consumption = -1;
  SynopticModel model;
  const SynopticView v = model.tick(s, c.separator);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(v.Labels[i], c.label + kDeg) << c.what;
  EXPECT_EQ(v.Labels[5], c.flowLabel) << c.what;
  EXPECT_EQ(s.LiveValues.S1, c.live) << c.what;
  EXPECT_EQ(s.LiveValues.S5, c.live) << c.what;
  EXPECT_DOUBLE_EQ(s.LiveValues.Flow, c.liveFlow) << c.what;
  EXPECT_DOUBLE_EQ(s.LiveValues.Consumption, c.liveConsumption) << c.what;
  EXPECT_TRUE(s.LiveValuesNew) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SynopticTick,
    ::testing::Values(
        TickCase{"no probe", 2, 999, 123, 45, '.', " 999", "12.3m3/h", 0, 12.3, 4.5},
        TickCase{"990 is a temperature", 2, 990, 0, 0, '.', " 990", "0.0m3/h", 990, 0, 0},
        TickCase{"991 is not", 2, 991, 5, 0, ',', " 991", "0,5m3/h", 0, 0.5, 0},
        TickCase{"negative", 2, -5, -7, -12, ',', "-5", "-0,7m3/h", -5, -0.7, -1.2},
        TickCase{"52 with a comma", 2, 52, 1234, 10, ',', " 52", "123,4m3/h", 52, 123.4, 1.0},
        TickCase{"generation 1 leaves the consumption", 1, 40, 120, 77, '.', " 40", "12.0m3/h", 40, 12.0, -1},
        TickCase{"extremes", 2, -32768, 32767, 32767, '.', "-32768", "3276.7m3/h", -32768, 3276.7, 3276.7}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A link that polls and whose last measure was answered.
void Fresh(Shared& s) {
  s.CommState = 2;
  s.outcome(Request::Measure) = Outcome::Ok;
}

TEST(SynopticModel, OutputsBlinkFromDarkAndSecondLampsFollow) {
  Shared s;
  Fresh(s);
  s.Measured.Outputs = 0x09;  // AL1 and T1
  SynopticModel model;
  EXPECT_FALSE(model.timerIdle());  // until the end of the first tick
  const SynopticView first = model.tick(s, '.');
  EXPECT_TRUE(model.timerIdle());
  for (bool lamp : first.Lamps) EXPECT_FALSE(lamp);  // the first tick is dark
  const SynopticView second = model.tick(s, '.');
  for (int k = 0; k < kSynopticLamps; ++k) EXPECT_EQ(second.Lamps[k], k == 0 || k == 3 || k == 8) << k;
  const SynopticView third = model.tick(s, '.');
  for (bool lamp : third.Lamps) EXPECT_FALSE(lamp);

  // Lamp 9 follows output 5, lamp 10 output 1.
  s.Measured.Outputs = 0x22;
  const SynopticView fourth = model.tick(s, '.');
  for (int k = 0; k < kSynopticLamps; ++k) EXPECT_EQ(fourth.Lamps[k], k == 1 || k == 5 || k == 9 || k == 10) << k;
}

TEST(SynopticModel, LampsAreDarkWhileTheValuesAreStale) {
  // Outputs 0xFF would light every lamp on a lit phase; old outputs never do.
  const struct {
    const char* what;
    std::uint8_t commState;
    Outcome measure;
  } stale[] = {
      {"the board silent", 2, Outcome::Failed},
      {"a measure cancelled", 2, Outcome::Cancelled},
      {"no measure yet", 2, Outcome::None},
      {"the link stopped", kStateIdle, Outcome::Ok},
  };
  for (const auto& c : stale) {
    Shared s;
    Fresh(s);
    s.Measured.Outputs = 0xFF;
    SynopticModel model;
    model.tick(s, '.');                       // dark phase
    const SynopticView lit = model.tick(s, '.');
    ASSERT_TRUE(lit.Lamps[0]) << c.what;      // live: the alarm lamp blinks
    s.CommState = c.commState;
    s.outcome(Request::Measure) = c.measure;
    for (int tick = 0; tick < 2; ++tick) {    // both phases of the blink
      const SynopticView v = model.tick(s, '.');
      EXPECT_TRUE(v.Stale) << c.what;
      for (int k = 0; k < kSynopticLamps; ++k) EXPECT_FALSE(v.Lamps[k]) << c.what << " lamp " << k;
    }
    // Fresh again: the outputs blink again.
    Fresh(s);
    const bool a = model.tick(s, '.').Lamps[0], b = model.tick(s, '.').Lamps[0];
    EXPECT_NE(a, b) << c.what;
  }
}

TEST(SynopticModel, RaisesTheMeasureRequestOnlyWhenIdle) {
  Shared s;
  SynopticModel model;
  int raised = 0;
  // The window's raiser: the link's request events.
  auto raise = [&](Request r) {
    EXPECT_EQ(r, Request::Measure);
    ++raised;
    s.flag(r) = kPending;
  };
  model.tick(s, '.', raise);
  EXPECT_EQ(s.MeasureRequest, kPending);
  // Still pending: nothing is raised again (the flag is the one request), and
  // the tick still hands the old values over.
  s.LiveValuesNew = false;
  model.tick(s, '.', raise);
  EXPECT_EQ(s.MeasureRequest, kPending);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(s.LiveValuesNew);
  // Served: the next tick asks again.
  s.MeasureRequest = kIdle;
  model.tick(s, '.', raise);
  EXPECT_EQ(s.MeasureRequest, kPending);
  EXPECT_EQ(raised, 2);
  // Without a raiser the model writes no flag.
  s.MeasureRequest = kIdle;
  model.tick(s, '.');
  EXPECT_EQ(s.MeasureRequest, kIdle);
}

TEST(SynopticModel, ValuesAreStaleUnlessTheLastMeasureEndedWell) {
  Shared s;
  s.CommState = 2;  // polling
  SynopticModel model;
  EXPECT_TRUE(model.tick(s, '.').Stale);  // no measure yet
  for (Outcome o : {Outcome::Failed, Outcome::Cancelled}) {
    s.outcome(Request::Measure) = o;
    EXPECT_TRUE(model.tick(s, '.').Stale);
  }
  s.outcome(Request::Measure) = Outcome::Ok;
  EXPECT_FALSE(model.tick(s, '.').Stale);
  // The link stopped or was lost after a good reply: nothing new will come.
  s.CommState = kStateIdle;
  EXPECT_TRUE(model.tick(s, '.').Stale);
}

TEST(SynopticModel, DesignCaptions) {
  EXPECT_EQ(std::string(kSynopticDesignCaptions[1]), "SP\xC2\xB0" "C");
  EXPECT_EQ(std::string(kSynopticDesignCaptions[5]), "-----");
}

}  // namespace
}  // namespace tarn

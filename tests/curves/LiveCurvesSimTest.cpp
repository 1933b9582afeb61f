// The live curves against the simulated board on the main window's link (the
// board in this process, on its virtual clock): the preload draws the board's
// own samples of today's slot, which is not today's position in the day table.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Board.h"
#include "SessionBoard.h"
#include "curves/frmRunTimeCourbes.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

std::int16_t Word(const sim::Bytes& b, std::size_t at) {
  return static_cast<std::int16_t>(b.at(at) | (b.at(at + 1) << 8));
}

TEST(LiveCurvesSim, PreloadDrawsTheBoardsSamplesOfTodaysSlot) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  sim::BoardConfig config;
  config.number = 1234;
  config.freeze = true;
  config.historyEnd = sim::Date{2026, 3, 2};
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  SettingsStore settings(std::filesystem::path(dir.path().toStdString()) / "t.ini");
  frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  window.show();
  sim::SessionBoard board(window.session(), config);
  shared.ControllerAddress = 1234;
  shared.LinkMode = tarn::LinkMode::Direct;
  window.pollMachine().startHandshake();
  ASSERT_TRUE(testing::WaitFor([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; },
                               std::chrono::seconds(15)));
  ASSERT_EQ(shared.Connected, 1);
  window.pollMachine().startPolling();
  shared.ControllerVersion = 2;

  // The board's model: today's entry is the newest (table index 0) at its slot.
  sim::Board model(config, [] { return std::int64_t{0}; });
  const std::int16_t slot = Word(model.dayTableData(0), 0);
  ASSERT_NE(slot, 0);  // the slot differs from the table index

  std::vector<bool> synoptic;
  ClockReading clock{2026, 3, 2, 0, 40, 0};
  frmRunTimeCourbes live(shared, window.requestEvents(), [&](bool on) { synoptic.push_back(on); },
                         [&] { return clock; });
  live.show();
  ASSERT_TRUE(testing::WaitFor([&] { return live.preloadOver(); }, std::chrono::seconds(30)));
  EXPECT_EQ(live.engine().foundEntry(), 0);
  const plot::PlotModel& m = live.graph().model();
  ASSERT_EQ(m.curve(0).points.size(), 20u);
  for (int page = 0; page < 2; ++page) {
    const sim::Bytes data = model.logPageData(slot * 720 + page * 10);
    for (int j = 0; j < 10; ++j) {
      const std::size_t n = static_cast<std::size_t>(page * 10 + j);
      const std::size_t at = static_cast<std::size_t>(j) * 18;
      for (std::size_t k = 0; k < 5; ++k) {
        const std::int16_t t = Word(data, at + 2 * k);
        EXPECT_EQ(m.curve(k).points[n].y, (t > -40 && t < 250) ? t : 0) << n << " " << k;
      }
      EXPECT_DOUBLE_EQ(m.curve(5).points[n].y, Word(data, at + 10) / 10.0) << n;
      EXPECT_DOUBLE_EQ(m.curve(0).points[n].x, static_cast<double>(n) / 720);
    }
  }
  EXPECT_EQ(synoptic, (std::vector<bool>{false, true}));
  live.close();
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace tarn

// The synoptic against the simulated board, opened from the main window's
// "&Supervision": its labels show the board's values for both generations, the
// measure requests never stack up, and a board that hangs up leaves the old
// values greyed. The board runs in the test's process on the main window's link
// session (SessionBoard), on a virtual clock of 25 ms a poll tick; the
// synoptic's refresh tick is run by the test every 20 poll ticks (its 500 ms on
// that clock), so the window sees the board's replies as it would on the wire.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <memory>

#include "Board.h"
#include "SessionBoard.h"
#include "app/SynopticOpeners.h"
#include "platform/ControllerDatabase.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/Watchdog.h"
#include "synoptic/SynopticModel.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// The synoptic's refresh period in poll ticks.
constexpr int kTicksPerRefresh = kSynopticTickMs / sim::SessionBoard::kTickMs;

// Every frame the main window writes goes to the board through here, so the
// test sees the order of frames and served requests.
struct Recorder : LinkPort {
  LinkPort* line = nullptr;
  std::string log;  // "M" a measure frame written, "S" a measure request served
  bool write(std::string_view bytes) override {
    if (bytes.size() >= 7 && bytes.substr(5, 2) == "56") log += 'M';
    return line->write(bytes);
  }
};

class SynopticWithSimulator : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  // The board of `generation` and `family`, lost at virtual time `hangupAtMs`
  // (-1 never), connected; then "&Supervision" opens the synoptic.
  void start(int generation, std::uint8_t family, std::int64_t hangupAtMs = -1) {
    config.number = 1234;
    config.freeze = true;
    config.generation = generation;
    config.family = family;
    makeWindow([] {});
    board = std::make_unique<sim::SessionBoard>(window->session(), config, hangupAtMs);
    recorder.line = board.get();
    window->setFramePort(&recorder);
    QObject::connect(&window->requestEvents(), &RequestEvents::served, window.get(),
                     [this](Request r, Outcome) {
                       if (r == Request::Measure) recorder.log += 'S';
                     });
    InstallSynopticOpeners(*window, folder(), ControllerDatabase::fileIn(folder()), [](frmTemperatureCas1& s) {
      s.setDecimalSeparator('.');
      s.setRefreshTimerActive(false);  // the test runs its ticks
    });
    window->show();

    shared.ControllerAddress = 1234;
    shared.ControllerVersion = static_cast<std::int16_t>(generation);  // as the registry sets it
    shared.LinkMode = tarn::LinkMode::Direct;
    shared.SynopticNumber = 1;
    window->pollMachine().startHandshake();
    runTicks([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; }, 1000);
    ASSERT_EQ(shared.Connected, 1);
    window->pollMachine().startPolling();
    window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
    ASSERT_NE(OpenSynopticWindow(), nullptr);
  }
  void TearDown() override {
    board.reset();
    window.reset();
  }

  // The event loop until `done` holds after a poll tick, at most `maxTicks`.
  bool runTicks(const std::function<bool()>& done, int maxTicks) {
    const testing::Watchdog dog(std::chrono::seconds(20), "the poll ticks");
    return sim::RunTicks(window->session(), done, maxTicks);
  }
  // The synoptic's refresh ticks, 500 ms of the board's clock apart, until
  // `done` holds after one, at most `maxRefreshes` of them. Returns done().
  bool refreshUntil(const std::function<bool()>& done, int maxRefreshes) {
    for (int i = 0; i < maxRefreshes; ++i) {
      OpenSynopticWindow()->Timer1_Timer();
      if (done()) return true;
      runTicks([] { return false; }, kTicksPerRefresh);
    }
    return done();
  }
  bool showsTheBoard() { return shown() == expected() && label("lblS1")->isEnabled(); }

  QLabel* label(const char* name) {
    return OpenSynopticWindow()->findChild<QLabel*>(QString::fromLatin1(name));
  }
  // The labels' texts as the board's values make them.
  std::vector<std::string> expected() const {
    const sim::LiveValues live = sim::Board(config, [] { return std::int64_t{0}; }).live();
    std::vector<std::string> texts;
    for (std::int16_t t : live.temps) texts.push_back(TemperatureText(t));
    texts.push_back(FlowText(live.flow, '.'));
    return texts;
  }
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    for (const char* name : {"lblS1", "lblSP", "lblS3", "lblS4", "lblS5", "lblDebit"}) {
      texts.push_back(label(name)->text().toStdString());
    }
    return texts;
  }

  sim::BoardConfig config;
  Recorder recorder;
  std::unique_ptr<sim::SessionBoard> board;
};

TEST_F(SynopticWithSimulator, Generation2ShowsTheBoardsValuesAndNeverStacksRequests) {
  start(2, 1);
  EXPECT_EQ(shared.Info.InstallationFamily, 1);
  EXPECT_EQ(shared.Info.ControllerNumber, 1234);
  EXPECT_TRUE(refreshUntil([&] { return showsTheBoard(); }, 10)) << shown()[0] << " / " << expected()[0];
  const sim::LiveValues live = sim::Board(config, [] { return std::int64_t{0}; }).live();
  EXPECT_DOUBLE_EQ(shared.LiveValues.Consumption, live.consumption / 10.0);
  EXPECT_DOUBLE_EQ(shared.LiveValues.Flow, live.flow / 10.0);
  EXPECT_TRUE(shared.LiveValuesNew);

  // A few more ticks: each measure frame is served before the next is written.
  refreshUntil([] { return false; }, 3);
  ASSERT_GE(recorder.log.size(), 4u);
  EXPECT_EQ(recorder.log.find("MM"), std::string::npos) << recorder.log;
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SynopticWithSimulator, Generation1ShowsTheBoardsValues) {
  start(1, 2);
  shared.LiveValues.Consumption = -7;
  EXPECT_TRUE(refreshUntil([&] { return showsTheBoard(); }, 10)) << shown()[5] << " / " << expected()[5];
  EXPECT_DOUBLE_EQ(shared.LiveValues.Consumption, -7);  // generation 1 hands no consumption over
}

TEST_F(SynopticWithSimulator, ABoardThatHangsUpLeavesItsValuesGreyed) {
  start(2, 1, 3000);
  ASSERT_TRUE(refreshUntil([&] { return showsTheBoard(); }, 5));
  ASSERT_FALSE(board->hungUp());
  EXPECT_TRUE(refreshUntil([&] { return !label("lblS1")->isEnabled(); }, 20));
  EXPECT_TRUE(board->hungUp());
  EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(sim::SessionBoard::kHangupText)});  // the lost line, once
  EXPECT_FALSE(label("lblDebit")->isEnabled());
  EXPECT_EQ(shown(), expected());  // the last values stay, greyed
}

}  // namespace
}  // namespace tarn

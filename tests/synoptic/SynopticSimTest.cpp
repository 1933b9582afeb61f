// The synoptic against the simulated board over a pseudo-terminal, opened from
// the main window's "&Supervision": its labels show the board's values for
// both generations, the measure requests never stack up, and a board that
// hangs up leaves the old values greyed.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Board.h"
#include "SimProcess.h"
#include "app/SynopticOpeners.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "synoptic/SynopticModel.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// Every frame the main window writes goes to the port through here, so the
// test sees the order of frames and served requests.
struct Recorder : LinkPort {
  SerialPort* port = nullptr;
  std::string log;  // "M" a measure frame written, "S" a measure request served
  bool write(std::string_view bytes) override {
    if (bytes.size() >= 7 && bytes.substr(5, 2) == "56") log += 'M';
    return port->write(bytes);
  }
};

class SynopticWithSimulator : public ::testing::Test {
 protected:
  void start(std::vector<std::string> args, int generation, std::uint8_t family) {
    ASSERT_TRUE(dir.isValid());
    config.number = 1234;
    config.freeze = true;
    config.generation = generation;
    config.family = family;
    args.insert(args.end(), {"--freeze", "--number", "1234", "--generation", std::to_string(generation),
                             "--family", std::to_string(family)});
    std::string error;
    ASSERT_TRUE(board.start(TARN_BIN_DIR "/tarn-sim", args, &error)) << error;
    const std::filesystem::path folder = dir.path().toStdString();
    settings = std::make_unique<SettingsStore>(folder / "t.ini");
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    window->setQuitAction([] {});
    recorder.port = &window->serialPort();
    window->setFramePort(&recorder);
    QObject::connect(&window->requestEvents(), &RequestEvents::served, window.get(),
                     [this](Request r, Outcome) {
                       if (r == Request::Measure) recorder.log += 'S';
                     });
    InstallSynopticOpeners(*window, folder, [](frmTemperatureCas1& s) { s.setDecimalSeparator('.'); });
    window->show();

    ASSERT_TRUE(window->serialPort().open(QString::fromStdString(board.device())));
    shared.ControllerAddress = 1234;
    shared.ControllerVersion = static_cast<std::int16_t>(generation);  // as the registry sets it
    shared.LinkMode = tarn::LinkMode::Direct;
    shared.SynopticNumber = 1;
    window->pollMachine().startHandshake();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; }, 15000));
    ASSERT_EQ(shared.Connected, 1);
    window->pollMachine().startPolling();
    window->menuItem(QStringLiteral("mnuSupervision"))->trigger();
    ASSERT_NE(OpenSynopticWindow(), nullptr);
  }
  void TearDown() override {
    window.reset();
    board.stop();
  }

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

  QTemporaryDir dir;
  sim::BoardConfig config;
  sim::SimProcess board;
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  Recorder recorder;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<frmPannello> window;
};

TEST_F(SynopticWithSimulator, Generation2ShowsTheBoardsValuesAndNeverStacksRequests) {
  start({}, 2, 1);
  EXPECT_EQ(shared.Info.InstallationFamily, 1);
  EXPECT_EQ(shared.Info.ControllerNumber, 1234);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected() && label("lblS1")->isEnabled(); }, 5000))
      << shown()[0] << " / " << expected()[0];
  const sim::LiveValues live = sim::Board(config, [] { return std::int64_t{0}; }).live();
  EXPECT_DOUBLE_EQ(shared.LiveValues.Consumption, live.consumption / 10.0);
  EXPECT_DOUBLE_EQ(shared.LiveValues.Flow, live.flow / 10.0);
  EXPECT_TRUE(shared.LiveValuesNew);

  // A few more ticks: each measure frame is served before the next is written.
  QTest::qWait(1600);
  ASSERT_GE(recorder.log.size(), 4u);
  EXPECT_EQ(recorder.log.find("MM"), std::string::npos) << recorder.log;
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(SynopticWithSimulator, Generation1ShowsTheBoardsValues) {
  start({}, 1, 2);
  shared.LiveValues.Consumption = -7;
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected() && label("lblS1")->isEnabled(); }, 5000))
      << shown()[5] << " / " << expected()[5];
  EXPECT_DOUBLE_EQ(shared.LiveValues.Consumption, -7);  // generation 1 hands no consumption over
}

TEST_F(SynopticWithSimulator, ABoardThatHangsUpLeavesItsValuesGreyed) {
  start({"--hangup", "3"}, 2, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == expected() && label("lblS1")->isEnabled(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !label("lblS1")->isEnabled(); }, 10000));
  EXPECT_FALSE(label("lblDebit")->isEnabled());
  EXPECT_EQ(shown(), expected());  // the last values stay, greyed
}

}  // namespace
}  // namespace tarn

// The main window against the simulated board over a pseudo-terminal: after
// the handshake the display on screen is the board's display.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

#include "Board.h"
#include "SimProcess.h"
#include "link/Shared.h"
#include "panel/FrontPanelModel.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "platform/Lamp.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// The board's display as the panel must show it: Windows-1252, byte 223 the degree sign.
QString expectedDisplay(const sim::BoardConfig& config) {
  sim::Board board(config, [] { return std::int64_t{0}; });
  const auto lines = board.displayLines();
  auto show = [](const std::string& line) {
    QString s;
    for (const char c : line) {
      const auto b = static_cast<unsigned char>(c);
      s += b == 223 ? QChar(0x00B0) : QChar(b);
    }
    return s;
  };
  return show(lines[0]) + QLatin1Char('\n') + show(lines[1]);
}

class PanelWithSimulator : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(board.start(TARN_BIN_DIR "/tarn-sim", {"--freeze", "--number", "1234"}, &error)) << error;
    makeWindow([] {}).show();
  }
  void TearDown() override { window.reset(); }  // before the board goes

  // What the registry's "C&onnecter" does for a direct line.
  bool connect() {
    if (!window->session().openDevice(QString::fromStdString(board.device()))) return false;
    shared.ControllerAddress = 1234;
    shared.LinkMode = tarn::LinkMode::Direct;
    window->session().startHandshake();
    if (!testing::WaitFor([&] { return shared.Connected == 1 || shared.CommState == kStateIdle; },
                          std::chrono::seconds(60)))
      return false;
    if (shared.Connected != 1) return false;
    window->session().startPolling();
    return true;
  }

  sim::SimProcess board;
};

TEST_F(PanelWithSimulator, ShowsTheBoardsDisplayWithinOneSecondOfTheHandshake) {
  ASSERT_TRUE(connect());
  EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5    TarnControl N\xC2\xB0 1234");
  EXPECT_FALSE(window->menuItem("mnuNTarn")->isEnabled());

  sim::BoardConfig config;
  config.number = 1234;
  config.freeze = true;
  const QString expected = expectedDisplay(config);
  auto* text1 = window->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
  ASSERT_NE(text1, nullptr);
  // Within 1 s of link time (40 ticks of 25 ms), however slowly a loaded
  // machine runs them: the display request is the first one served.
  int ticks = 0;
  QObject counting;
  QObject::connect(&window->session(), &LinkSession::ticked, &counting, [&] { ++ticks; });
  EXPECT_TRUE(
      testing::WaitFor([&] { return text1->toPlainText() == expected || ticks > 40; }, std::chrono::seconds(60)));
  EXPECT_EQ(text1->toPlainText(), expected) << text1->toPlainText().toStdString() << " after " << ticks << " ticks";
  EXPECT_LE(ticks, 40);
  EXPECT_TRUE(window->menuItem("mnuAutor")->isEnabled());  // the board's display starts "TARN CONTROL"

  // Lamps and cycle label follow the same reply; the send lamp shows the traffic.
  sim::Board model(config, [] { return std::int64_t{0}; });
  const sim::LiveValues live = model.live();
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text().toStdString(), CycleText(live.cycleState));
  const auto colours = OutputLampColours(live.outputs);
  for (int i = 0; i < 8; ++i) {
    auto* lamp = window->findChild<Lamp*>(QStringLiteral("shpOut%1").arg(i));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->colour(), colours[i]) << i;
  }
  auto* tx = window->findChild<Lamp*>(QStringLiteral("shpTX"));
  ASSERT_NE(tx, nullptr);
  EXPECT_TRUE(testing::WaitFor([&] { return tx->colour() == kGreenOn; }, std::chrono::seconds(10)));
  EXPECT_EQ(window->findChild<Lamp*>(QStringLiteral("shpCommErr"))->colour(), kAlarmOff);

  // The identification follows the connection; then Stop leaves the link idle.
  window->identifyController();
  EXPECT_EQ(shared.Info.InstallationFamily, 1);
  window->menuItem("mnuStop")->trigger();
  EXPECT_FALSE(window->session().isPortOpen());
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_TRUE(window->menuItem("mnuNTarn")->isEnabled());
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
}  // namespace tarn

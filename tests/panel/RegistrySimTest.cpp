// The registry dialog against the simulated board over pseudo-terminals: the
// real serial port, port catalogue and poll machine, with the main window's
// three timers.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <cstdlib>

#include "SimProcess.h"
#include "link/PollMachine.h"
#include "platform/WaitLoop.h"
#include "panel/frmNTarnControl.h"
#include "panel/frmPannello.h"
#include "panel/frmWaitModemConnection.h"
#include "platform/LinkSession.h"
#include "platform/PortCatalog.h"
#include "platform/SerialPort.h"
#include "platform/RequestWaiter.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/Watchdog.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"
#include <QAction>
#include <QPlainTextEdit>

namespace tarn {
namespace {

namespace fs = std::filesystem;

const std::string kSim = std::string(TARN_BIN_DIR) + "/tarn-sim";
// "--dial-delay 50": the simulated modem answers "ATDT" within 50 ms. The dial
// wait is 30 s, so a short answer tests the same dialogue as the real modem's
// second.

// The link as the main window holds it: one session with its port, machine
// and timers. Every frame the machine writes is kept, with the board it went to.
class Rig {
 public:
  explicit Rig(const fs::path& settingsFile) : settings(settingsFile), catalog(settings) {
    shared.CommState = kStateIdle;
    shared.ControllerAddress = 11111;
    shared.ControllerVersion = 2;
    QObject::connect(&link, &LinkSession::stateChanged, [this](LinkState s) {
      if (s == LinkState::Connected) ++connectionOK;
    });
    QObject::connect(&link, &LinkSession::displayDecoded, [this] { ++displays; });
    link.setFrameTap([this](std::string_view bytes) {
      frames.push_back({link.serialPort().device().toStdString(), std::string(bytes)});
    });
  }

  // The frames written to `device` with the letter code `code`.
  int framesTo(const std::string& device, char code) const {
    const std::string hex = Hex2(static_cast<std::uint8_t>(code));
    int n = 0;
    for (const auto& [dev, f] : frames) {
      if (dev == device && f.size() > 7 && f.compare(5, 2, hex) == 0) ++n;
    }
    return n;
  }

  static std::string Hex2(std::uint8_t v) {
    static const char* d = "0123456789ABCDEF";
    return {d[v >> 4], d[v & 15]};
  }

  Shared shared;
  SettingsStore settings;
  PortCatalog catalog;
  LinkSession link{shared, &catalog};
  RequestEvents& events = link.events();
  SerialPort& port = link.serialPort();
  PollMachine& machine = link.machine();
  FakeMessages messages;
  int connectionOK = 0;
  int displays = 0;
  std::vector<std::pair<std::string, std::string>> frames;
};

class RegistrySimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    rig_ = std::make_unique<Rig>(folder_ / "settings.ini");
  }
  void TearDown() override { rig_.reset(); }

  // Starts a board on COM n.
  void startSim(sim::SimProcess& sim, int com, const std::vector<std::string>& args) {
    std::string error;
    ASSERT_TRUE(sim.start(kSim, args, &error)) << error;
    rig_->settings.set("PortDevice" + std::to_string(com), sim.device());
  }

  void addRow(std::int32_t n, bool modem, int com, const std::string& tel = "") {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(ControllerDatabase::fileIn(folder_)));
    ControllerRow r;
    r.NTARN = n;
    r.MODEM = modem;
    r.COM = "COM " + std::to_string(com);
    r.TELEFONO = tel;
    r.VERSIONE = 2;
    ASSERT_TRUE(db.add(r));
  }

  std::unique_ptr<frmNTarnControl> openRegistry() {
    rig_->messages.boxes.clear();
    const PortCatalog& catalog = rig_->catalog;
    return std::make_unique<frmNTarnControl>(
        rig_->shared, rig_->settings, rig_->messages, rig_->link, rig_->events,
        [&catalog](int n) { return catalog.probe(n); }, ControllerDatabase::fileIn(folder_));
  }

  // Picks a number from the list, as the operator does.
  static void pick(frmNTarnControl& dlg, const char* number) {
    dlg.findChild<QComboBox*>(QStringLiteral("cmbNTarnControl"))->setEditText(QString::fromLatin1(number));
    dlg.cmbNTarnControl_Click();
  }

  // The deadline (in the normal build's terms, scaled with the build) also
  // wakes the wait when no event comes.
  static bool waitFor(const std::function<bool()>& done, int ms) {
    return WaitUntil(done, testing::ScaledMs(std::chrono::milliseconds(ms)));
  }

  QStringList texts() const { return rig_->messages.texts(); }

  testing::TempDir temp_{"tarn-regsim"};
  fs::path folder_;
  std::unique_ptr<Rig> rig_;
};

TEST_F(RegistrySimTest, DirectConnectionReachesAPolledBoard) {
  sim::SimProcess sim;
  startSim(sim, 1, {"--number", "1234"});
  addRow(1234, false, 1);
  auto dlg = openRegistry();
  auto* ports = dlg->findChild<QComboBox*>(QStringLiteral("cmbPortCom"));
  ASSERT_GE(ports->findText(QStringLiteral("COM 1")), 0);  // the board's device is free
  pick(*dlg, "1234");
  dlg->cmdConnetti_Click();
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(rig_->connectionOK, 1);
  EXPECT_EQ(rig_->shared.CommState, 2);
  EXPECT_EQ(rig_->settings.get("LastMatricola"), "1234");
  ASSERT_TRUE(waitFor([&] { return rig_->displays > 0; }, 3000));
  const auto& line1 = rig_->shared.Display.Line1;
  EXPECT_EQ(std::string(line1.begin(), line1.end()), "TARN CONTROL    ");
}

TEST_F(RegistrySimTest, ModemConnectionThroughTheModemFront) {
  sim::SimProcess sim;
  startSim(sim, 2, {"--number", "2345", "--modem", "--dial-delay", "50"});
  addRow(2345, true, 2, "0561234567");
  auto dlg = openRegistry();
  pick(*dlg, "2345");
  QString pane;
  dlg->setModemDialog([&] {
    frmWaitModemConnection wait(rig_->shared, rig_->link, rig_->messages, dlg.get());
    const testing::Watchdog dog(std::chrono::seconds(30), "the modem connection's wait");
    wait.exec();
    pane = wait.paneText();
  });
  dlg->cmdConnetti_Click();
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(rig_->connectionOK, 1);
  EXPECT_EQ(rig_->shared.ModemPhase, ModemPhase::Frames);
  EXPECT_TRUE(pane.contains(QStringLiteral("ATDT0561234567"))) << pane.toStdString();
  EXPECT_TRUE(pane.contains(QStringLiteral("CONNECT"))) << pane.toStdString();
  ASSERT_TRUE(waitFor([&] { return rig_->displays > 0; }, 3000));
}

TEST_F(RegistrySimTest, ModemFailuresEndInTheirMessages) {
  struct Case {
    const char* failure;
    QStringList messages;
    int maxMs;  // far less than the 30 s a dial may wait, however loaded the machine
  };
  const Case cases[] = {
      {"error", {QStringLiteral("Echec Connexion modem")}, 20000},
      {"silent", {QStringLiteral("Echec Connexion modem")}, 20000},  // no "OK" to "AT" in 2 s
  };
  addRow(3456, true, 3, "0561");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    sim::SimProcess sim;
    startSim(sim, 3, {"--number", "3456", "--modem", "--modem-fail", c.failure});
    auto dlg = openRegistry();
    pick(*dlg, "3456");
    QElapsedTimer t;
    t.start();
    dlg->cmdConnetti_Click();
    EXPECT_LT(t.elapsed(), c.maxMs);
    EXPECT_EQ(texts(), c.messages);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(rig_->port.isOpen());
    EXPECT_EQ(rig_->shared.CommState, kStateIdle);
    EXPECT_EQ(rig_->connectionOK, 0);
  }
}

TEST_F(RegistrySimTest, SilentBoardBehindTheModemGivesBothMessages) {
  sim::SimProcess sim;
  startSim(sim, 4, {"--number", "4567", "--modem", "--silent", "--dial-delay", "50"});
  addRow(4567, true, 4, "0561");
  auto dlg = openRegistry();
  pick(*dlg, "4567");
  // The 30 tries of the handshake are counted in ticks and nothing answers
  // them, so the tick runs on every pass of the event loop (13 s at 25 ms).
  // The modem's own waits are in seconds of the wall clock and do not change.
  rig_->link.setCommPeriodMs(0);
  dlg->cmdConnetti_Click();
  EXPECT_EQ(texts(), (QStringList{QStringLiteral("Echec Connexion"), QStringLiteral("Echec Connexion modem")}));
  EXPECT_EQ(rig_->framesTo(sim.device(), 'C'), kHandshakeTries);  // every try went out before giving up
  EXPECT_FALSE(rig_->port.isOpen());
  EXPECT_EQ(rig_->shared.CommState, kStateIdle);
}

TEST_F(RegistrySimTest, PortWithoutABoardIsAnErrorBox) {
  rig_->settings.set("PortDevice5", (folder_ / "no-such-tty").string());
  addRow(5678, false, 5);
  auto dlg = openRegistry();
  pick(*dlg, "5678");
  dlg->cmdConnetti_Click();
  ASSERT_EQ(texts().size(), 1);
  EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Error Number: 8002; Description: "))) << texts()[0].toStdString();
  EXPECT_EQ(rig_->messages.boxes[0].icon, MessageIcon::Information);
  EXPECT_NE(dlg->result(), QDialog::Accepted);
}

TEST_F(RegistrySimTest, StopThenASecondBoardGetsNothingOfTheFirstSession) {
  sim::SimProcess first, second;
  startSim(first, 6, {"--number", "6001"});
  startSim(second, 7, {"--number", "6002"});
  addRow(6001, false, 6);
  addRow(6002, false, 7);
  {
    auto dlg = openRegistry();
    pick(*dlg, "6001");
    dlg->cmdConnetti_Click();
    ASSERT_EQ(dlg->result(), QDialog::Accepted);
  }
  // A command raised just before Stop, while the board is being polled.
  rig_->shared.CommandCode = "01";
  rig_->shared.CommandRequest = kPending;
  rig_->link.stop();
  EXPECT_EQ(rig_->shared.CommandRequest, 0);
  EXPECT_EQ(rig_->shared.outcome(Request::Command), Outcome::Cancelled);
  const int commandsToFirst = rig_->framesTo(first.device(), 'B');
  const int displaysOfFirst = rig_->displays;

  auto dlg = openRegistry();
  pick(*dlg, "6002");
  dlg->cmdConnetti_Click();
  ASSERT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(rig_->shared.ControllerAddress, 6002);
  // Two displays asked of the second board: the one polling starts with, then
  // the next, raised here as the 500 ms display tick raises it.
  ASSERT_TRUE(waitFor([&] { return rig_->displays > displaysOfFirst && rig_->shared.DisplayRequest == kIdle; }, 3000));
  rig_->shared.DisplayRequest = kPending;
  ASSERT_TRUE(waitFor([&] { return rig_->framesTo(second.device(), 'S') >= 2; }, 3000));
  EXPECT_EQ(rig_->framesTo(second.device(), 'B'), 0);
  EXPECT_EQ(rig_->framesTo(first.device(), 'B'), commandsToFirst);
}

TEST_F(RegistrySimTest, FactoryLevelWritesANewNumberIntoTheBoard) {
  sim::SimProcess sim;
  startSim(sim, 8, {"--number", "7001", "--strict-address"});
  rig_->shared.SuperUserLevel = kFactoryLevel;
  auto dlg = openRegistry();
  ASSERT_FALSE(dlg->findChild<QPushButton*>(QStringLiteral("cmdWrite"))->isHidden());
  dlg->findChild<QComboBox*>(QStringLiteral("cmbNTarnControl"))->setEditText(QStringLiteral("7002"));
  auto* ports = dlg->findChild<QComboBox*>(QStringLiteral("cmbPortCom"));
  ports->setCurrentIndex(ports->findText(QStringLiteral("COM 8")));
  dlg->cmdWrite_Click();
  EXPECT_EQ(texts(), QStringList{QStringLiteral("Numero de Tarn Control écrit")});
  EXPECT_EQ(rig_->framesTo(sim.device(), 'X'), 1);
  EXPECT_FALSE(rig_->port.isOpen());
  EXPECT_EQ(rig_->shared.CommState, kStateIdle);

  // The board answers to its new number only.
  addRow(7002, false, 8);
  pick(*dlg, "7002");
  dlg->cmdConnetti_Click();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// The whole road of the operator: "N° Tarn Control ...", pick the board,
// "C&onnecter", and the main window shows the board's display.
TEST(RegistryInTheMainWindow, ConnectsFromTheMenuAndShowsTheBoard) {
  const testing::TempDir temp("tarn-regwin");
  const fs::path& folder = temp.path();
  sim::SimProcess board;
  std::string error;
  ASSERT_TRUE(board.start(kSim, {"--number", "4321", "--freeze"}, &error)) << error;
  {
    Shared shared;
    SettingsStore settings(folder / "settings.ini");
    settings.set("PortDevice2", board.device());
    FakeMessages messages;
    FakeFileDialogs dialogs;
    frmPannello window(shared, settings, messages, dialogs);
    window.setQuitAction([] {});
    window.show();
    const fs::path db = ControllerDatabase::fileIn(folder);
    int opened = 0;
    window.setWindowOpener(frmPannello::MenuWindow::Registry, [&] {
      ++opened;
      frmNTarnControl registry(shared, settings, messages, window.connectionLink(), window.requestEvents(),
                               [&](int n) { return window.portCatalog().probe(n); }, db, &window);
      auto* number = registry.findChild<QComboBox*>(QStringLiteral("cmbNTarnControl"));
      number->setEditText(QStringLiteral("4321"));
      registry.findChild<QRadioButton*>(QStringLiteral("optConnessione0"))->click();
      auto* ports = registry.findChild<QComboBox*>(QStringLiteral("cmbPortCom"));
      ports->setCurrentIndex(ports->findText(QStringLiteral("COM 2")));
      ASSERT_GE(ports->currentIndex(), 0);
      registry.cmdAggiungi_Click();
      registry.cmdConnetti_Click();
      EXPECT_EQ(registry.result(), QDialog::Accepted);
    });
    window.menuItem(QStringLiteral("mnuNTarn"))->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(shared.Connected, 1);
    EXPECT_EQ(shared.ControllerAddress, 4321);
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuNTarn"))->isEnabled());
    EXPECT_EQ(shared.Info.InstallationFamily, 1);  // the identification followed
    auto* text1 = window.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(text1, nullptr);
    WaitUntil([&] { return text1->toPlainText().startsWith(QStringLiteral("TARN CONTROL")); }, testing::ScaledMs(std::chrono::seconds(20)));
    EXPECT_TRUE(text1->toPlainText().startsWith(QStringLiteral("TARN CONTROL"))) << text1->toPlainText().toStdString();
    EXPECT_EQ(settings.get("LastMatricola"), "4321");
    window.menuItem(QStringLiteral("mnuStop"))->trigger();
    EXPECT_FALSE(window.serialPort().isOpen());
  }
}

}  // namespace
}  // namespace tarn

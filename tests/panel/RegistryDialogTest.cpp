// The registry dialog and the modem wait dialog, offscreen, over a database
// and a settings file of their own and a scripted link.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/BoundedTextPane.h"
#include "platform/WaitLoop.h"
#include "platform/WindowRules.h"
#include "panel/frmNTarnControl.h"
#include "panel/frmWaitModemConnection.h"
#include "platform/WaitPace.h"
#include "platform/RequestWaiter.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/Watchdog.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// A wait that never ends stops the program within seconds, naming the test.
TARN_WATCH_EVERY_TEST(std::chrono::seconds(20));


namespace fs = std::filesystem;
using testing::AsUnprivilegedUser;

// The main window's port and poll machine, played by timers.
class ScriptedLink : public ConnectionLink {
 public:
  explicit ScriptedLink(Shared& s) : s_(s) {}

  bool openPort(std::uint8_t n, int& number, std::string& text) override {
    calls.push_back("open " + std::to_string(n));
    if (!openable) {
      number = 8002;
      text = "Le port s\u00E9rie /dev/ttyS" + std::to_string(n) + " n'existe pas";  // as SerialPort says it
      return false;
    }
    open_ = true;
    return true;
  }
  void closePort() override {
    calls.push_back("close");
    open_ = false;
  }
  bool isPortOpen() const override { return open_; }
  bool write(std::string_view bytes) override {
    calls.push_back("write " + std::string(bytes));
    if (onWrite) onWrite(std::string(bytes));
    return open_;
  }
  void startHandshake() override {
    calls.push_back("handshake");
    s_.CommState = 0;
    QTimer::singleShot(handshakeMs, &context_, [this] {
      if (s_.CommState != 0) return;  // stopped meanwhile
      s_.CommState = kStateIdle;
      if (acknowledge) s_.Connected = 1;
    });
  }
  void startPolling() override {
    calls.push_back("polling");
    s_.CommState = 2;
    QTimer::singleShot(20, &context_, [this] {
      if (s_.AddressRequest != kPending || s_.CommState != 2) return;
      s_.AddressRequest = 0;
      s_.outcome(Request::Address) = addressOutcome;
      writtenAddress = s_.NewAddress;
      emit events.served(Request::Address, addressOutcome);
    });
  }
  void stopLink() override {
    calls.push_back("stop");
    s_.CommState = kStateIdle;
    s_.Connected = 0;
    if (s_.AddressRequest == kPending) {
      s_.AddressRequest = 0;
      s_.outcome(Request::Address) = Outcome::Cancelled;
      emit events.served(Request::Address, Outcome::Cancelled);
    }
  }

  // Answers the modem would give, a few ms after each command.
  void answerModem(std::map<std::string, std::string> answers) {
    onWrite = [this, answers](const std::string& cmd) {
      const auto it = answers.find(cmd);
      const std::string reply = cmd + "\r\n" + (it == answers.end() ? "" : it->second + "\r\n");
      QTimer::singleShot(5, &context_, [this, reply] {
        s_.ModemLog += reply;
        for (const auto& line : {std::string("OK"), std::string("ERROR")}) {
          if (reply.find("\n" + line + "\r") != std::string::npos) {
            (line == "OK" ? s_.ModemOK : s_.ModemError) = true;
          }
        }
        if (reply.find("\nCONNECT") != std::string::npos) s_.ModemConnect = true;
      });
    };
  }

  bool openable = true;
  bool acknowledge = true;
  int handshakeMs = 30;
  Outcome addressOutcome = Outcome::Ok;
  std::int16_t writtenAddress = 0;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> onWrite;
  RequestEvents events;  // what the poll machine reports of the requests it serves

 private:
  Shared& s_;
  bool open_ = false;
  QObject context_;
};

class RegistryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    settings_ = std::make_unique<SettingsStore>(folder_ / "settings.ini");
    shared_.CommState = kStateIdle;
  }

  fs::path dbFile() const { return ControllerDatabase::fileIn(folder_); }

  std::unique_ptr<frmNTarnControl> open() {
    messages_.boxes.clear();
    auto probe = [](int n) {
      if (n == 1) return PortState::Free;
      if (n == 3) return PortState::Busy;
      return PortState::Absent;
    };
    return std::make_unique<frmNTarnControl>(shared_, *settings_, messages_, link_, link_.events, probe,
                                             dbFile());
  }

  void addRow(std::int32_t n, bool modem, const std::string& com, const std::string& tel = "",
              int version = 1) {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(dbFile()));
    ControllerRow r;
    r.NTARN = n;
    r.MODEM = modem;
    r.COM = com;
    r.TELEFONO = tel;
    r.VERSIONE = version;
    ASSERT_TRUE(db.add(r));
  }

  template <typename W>
  static W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  QStringList texts() const { return messages_.texts(); }

  // The line of a modem row open on port 1, its dialogue about to begin.
  void openModemLine() {
    shared_.PhoneNumber = "0561";
    shared_.LinkMode = LinkMode::Modem;
    shared_.ModemPhase = ModemPhase::Text;
    int n = 0;
    std::string why;
    ASSERT_TRUE(link_.openPort(1, n, why)) << why;
  }

  testing::OtherUsersTempDir temp_{"tarn-dialog"};  // a case opens the database as nobody
  fs::path folder_;
  Shared shared_;
  std::unique_ptr<SettingsStore> settings_;
  FakeMessages messages_;
  ScriptedLink link_{shared_};
};

TEST_F(RegistryDialogTest, OpensWithTheControlsAndTextsOfTheRegistry) {
  auto dlg = open();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("  N\u00B0 Tarn Control"));
  const std::pair<const char*, QString> buttons[] = {
      {"cmdWrite", QStringLiteral("write &n. Tarn Control")},
      {"cmdElimina", QStringLiteral("&Supprimer")},
      {"cmdAggiungi", QStringLiteral("&Cr\u00E8er")},
      {"cmdApplica", QStringLiteral("A&ppliquer")},
      {"cmdAnnulla", QStringLiteral("&Annuler")},
      {"cmdConnetti", QStringLiteral("C&onnecter")},
  };
  for (const auto& [name, text] : buttons) EXPECT_EQ(child<QPushButton>(dlg.get(), name)->text(), text);
  EXPECT_EQ(child<QRadioButton>(dlg.get(), "optConnessione2")->text(), QStringLiteral("&RS232 (slot Modem)"));
  EXPECT_EQ(child<QCheckBox>(dlg.get(), "chkVersione")->text(), QStringLiteral("r  > 2.0.0"));
  EXPECT_TRUE(child<QPushButton>(dlg.get(), "cmdWrite")->isHidden());  // level 0

  auto* ports = child<QComboBox>(dlg.get(), "cmbPortCom");
  ASSERT_EQ(ports->count(), 2);
  EXPECT_EQ(ports->itemText(0), QStringLiteral("COM 1"));
  EXPECT_EQ(ports->itemText(1), QStringLiteral("COM 3  non disponible"));
  EXPECT_EQ(ports->currentText(), QString());
  EXPECT_FALSE(ports->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(dlg.get(), "txtNumTel")->isEnabled());
  for (const char* o : {"optConnessione0", "optConnessione1", "optConnessione2"}) {
    EXPECT_FALSE(child<QRadioButton>(dlg.get(), o)->isChecked());
  }
  EXPECT_TRUE(fs::exists(dbFile()));  // created on first use
  EXPECT_TRUE(texts().isEmpty());

  // The enabling rule of the connection types.
  child<QRadioButton>(dlg.get(), "optConnessione1")->click();
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_TRUE(child<QLineEdit>(dlg.get(), "txtNumTel")->isEnabled());
  child<QRadioButton>(dlg.get(), "optConnessione2")->click();
  EXPECT_TRUE(ports->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(dlg.get(), "txtNumTel")->isEnabled());

  shared_.SuperUserLevel = kFactoryLevel;
  auto factory = open();
  EXPECT_FALSE(child<QPushButton>(factory.get(), "cmdWrite")->isHidden());
}

// Tab walks the dialog in its reading order, every control once and the
// connection type as one stop (the factory level shows "write &n. Tarn
// Control", a modem line enables the port and the telephone number).
TEST_F(RegistryDialogTest, TabFollowsTheReadingOrder) {
  shared_.SuperUserLevel = kFactoryLevel;
  auto dlg = open();
  child<QRadioButton>(dlg.get(), "optConnessione1")->click();
  dlg->show();
  dlg->activateWindow();
  ASSERT_TRUE(testing::WaitForActive(dlg.get()));
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setFocus();
  // The control that holds the focus (an editable combo's field stands for the combo).
  auto focused = [] {
    QWidget* w = QApplication::focusWidget();
    if (w != nullptr && qobject_cast<QComboBox*>(w->parentWidget()) != nullptr) w = w->parentWidget();
    if (w == nullptr) return QString();
    // One stop for the option buttons, on whichever of them.
    return w->objectName().startsWith(QStringLiteral("optConnessione")) ? QStringLiteral("optConnessione")
                                                                         : w->objectName();
  };
  const QStringList reading = {"cmbNTarnControl", "chkVersione", "cmdElimina", "cmdAggiungi", "cmdApplica",
                               "optConnessione", "cmbPortCom", "txtNumTel", "cmdWrite", "cmdAnnulla",
                               "cmdConnetti", "cmbNTarnControl"};
  QStringList walked = {focused()};
  for (int i = 1; i < reading.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << focused();
  }
  EXPECT_EQ(walked.join(' ').toStdString(), reading.join(' ').toStdString());
}

// At the factory level, disconnected, the dialog opens with a visible focus
// in the number's field: a Space typed at once writes nothing to a board, and
// the digits typed go into the number.
TEST_F(RegistryDialogTest, OpensWithTheFocusShownInTheNumberNeverOnAWrite) {
  shared_.SuperUserLevel = kFactoryLevel;
  addRow(1234, false, "COM 1");
  settings_->set("LastMatricola", "1234");
  auto dlg = open();
  dlg->show();
  dlg->activateWindow();
  ASSERT_TRUE(testing::WaitForActive(dlg.get()));
  auto* number = child<QComboBox>(dlg.get(), "cmbNTarnControl");
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == number || focus == number->lineEdit()) << focus->objectName().toStdString();
  EXPECT_FALSE(IsActingControl(focus));
  QWidget* ring = FocusRingOf(dlg.get());
  ASSERT_NE(ring, nullptr) << "the focus shows";
  EXPECT_TRUE(ring->geometry().contains(number->geometry())) << "the ring goes round the number";

  QTest::keyClick(focus, Qt::Key_Space);
  QTest::qWait(50);
  EXPECT_EQ(shared_.AddressRequest, kIdle);
  EXPECT_TRUE(link_.calls.empty());
  EXPECT_TRUE(messages_.boxes.empty());
  number->lineEdit()->clear();
  QTest::keyClicks(QApplication::focusWidget(), "4321");
  EXPECT_EQ(number->currentText(), QStringLiteral("4321"));
}

TEST_F(RegistryDialogTest, CreateReloadAndSelectTheLastNumberUsed) {
  {
    auto dlg = open();
    child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("4321"));
    child<QRadioButton>(dlg.get(), "optConnessione1")->click();
    child<QComboBox>(dlg.get(), "cmbPortCom")->setCurrentIndex(1);
    child<QLineEdit>(dlg.get(), "txtNumTel")->setText(QStringLiteral(" 0561 "));
    child<QCheckBox>(dlg.get(), "chkVersione")->setChecked(true);
    child<QPushButton>(dlg.get(), "cmdAggiungi")->click();
    EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
    auto* numbers = child<QComboBox>(dlg.get(), "cmbNTarnControl");
    EXPECT_EQ(numbers->count(), 1);
    EXPECT_EQ(numbers->currentText(), QStringLiteral("4321"));
    child<QPushButton>(dlg.get(), "cmdAggiungi")->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Numero de Tarn Control déjà existant")});
  }
  settings_->set("LastMatricola", "4321");
  auto dlg = open();
  EXPECT_EQ(child<QComboBox>(dlg.get(), "cmbNTarnControl")->currentText(), QStringLiteral("4321"));
  EXPECT_TRUE(child<QRadioButton>(dlg.get(), "optConnessione1")->isChecked());
  EXPECT_EQ(child<QComboBox>(dlg.get(), "cmbPortCom")->currentText(), QStringLiteral("COM 3  non disponible"));
  EXPECT_EQ(child<QLineEdit>(dlg.get(), "txtNumTel")->text(), QStringLiteral("0561"));
  EXPECT_TRUE(child<QCheckBox>(dlg.get(), "chkVersione")->isChecked());
  EXPECT_TRUE(child<QLineEdit>(dlg.get(), "txtNumTel")->isEnabled());

  // Picking a number from the list loads its row; deleting it empties the field.
  child<QPushButton>(dlg.get(), "cmdElimina")->click();
  EXPECT_EQ(child<QComboBox>(dlg.get(), "cmbNTarnControl")->count(), 0);
  EXPECT_EQ(child<QComboBox>(dlg.get(), "cmbNTarnControl")->currentText(), QString());
}

TEST_F(RegistryDialogTest, DirectConnectionSavesTheRowAndStoresTheNumberAsTyped) {
  addRow(1234, false, "COM 1");
  auto dlg = open();
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("01234"));
  child<QRadioButton>(dlg.get(), "optConnessione2")->click();
  child<QComboBox>(dlg.get(), "cmbPortCom")->setCurrentIndex(0);
  child<QCheckBox>(dlg.get(), "chkVersione")->setChecked(true);
  dlg->cmdConnetti_Click();
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "handshake", "polling"}));
  EXPECT_EQ(shared_.CommState, 2);
  EXPECT_EQ(shared_.LinkMode, LinkMode::Direct);
  EXPECT_EQ(shared_.ControllerAddress, 1234);
  EXPECT_EQ(shared_.ControllerVersion, 2);
  EXPECT_TRUE(shared_.DialogResult);
  EXPECT_EQ(settings_->get("LastMatricola"), "01234");
  ControllerDatabase db;
  ASSERT_TRUE(db.open(dbFile()));
  std::optional<ControllerRow> row;
  ASSERT_TRUE(db.find(1234, row));
  EXPECT_EQ(row->VERSIONE, 2);
}

TEST_F(RegistryDialogTest, FailedConnectionsLeaveTheDialogOpenAndThePortClosed) {
  addRow(2222, false, "COM 1");
  struct Case {
    const char* what;
    const char* number;
    bool openable, acknowledge;
    QStringList messages;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"not in the table", "2223", true, true,
       {QStringLiteral("Numero de Tarn Control non existant")}, {}},
      {"port cannot be opened", "2222", false, true,
       {QStringLiteral("Error Number: 8002; Description: Le port s\u00E9rie /dev/ttyS1 n'existe pas")}, {"open 1"}},
      {"no acknowledgement", "2222", true, false, {QStringLiteral("Echec Connexion")},
       {"open 1", "handshake", "close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link_.calls.clear();
    link_.openable = c.openable;
    link_.acknowledge = c.acknowledge;
    auto dlg = open();
    child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QString::fromLatin1(c.number));
    child<QRadioButton>(dlg.get(), "optConnessione0")->click();
    child<QComboBox>(dlg.get(), "cmbPortCom")->setCurrentIndex(0);
    dlg->cmdConnetti_Click();
    EXPECT_EQ(texts(), c.messages);
    EXPECT_EQ(link_.calls, c.calls);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    EXPECT_FALSE(link_.isPortOpen());
    EXPECT_EQ(shared_.CommState, kStateIdle);
    EXPECT_EQ(settings_->get("LastMatricola"), "");
  }
}

TEST_F(RegistryDialogTest, SecondConnectAfterAFailureStartsOverAndTypedNumbersStayAsTyped) {
  addRow(2224, false, "COM 1");
  auto dlg = open();
  auto* numbers = child<QComboBox>(dlg.get(), "cmbNTarnControl");
  numbers->lineEdit()->setFocus();
  QTest::keyClicks(numbers->lineEdit(), QStringLiteral("22"));
  EXPECT_EQ(numbers->currentText(), QStringLiteral("22"));  // never completed to 2224
  numbers->setEditText(QStringLiteral("2224"));
  dlg->cmbNTarnControl_Click();
  auto* ports = child<QComboBox>(dlg.get(), "cmbPortCom");
  QTest::keyClicks(ports->lineEdit(), QStringLiteral("COM 9"));
  EXPECT_EQ(ports->currentText(), QStringLiteral("COM 1"));  // typed keys are discarded

  link_.acknowledge = false;
  dlg->cmdConnetti_Click();
  EXPECT_EQ(texts(), QStringList{QStringLiteral("Echec Connexion")});
  link_.acknowledge = true;
  dlg->cmdConnetti_Click();
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "handshake", "close", "open 1",
                                                   "handshake", "polling"}));
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

TEST_F(RegistryDialogTest, ClosingTheDialogDuringTheHandshakeEndsTheWaitFirst) {
  addRow(2225, false, "COM 1");
  link_.handshakeMs = 60000;  // a board that never answers
  auto dlg = open();
  dlg->show();
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("2225"));
  dlg->cmbNTarnControl_Click();
  QTimer::singleShot(50, dlg.get(), [&] {
    EXPECT_FALSE(child<QPushButton>(dlg.get(), "cmdConnetti")->isEnabled());  // nothing re-enters
    dlg->close();
  });
  QElapsedTimer t;
  t.start();
  dlg->cmdConnetti_Click();
  // The close ended the wait, not the board (60 s) nor the wait's deadline:
  // a margin no loaded machine reaches.
  EXPECT_LT(t.elapsed(), 30000);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "handshake", "stop", "close"}));
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_NE(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(shared_.CommState, kStateIdle);
  EXPECT_TRUE(texts().isEmpty());
}

TEST_F(RegistryDialogTest, ModemConnectionChecksTheNumberAndReportsAFailedDialogue) {
  addRow(3333, true, "COM 1", "0561");
  auto dlg = open();
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("3333"));
  dlg->cmbNTarnControl_Click();
  ASSERT_TRUE(child<QRadioButton>(dlg.get(), "optConnessione1")->isChecked());
  auto* phone = child<QLineEdit>(dlg.get(), "txtNumTel");

  // A command after the number, and a number no modem takes in one dial line.
  for (const QString& refused : {QStringLiteral("0561\rATH"), QString(5000, u'7')}) {
    messages_.boxes.clear();
    phone->setText(refused);
    dlg->cmdConnetti_Click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Numero de téléphone non valide")});
    EXPECT_TRUE(link_.calls.empty());
  }

  messages_.boxes.clear();
  phone->setText(QStringLiteral("0561"));
  int shown = 0;
  dlg->setModemDialog([&] {
    ++shown;
    EXPECT_TRUE(link_.isPortOpen());
    EXPECT_EQ(shared_.LinkMode, LinkMode::Modem);
    EXPECT_EQ(shared_.ModemPhase, ModemPhase::Text);
    EXPECT_EQ(shared_.PhoneNumber, "0561");
    shared_.DialogResult = false;
  });
  dlg->cmdConnetti_Click();
  EXPECT_EQ(shown, 1);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].text, QStringLiteral("Echec Connexion modem"));
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Critical);
  EXPECT_FALSE(link_.isPortOpen());
  EXPECT_NE(dlg->result(), QDialog::Accepted);
}

TEST_F(RegistryDialogTest, ModemDialogueThroughTheWaitDialog) {
  addRow(3334, true, "COM 1", "0561");
  link_.answerModem({{"AT\r", "OK"}, {"ATX0\r", "OK"}, {"ATDT0561\r", "CONNECT 9600"}});
  auto dlg = open();
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("3334"));
  dlg->cmbNTarnControl_Click();
  QString pane;
  dlg->setModemDialog([&] {
    frmWaitModemConnection wait(shared_, link_, messages_, dlg.get());
    EXPECT_EQ(wait.windowTitle(), QStringLiteral("  Wait Modem Connection ..."));
    wait.exec();
    pane = wait.paneText();
  });
  dlg->cmdConnetti_Click();
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "write AT\r", "write ATX0\r",
                                                   "write ATDT0561\r", "handshake", "polling"}));
  EXPECT_EQ(shared_.ModemPhase, ModemPhase::Frames);
  // The echo of each command (ended by its CR), then the answer lines.
  EXPECT_EQ(pane, QStringLiteral("AT\n\nOK\nATX0\n\nOK\nATDT0561\n\nCONNECT 9600\n"));
}

// A modem (or what poses as one) that floods the line without line ends while
// the dialogue waits: the pane keeps a bounded tail, the flood's last
// characters shown, and the window still answers "&Annulla". The dialogue's
// time passes only as the test says (one pane tick of 10 ms a piece, 0.32 s
// in all, below the 2 s wait for "OK"), so a slow machine sends the whole
// flood too.
TEST_F(RegistryDialogTest, AModemFloodWithoutLineEndsKeepsThePaneBounded) {
  openModemLine();
  if (HasFatalFailure()) return;
  ManualPace pace;
  frmWaitModemConnection wait(shared_, link_, messages_, nullptr, &pace);
  const std::size_t total = std::size_t{1} << 20;
  const std::size_t piece = 32 * 1024;
  std::size_t sent = 0;
  QTimer feeder;
  feeder.setInterval(0);
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    if (sent >= total) {
      feeder.stop();
      wait.findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->click();
      return;
    }
    std::string bytes(piece, 'x');
    bytes.back() = static_cast<char>('a' + (sent / piece) % 26);
    shared_.ModemLog += bytes;
    sent += piece;
    pace.advance(0.01);  // the pane's tick: what came is flushed into it
  });
  QTimer::singleShot(0, &wait, [&] { feeder.start(); });
  wait.exec();
  EXPECT_EQ(sent, total);
  EXPECT_EQ(wait.dialer().result(), ModemDialer::Result::Cancelled) << "the wait ended before the flood did";
  auto* pane = wait.findChild<BoundedTextPane*>(QStringLiteral("Text1"));
  ASSERT_NE(pane, nullptr);
  EXPECT_LE(pane->document()->blockCount(), BoundedTextPane::kMaxLines);
  EXPECT_LE(pane->document()->characterCount(), BoundedTextPane::kMaxLines * (BoundedTextPane::kMaxLineChars + 1));
  EXPECT_TRUE(wait.paneText().endsWith(QStringLiteral("xxxx") + QChar(static_cast<char16_t>(u'a' + (total / piece - 1) % 26))));
  EXPECT_FALSE(shared_.DialogResult);
}

// The wait for "OK" runs on the dialogue's clock, not the machine's: a modem
// that never answers ends the dialogue once 2 s have passed on it, and not a
// tick before, however slow the machine is to hand the dialogue its turns.
TEST_F(RegistryDialogTest, TheWaitForTheModemsOkEndsAfterTwoSecondsOnTheDialoguesClock) {
  openModemLine();
  if (HasFatalFailure()) return;
  link_.calls.clear();
  ManualPace pace;
  frmWaitModemConnection wait(shared_, link_, messages_, nullptr, &pace);
  EXPECT_TRUE(pace.isActive());
  EXPECT_EQ(pace.intervalMs(), 10);  // the pane's tick
  double endedAt = -1;
  QTimer::singleShot(0, &wait, [&] {
    pace.advance(0);  // the first tick once shown begins the dialogue at 0 s
    // Binary fractions, so that the sum is exact.
    for (const double at : {0.5, 1.0, 1.5, 1.875, 2.0}) {
      pace.advance(at - pace.seconds());
      if (!wait.isVisible()) {
        endedAt = pace.seconds();
        return;
      }
    }
    wait.cmdAnnulla_Click();  // never ended by the clock
  });
  wait.exec();
  EXPECT_EQ(endedAt, 2.0);
  EXPECT_EQ(wait.dialer().result(), ModemDialer::Result::ModemFailed);
  EXPECT_EQ(link_.calls, std::vector<std::string>{"write AT\r"});
  EXPECT_FALSE(pace.isActive()) << "the dialogue's tick goes on after its end";
  EXPECT_FALSE(shared_.DialogResult);
}

TEST_F(RegistryDialogTest, AnnullaDuringTheModemHandshakeStopsTheLinkBeforeClosingThePort) {
  Shared& s = shared_;
  s.PhoneNumber = "0561";
  s.LinkMode = LinkMode::Modem;
  s.ModemPhase = ModemPhase::Text;
  link_.handshakeMs = 60000;  // the controller never answers
  link_.answerModem({{"AT\r", "OK"}, {"ATX0\r", "OK"}, {"ATDT0561\r", "CONNECT"}});
  int n = 0;
  std::string why;
  ASSERT_TRUE(link_.openPort(1, n, why));
  frmWaitModemConnection wait(s, link_, messages_);
  QTimer::singleShot(0, &wait, [&] {
    EXPECT_TRUE(WaitUntil([&] { return wait.dialer().step() == ModemDialer::Step::Handshake; },
                          testing::ScaledMs(std::chrono::seconds(5))))
        << "the dialer never reached the handshake";
    wait.findChild<QPushButton*>(QStringLiteral("cmdAnnulla"))->click();
  });
  wait.exec();
  EXPECT_FALSE(s.DialogResult);
  EXPECT_EQ(wait.dialer().result(), ModemDialer::Result::Cancelled);
  ASSERT_GE(link_.calls.size(), 2u);
  EXPECT_EQ(link_.calls[link_.calls.size() - 2], "stop");
  EXPECT_EQ(link_.calls.back(), "close");
  EXPECT_EQ(s.CommState, kStateIdle);
  EXPECT_TRUE(texts().isEmpty());
}

TEST_F(RegistryDialogTest, AnnullaBeforeTheDialogueBeganSendsNothing) {
  shared_.PhoneNumber = "0561";
  int n = 0;
  std::string why;
  ASSERT_TRUE(link_.openPort(1, n, why));
  link_.calls.clear();
  frmWaitModemConnection wait(shared_, link_, messages_);
  QTimer::singleShot(0, &wait, [&] { wait.cmdAnnulla_Click(); });
  wait.exec();
  EXPECT_EQ(link_.calls, std::vector<std::string>{"close"});
  EXPECT_FALSE(shared_.DialogResult);
  EXPECT_EQ(wait.dialer().result(), ModemDialer::Result::Cancelled);
}

TEST_F(RegistryDialogTest, WriteNumberChecksTheRangeAndShowsTheOutcome) {
  shared_.SuperUserLevel = kFactoryLevel;
  struct Case {
    const char* number;
    Outcome outcome;
    QString message;
    std::int16_t written;
  };
  const Case cases[] = {
      {"999", Outcome::Ok, QStringLiteral("Numero de Tarn Control non valide"), 0},
      {"40000", Outcome::Ok, QStringLiteral("Numero de Tarn Control non valide"), 0},
      {"5678", Outcome::Ok, QStringLiteral("Numero de Tarn Control écrit"), 5678},
      {"5679", Outcome::Failed, QStringLiteral("Echec écriture Numero de Tarn Control"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    link_.calls.clear();
    link_.writtenAddress = 0;
    link_.addressOutcome = c.outcome;
    auto dlg = open();
    child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QString::fromLatin1(c.number));
    child<QRadioButton>(dlg.get(), "optConnessione0")->click();
    child<QComboBox>(dlg.get(), "cmbPortCom")->setCurrentIndex(0);
    dlg->cmdWrite_Click();
    EXPECT_EQ(texts(), QStringList{c.message});
    if (c.written) {
      EXPECT_EQ(link_.writtenAddress, c.written);
    }
    if (c.message.startsWith(QStringLiteral("Numero de Tarn Control non"))) {
      EXPECT_TRUE(link_.calls.empty());
    } else {
      EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "polling", "stop", "close"}));
      EXPECT_EQ(shared_.LinkMode, LinkMode::Direct);
    }
    EXPECT_EQ(shared_.CommState, kStateIdle);
  }
}

TEST_F(RegistryDialogTest, CorruptDatabaseIsReportedAndTheDialogStillOpens) {
  {
    std::ofstream out(dbFile(), std::ios::binary);
    out << "not a database at all, but the only copy of something";
  }
  auto dlg = open();
  // one box, the information box of the system's error numbers
  const QStringList expected{QStringLiteral("Error Number: 26; Description: le fichier n'est pas une base de donn\u00E9es: ") +
                             QString::fromStdString(dbFile().string())};
  EXPECT_EQ(texts(), expected);
  ASSERT_EQ(messages_.boxes.size(), 1u);
  EXPECT_EQ(messages_.boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(child<QComboBox>(dlg.get(), "cmbNTarnControl")->count(), 0);
  std::string kept = ::tarn::testing::FileBytes(dbFile());
  EXPECT_EQ(kept, "not a database at all, but the only copy of something");
}

// A damaged database at start-up with --connect: its one box, and no second
// one about a number that was never read.
TEST_F(RegistryDialogTest, ADamagedDatabaseAtStartUpGivesOneBox) {
  std::string noise(4096, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : noise) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  std::ofstream(dbFile(), std::ios::binary) << noise;
  settings_->set("LastMatricola", "1234");
  auto dlg = open();
  EXPECT_FALSE(dlg->connectAtStart());
  ASSERT_EQ(texts().size(), 1) << texts().join('|').toStdString();
  EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Error Number: 26; Description: le fichier n'est pas une base de donn\u00E9es"))) << texts()[0].toStdString();
  EXPECT_TRUE(link_.calls.empty());
}

// A database the user may read but not write (a read-only mount, an
// immutable or 0444 file): what is stored is enough to connect; the row that
// cannot be saved is said once and the connection goes on.
TEST_F(RegistryDialogTest, AReadOnlyDatabaseStillConnects) {
  addRow(1234, false, "COM 1");
  fs::permissions(dbFile(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::unique_ptr<frmNTarnControl> dlg;
  {
    AsUnprivilegedUser nobody;  // root writes any file: the database is opened as another user
    ASSERT_TRUE(nobody.ok()) << nobody.error();
    dlg = open();
  }
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  child<QComboBox>(dlg.get(), "cmbNTarnControl")->setEditText(QStringLiteral("1234"));
  dlg->cmbNTarnControl_Click();
  child<QComboBox>(dlg.get(), "cmbPortCom")->setCurrentIndex(0);
  child<QCheckBox>(dlg.get(), "chkVersione")->setChecked(true);
  dlg->cmdConnetti_Click();
  ASSERT_EQ(texts().size(), 1) << texts().join('|').toStdString();
  EXPECT_TRUE(texts()[0].startsWith(QStringLiteral("Error Number: 8; Description: "))) << texts()[0].toStdString();
  EXPECT_EQ(dlg->result(), QDialog::Accepted);
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"open 1", "handshake", "polling"}));
  EXPECT_EQ(shared_.ControllerAddress, 1234);
  EXPECT_EQ(shared_.ControllerVersion, 2);
  // A number that has no row is still refused, with its own box only.
  messages_.boxes.clear();
  link_.calls.clear();
  auto again = [&] {
    AsUnprivilegedUser nobody;
    return open();
  }();
  child<QComboBox>(again.get(), "cmbNTarnControl")->setEditText(QStringLiteral("4321"));
  child<QRadioButton>(again.get(), "optConnessione0")->click();
  again->cmdConnetti_Click();
  EXPECT_EQ(texts(), QStringList{QStringLiteral("Numero de Tarn Control non existant")});
  EXPECT_TRUE(link_.calls.empty());
}

// A stored number typed by hand, then another port chosen on screen: the
// click on "A&ppliquer" (the focus leaving the number) saves what is on
// screen; only a choice in the list loads the stored row.
TEST_F(RegistryDialogTest, ATypedNumberDoesNotReloadItsRowOnTheWayToAButton) {
  addRow(1234, false, "COM 3  non disponible");
  addRow(5678, true, "COM 1", "0561");
  auto dlg = open();
  dlg->show();
  dlg->activateWindow();
  ASSERT_TRUE(testing::WaitForActive(dlg.get()));
  auto* numbers = child<QComboBox>(dlg.get(), "cmbNTarnControl");
  numbers->setFocus();
  numbers->lineEdit()->clear();
  QTest::keyClicks(numbers->lineEdit(), "1234");
  child<QRadioButton>(dlg.get(), "optConnessione0")->click();
  auto* ports = child<QComboBox>(dlg.get(), "cmbPortCom");
  ports->setCurrentIndex(ports->findText(QStringLiteral("COM 1")));
  numbers->setFocus();
  ASSERT_TRUE(numbers->lineEdit()->hasFocus());
  QTest::mouseClick(child<QPushButton>(dlg.get(), "cmdApplica"), Qt::LeftButton);
  EXPECT_TRUE(texts().isEmpty()) << texts().join('|').toStdString();
  ControllerDatabase db;
  ASSERT_TRUE(db.open(dbFile()));
  std::optional<ControllerRow> row;
  ASSERT_TRUE(db.find(1234, row));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->COM, "COM 1");

  // Enter in the field is no choice either; a choice in the list is.
  numbers->setFocus();
  numbers->lineEdit()->clear();
  QTest::keyClicks(numbers->lineEdit(), "5678");
  QTest::keyClick(numbers->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(child<QLineEdit>(dlg.get(), "txtNumTel")->text(), QString());
  numbers->showPopup();
  QAbstractItemView* list = numbers->view();
  const QModelIndex item = numbers->model()->index(numbers->findText(QStringLiteral("5678")), 0);
  list->setCurrentIndex(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
  EXPECT_TRUE(testing::WaitFor([&] { return child<QLineEdit>(dlg.get(), "txtNumTel")->text() == "0561"; },
                               std::chrono::seconds(5)));
  EXPECT_TRUE(child<QRadioButton>(dlg.get(), "optConnessione1")->isChecked());
}

}  // namespace
}  // namespace tarn

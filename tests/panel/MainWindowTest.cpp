// The main window offscreen: start-up settings, captions, menu states, the
// front panel fed from a display reply, keys and commands, access levels.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QCheckBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <cstring>
#include <memory>

#include "link/Frame.h"
#include "link/Shared.h"
#include "panel/FrontPanelModel.h"
#include "panel/KeyPicture.h"
#include "panel/Passwords.h"
#include "panel/frmPannello.h"
#include "panel/frmPassWord.h"
#include "panel/frmSplash.h"
#include "panel/frmSuperUserChange.h"
#include "platform/Lamp.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

class MainWindow : public ::testing::Test {
 protected:
  // Every later step puts the settings file in this folder, so a folder that could not be made
  // stops the test here rather than in some later file write.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // preset and start open this same path, so the values preset writes are the ones the window
  // reads when it starts.
  std::filesystem::path settingsFile() const { return std::filesystem::path(dir.path().toStdString()) / "t.ini"; }

  // Settings written before the window starts.
  void preset(std::initializer_list<std::pair<const char*, const char*>> values) {
    // A store of its own on the same file, dropped when preset returns; start opens a new one, so
    // these values reach the window only through what set writes to the file.
    SettingsStore s(settingsFile());
    for (const auto& [k, v] : values) s.set(k, v);
  }

  // The link polls a line that takes every frame and never answers, so that
  // asks wait until a test serves them.
  struct QuietLine : LinkPort {
    // Reports every write as sent and never produces a reply, so any ask stays pending until a
    // test serves it with serveLater or by hand.
    bool write(std::string_view) override { return true; }
  } quietLine;
  // With a port set and CommState 2 the link counts as polling, so an ask waits; without them an
  // ask fails at once, as AnAskOnAStoppedLinkFailsAtOnce shows.
  void polling() {
    window->setFramePort(&quietLine);
    shared.CommState = 2;
  }

  frmPannello& start() {
    settings = std::make_unique<SettingsStore>(settingsFile());
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    window->setQuitAction([this] { ++quits; });
    return *window;
  }

  // Looks an action up by object name; a missing name fails the test through EXPECT_NE and counts
  // as disabled, so a misspelt name cannot pass as a disabled item.
  bool enabled(const char* name) const {
    QAction* a = window->menuItem(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a != nullptr && a->isEnabled();
  }

  // Writes a display reply into shared.Display the way the link would, then has the window show
  // it. Each line is padded with blanks to 16 bytes: "MENU 2" is 6 bytes, so 10 blanks follow;
  // anything past 16 bytes is cut off.
  void feedDisplay(const char* line1, const char* line2, std::uint8_t leds, std::uint8_t cycle) {
    for (std::size_t i = 0; i < 16; ++i) {
      // strlen counts bytes, so a byte such as 0xDF takes one of the 16 places even though the box
      // later shows it as a two-byte UTF-8 pair.
      shared.Display.Line1[i] = static_cast<std::uint8_t>(i < std::strlen(line1) ? line1[i] : ' ');
      shared.Display.Line2[i] = static_cast<std::uint8_t>(i < std::strlen(line2) ? line2[i] : ' ');
    }
    // leds and cycle are stored unchanged; the tests then read the lamps and the cycle label that
    // the window derives from them.
    shared.Display.PanelLeds = leds;
    shared.Display.CycleState = cycle;
    window->showDisplay();
  }

  // Finds a named child of the window with type T; as with enabled, a missing one fails the test
  // and the caller gets nullptr.
  template <class T>
  T* child(const char* name) const {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  QTemporaryDir dir;
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  std::unique_ptr<SettingsStore> settings;
  // Declared last so it is destroyed first: the window was built over shared, settings, messages
  // and dialogs, and polling hands it &quietLine, and all of these must still exist while it is
  // torn down.
  std::unique_ptr<frmPannello> window;
  // Raised by the quit action start installs; QuitAndCloseEndTheProgram expects one count per way
  // out.
  int quits = 0;
};

TEST_F(MainWindow, FirstStartWritesTheDefaultsAndSetsTheLinkIdle) {
  start();
  // Keys the first start must write, each with a non-empty value.
  const char* created[] = {"NomS1", "NomS2", "NomS3", "NomS4", "NomS5", "MinS1", "MaxS1", "MinSP",
                           "MaxSP", "MinS3", "MaxS3", "MinS4", "MaxS4", "MinS5", "MaxS5", "AllS2",
                           "AllS3", "AllS4", "AllS5", "Anno", "Mese", "LogFolder", "LogFolderInput",
                           "FolderGraph"};
  for (const char* key : created) EXPECT_FALSE(settings->get(key).empty()) << key;
  // Keys the first start leaves absent; the window still gets working values for them, as the
  // checks on shared below show.
  for (const char* key : {"SupUseLev", "Sinottico", "NumeroPorta", "NumSinottico", "AllS1", "AllSP",
                          "LastMatricola", "DirSaveLog", "NameHotel"}) {
    EXPECT_FALSE(settings->contains(key)) << key;
  }
  EXPECT_EQ(settings->get("NomS2"), "SP");
  // Anno and Mese come from today's date on a first start, so they are compared with
  // QDate::currentDate rather than fixed numbers.
  EXPECT_EQ(settings->get("Anno"), std::to_string(QDate::currentDate().year()));
  EXPECT_EQ(settings->get("Mese"), std::to_string(QDate::currentDate().month()));
  EXPECT_EQ(shared.ControllerVersion, 2);
  EXPECT_EQ(shared.ControllerAddress, 11111);
  EXPECT_EQ(shared.UseLRC, 1);
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_EQ(shared.SuperUserLevel, 0);
  EXPECT_EQ(shared.ComPortNumber, 0);
  EXPECT_EQ(shared.SynopticNumber, 1);
  EXPECT_TRUE(shared.SynopticPicture.empty());
  // The password keys are not created: their factory defaults apply.
  for (const char* key : {"PwdAutor2", "PwdAutor3", "PwdSupUse"}) EXPECT_FALSE(settings->contains(key)) << key;
}

TEST_F(MainWindow, StartKeepsStoredTextsAndFallsBackOnBadNumbers) {
  // Each preset probes one rule: MinS1 and SupUseLev hold text that is no number, NomS3 is empty,
  // NumeroPorta is out of range and PwdAutor3 is deliberately empty.
  preset({{"MinS1", "abc"}, {"NomS3", ""}, {"Anno", "2011"}, {"SupUseLev", "abc"}, {"NumeroPorta", "300"},
          {"NumSinottico", "4"}, {"Sinottico", "/pics/cas1.jpg"}, {"PwdAutor3", ""}});
  start();
  EXPECT_EQ(settings->get("MinS1"), "abc");
  // An empty stored name is replaced by its default, while the non-numeric MinS1 text is kept as
  // written: only empty texts fall back.
  EXPECT_EQ(settings->get("NomS3"), "S3");
  EXPECT_EQ(settings->get("Anno"), "2011");
  EXPECT_EQ(shared.SuperUserLevel, 0);   // "abc": its default
  // A port number of 300 does not fit a byte, so ComPortNumber takes its default 0 rather than any
  // part of 300.
  EXPECT_EQ(shared.ComPortNumber, 0);    // 300 is no byte: its default
  EXPECT_EQ(shared.SynopticNumber, 4);
  EXPECT_EQ(shared.SynopticPicture, "/pics/cas1.jpg");
  EXPECT_EQ(settings->get("PwdAutor3"), "");  // an emptied password stays empty: nobody gets in
  // The unreadable level is not rewritten in the file; only the level in memory falls back to 0.
  EXPECT_EQ(settings->get("SupUseLev"), "abc");
}

TEST_F(MainWindow, CaptionsDisconnectedAndConnected) {
  start();
  EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5");
  shared.ControllerAddress = 123;
  window->SetConnectionOK();
  // Once connected the caption adds the controller address, zero-padded to four digits: 123
  // appears as 0123.
  EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5    TarnControl N\xC2\xB0 0123");
  window->SetNoConnection();
  EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5");
}

TEST_F(MainWindow, MenuStatesFollowTheConnectionAndTheSuperUserLevel) {
  start();
  // At start: disconnected.
  for (const char* name : {"mnuAutor", "mnuEvenement", "mnuLog", "mnuSupervision", "mnuUtils", "mnuEdition",
                           "mnuCreation"}) {
    EXPECT_FALSE(enabled(name)) << name;
  }
  // Items that work without a link: connect, stop, the local viewers, parameters, quit, about and
  // the data flash entry.
  for (const char* name : {"mnuNTarn", "mnuStop", "mnuViewEvenement", "mnuViewLog2", "mnuParameter",
                           "mnuUscita", "mnuAbout", "mnuDataFlash"}) {
    EXPECT_TRUE(enabled(name)) << name;
  }
  // mnuViewLog, mnuPstoPDF and mnuAbout2 exist as actions but are hidden; mnuExit2 is shown, and
  // mnuSortie, the outputs toggle, starts unchecked.
  EXPECT_FALSE(window->menuItem("mnuViewLog")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuViewLog")->isEnabled());
  EXPECT_FALSE(window->menuItem("mnuPstoPDF")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuAbout2")->isVisible());
  EXPECT_TRUE(window->menuItem("mnuExit2")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuSortie")->isChecked());

  struct Row {
    std::uint8_t level;
    bool utils, dataFlash;
  };
  // Level 0 leaves Utils and Data Flash as they were (disabled, enabled).
  for (const Row r : {Row{0, false, true}, Row{5, true, false}, Row{kFactoryLevel, true, true}}) {
    SCOPED_TRACE(int(r.level));
    window->SetNoConnection();
    shared.SuperUserLevel = r.level;
    window->SetConnectionOK();
    for (const char* name : {"mnuAutor", "mnuEvenement", "mnuLog", "mnuSupervision", "mnuEdition", "mnuCreation"}) {
      EXPECT_TRUE(enabled(name)) << name;
    }
    // While connected, the connect item itself is disabled.
    EXPECT_FALSE(enabled("mnuNTarn"));
    EXPECT_EQ(enabled("mnuUtils"), r.utils);
    EXPECT_EQ(enabled("mnuDataFlash"), r.dataFlash);
  }
  // After the loop the level is kFactoryLevel, so Data Flash was left enabled; disconnecting
  // disables Utils but does not touch Data Flash.
  window->SetNoConnection();
  EXPECT_FALSE(enabled("mnuUtils"));
  EXPECT_TRUE(enabled("mnuDataFlash"));  // SetNoConnection leaves it
  EXPECT_TRUE(enabled("mnuNTarn"));
}

TEST_F(MainWindow, DisplayReplyFillsTheLinesLampsAndCycleLabel) {
  start();
  shared.Connected = 1;
  window->SetConnectionOK();
  // Family 1 is not 8, so the cycle value alone decides the four choc and relance items checked
  // below.
  shared.Info.InstallationFamily = 1;
  // The second line is 15 bytes, so one blank is added; its 0xDF byte reaches the box as the UTF-8
  // pair C2 B0.
  feedDisplay("TARN CONTROL 2.1", "SP  55\xDF" "C  S1 40", 0x81, 1);
  EXPECT_EQ(child<QPlainTextEdit>("Text1")->toPlainText().toStdString(),
            "TARN CONTROL 2.1\nSP  55\xC2\xB0" "C  S1 40 ");
  EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), "CYCLE RELANCE");
  // PanelLeds 0x81 has bits 0 and 7 set, lighting shpOut0 and shpOut7 while the six lamps between
  // stay off; the alarm lamp is lit for this value too.
  EXPECT_EQ(child<Lamp>("shpOut0")->colour(), kOutputOn);
  EXPECT_EQ(child<Lamp>("shpOut7")->colour(), kOutputOn);
  for (const char* name : {"shpOut1", "shpOut2", "shpOut3", "shpOut4", "shpOut5", "shpOut6"}) {
    EXPECT_EQ(child<Lamp>(name)->colour(), kOutputOff) << name;
  }
  EXPECT_EQ(child<Lamp>("shpLedAllarme")->colour(), kAlarmOn);
  EXPECT_TRUE(enabled("mnuAutor"));
  // Cycle 1, family not 8: only "Activation du Choc thermique" and "Désactivation de la relance".
  EXPECT_TRUE(enabled("mnuAttivaChoc"));
  EXPECT_FALSE(enabled("mnuDisattivaChoc"));
  EXPECT_FALSE(enabled("mnuAttivaRelance"));
  EXPECT_TRUE(enabled("mnuDisattivaRelance"));

  // Cycle 4 shows the choc label and leaves only mnuDisattivaChoc enabled; with PanelLeds 0 the
  // alarm lamp goes out, and mnuAutor is disabled by this reply although the link is still
  // connected.
  feedDisplay("Tarn Control 2.1", "", 0x00, 4);
  EXPECT_FALSE(enabled("mnuAutor"));
  EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), "CYCLE CHOC");
  EXPECT_EQ(child<Lamp>("shpLedAllarme")->colour(), kAlarmOff);
  EXPECT_FALSE(enabled("mnuAttivaChoc"));
  EXPECT_TRUE(enabled("mnuDisattivaChoc"));
  EXPECT_FALSE(enabled("mnuAttivaRelance"));
  EXPECT_FALSE(enabled("mnuDisattivaRelance"));

  // Family 8: the relance items keep their state.
  shared.Info.InstallationFamily = 8;
  // For family 8, cycle 0 enables only the choc activation; the relance items are not touched and
  // keep the disabled state the cycle-4 reply left.
  feedDisplay("TARN CONTROL", "", 0x00, 0);
  EXPECT_TRUE(enabled("mnuAttivaChoc"));
  EXPECT_FALSE(enabled("mnuDisattivaChoc"));
  EXPECT_FALSE(enabled("mnuAttivaRelance"));
  EXPECT_FALSE(enabled("mnuDisattivaRelance"));

  // Disconnecting empties the display and the label and puts the alarm lamp out.
  feedDisplay("TARN CONTROL", "", 0x01, 2);
  // SetNoConnection clears the box, sets the label to dashes and puts the alarm lamp out, but it
  // does not repaint the output lamps, so shpOut0 keeps the colour the 0x01 reply gave it.
  window->SetNoConnection();
  EXPECT_TRUE(child<QPlainTextEdit>("Text1")->toPlainText().isEmpty());
  EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), "---------");
  EXPECT_EQ(child<Lamp>("shpLedAllarme")->colour(), kAlarmOff);
  EXPECT_EQ(child<Lamp>("shpOut0")->colour(), kOutputOn);  // the output lamps keep their colours
}

TEST_F(MainWindow, DisplayBoxFollowsEveryChangeOfEitherLine) {
  start();
  shared.Connected = 1;
  window->SetConnectionOK();
  // The same box is checked after each step, so every step also tests how the display replaces
  // what came before.
  auto* box = child<QPlainTextEdit>("Text1");
  struct Step {
    const char* line1;
    const char* line2;
    bool disconnectFirst;
    const char* shown;
  } steps[] = {
      {"TARN CONTROL", "S1 40\xDF" "C SP 55\xDF" "C", false, "TARN CONTROL    \nS1 40\xC2\xB0" "C SP 55\xC2\xB0" "C "},
      {"TARN CONTROL", "S3 12\xDF" "C S4 --  ", false, "TARN CONTROL    \nS3 12\xC2\xB0" "C S4 --   "},  // second line
      {"MENU 2", "S3 12\xDF" "C S4 --  ", false, "MENU 2          \nS3 12\xC2\xB0" "C S4 --   "},     // first line
      {"MENU 2", "S3 12\xDF" "C S4 --  ", false, "MENU 2          \nS3 12\xC2\xB0" "C S4 --   "},     // neither
      {"", "", false, "                \n                "},                                               // both, to blanks
      {"\x01\x02" "AB", "Q 12.5\x7F", false, "  AB            \nQ 12.5          "},  // control bytes as blanks
      {"TARN CONTROL", "S5 70\xDF" "C", true, "TARN CONTROL    \nS5 70\xC2\xB0" "C         "},       // after a disconnection
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.shown);
    if (st.disconnectFirst) {
      window->SetNoConnection();
      // Asserted, because the steps after a disconnection assume the box was emptied.
      ASSERT_TRUE(box->toPlainText().isEmpty());
      window->SetConnectionOK();
    }
    // In the control-byte step 0x01, 0x02 and 0x7F each become one blank: "\x01\x02AB" shows as
    // two blanks, AB and twelve more blanks.
    feedDisplay(st.line1, st.line2, 0x00, 3);
    EXPECT_EQ(box->toPlainText().toStdString(), st.shown);
    // Exactly two blocks: the two lines are joined by one newline, with none after the second.
    EXPECT_EQ(box->document()->blockCount(), 2);
    // The box is a display: it keeps no history of what it showed.
    EXPECT_EQ(box->document()->availableUndoSteps(), 0);
  }
}

TEST_F(MainWindow, NavigationKeysRaiseTheKeyRequestOnlyWhileConnected) {
  start();
  window->show();
  // Keys 0 to 3 are the navigation keys; keys 4 and 5 open menus instead, as the next test shows.
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const std::string name = "ImgTasto" + std::to_string(index);
    auto* key = child<KeyPicture>(name.c_str());
    // While disconnected a press changes nothing, and the key does not even look pressed.
    shared.Connected = 0;
    shared.KeyRequest = kIdle;
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(shared.KeyRequest, kIdle);
    EXPECT_FALSE(key->showsPressed());
    QTest::mouseRelease(key, Qt::LeftButton);

    // While connected a press raises KeyRequest with the key's own index and shows the key pressed
    // until release; the release sends nothing more.
    shared.Connected = 1;
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(shared.KeyRequest, kPending);
    EXPECT_EQ(shared.KeyIndex, index);
    EXPECT_TRUE(key->showsPressed());
    QTest::mouseRelease(key, Qt::LeftButton);
    EXPECT_FALSE(key->showsPressed());
    EXPECT_EQ(shared.KeyRequest, kPending);  // nothing on release
  }
  // A second key before the first was sent is ignored and stays released.
  shared.KeyRequest = kPending;
  shared.KeyIndex = 3;
  auto* menuKey = child<KeyPicture>("ImgTasto0");
  QTest::mousePress(menuKey, Qt::RightButton);
  EXPECT_EQ(shared.KeyIndex, 3);
  EXPECT_FALSE(menuKey->showsPressed());
}

TEST_F(MainWindow, FunctionKeysOpenTheCommandMenusOnlyWhileConnected) {
  start();
  window->show();
  QMenu* choc = window->popupMenu("mnuPopUpChoc");
  QMenu* relance = window->popupMenu("mnuPopUpRelance");
  // Asserted, since the isVisible checks below would otherwise dereference null.
  ASSERT_NE(choc, nullptr);
  ASSERT_NE(relance, nullptr);
  shared.Connected = 0;
  // While disconnected neither function key opens its menu or raises a key request.
  QTest::mousePress(child<KeyPicture>("ImgTasto4"), Qt::LeftButton);
  QTest::mousePress(child<KeyPicture>("ImgTasto5"), Qt::LeftButton);
  EXPECT_FALSE(choc->isVisible());
  EXPECT_FALSE(relance->isVisible());
  EXPECT_EQ(shared.KeyRequest, kIdle);

  shared.Connected = 1;
  QTest::mousePress(child<KeyPicture>("ImgTasto4"), Qt::LeftButton);
  EXPECT_TRUE(choc->isVisible());
  // Each menu is hidden before the next press, so the next check starts with no popup open.
  choc->hide();
  QTest::mousePress(child<KeyPicture>("ImgTasto5"), Qt::LeftButton);
  EXPECT_TRUE(relance->isVisible());
  relance->hide();
  EXPECT_EQ(shared.KeyRequest, kIdle);  // the function keys send no key
}

TEST_F(MainWindow, CommandItemsSendTheirCodes) {
  start();
  struct Row {
    const char* item;
    const char* code;
  };
  for (const Row r : {Row{"mnuAttivaChoc", "01"}, Row{"mnuDisattivaChoc", "01"}, Row{"mnuAttivaRelance", "02"},
                      Row{"mnuDisattivaRelance", "02"}}) {
    shared.CommandRequest = kIdle;
    shared.CommandCode.clear();
    // Each item is enabled by hand, so the check concerns only the code sent, whatever the
    // connection state; activation and deactivation share a code, 01 for choc and 02 for relance.
    window->menuItem(r.item)->setEnabled(true);
    window->menuItem(r.item)->trigger();
    EXPECT_EQ(shared.CommandCode, r.code) << r.item;
    EXPECT_EQ(shared.CommandRequest, kPending) << r.item;
  }
}

TEST_F(MainWindow, OutputsToggleUncoversTheBandAndBack) {
  start();
  window->show();
  // Height with the outputs band covered, compared after each toggle.
  const int normal = window->height();
  QAction* sortie = window->menuItem("mnuSortie");
  sortie->trigger();
  EXPECT_TRUE(sortie->isChecked());
  EXPECT_GT(window->height(), normal);
  EXPECT_TRUE(child<Lamp>("shpOut7")->isVisible());
  const QWidget* band = child<QWidget>("Shape1");
  // Once uncovered, the band Shape1 must end inside the central widget, so none of it is cut off.
  EXPECT_LE(band->geometry().bottom(), window->centralWidget()->height());
  sortie->trigger();
  EXPECT_FALSE(sortie->isChecked());
  EXPECT_EQ(window->height(), normal);
}

TEST_F(MainWindow, QuitAndCloseEndTheProgram) {
  start();
  window->show();
  // Three ways out, the two quit items and closing the window, each call the quit action once.
  window->menuItem("mnuUscita")->trigger();
  EXPECT_EQ(quits, 1);
  window->menuItem("mnuExit2")->trigger();
  EXPECT_EQ(quits, 2);
  window->close();
  EXPECT_EQ(quits, 3);
}

TEST_F(MainWindow, StopPutsTheLinkIdleAndTheMenusDisconnected) {
  start();
  // CommState 2 with Connected 1 is the polling, connected state the other tests use; Stop must
  // return both to idle and re-enable connecting.
  shared.CommState = 2;
  shared.Connected = 1;
  window->SetConnectionOK();
  window->menuItem("mnuStop")->trigger();
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_EQ(shared.Connected, 0);
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
  // Also when no port is open.
  window->menuItem("mnuStop")->trigger();
  EXPECT_EQ(shared.CommState, kStateIdle);
}

// Serves `r` the way the poll machine does: lowers the flag, then tells the waiters.
void serveLater(frmPannello& w, Shared& s, Request r, Outcome o, int afterMs = 30) {
  // Runs afterMs later from the event loop, so it reaches a caller already waiting inside a menu
  // handler. The flag is lowered and the outcome stored before the hook runs, so waiters woken by
  // the hook read the final state. With &w as context Qt drops the call if the window is gone
  // first; s must still live until then.
  QTimer::singleShot(afterMs, &w, [&w, &s, r, o] {
    s.flag(r) = kIdle;
    s.outcome(r) = o;
    w.requestEvents().hook()(r, o);
  });
}

TEST_F(MainWindow, AuthorisationOneSendsLevelOneWithoutAsking) {
  start();
  int prompts = 0;
  window->setPasswordPrompt([&] { ++prompts; });
  // Level 1 needs no password: the click sets AuthLevel 1 and raises LevelRequest without a prompt
  // or a box.
  window->menuItem("mnuAutor1")->trigger();
  EXPECT_EQ(shared.AuthLevel, 1);
  EXPECT_EQ(shared.LevelRequest, kPending);
  EXPECT_EQ(prompts, 0);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MainWindow, LevelsTwoAndThreeNeedTheirPasswordAndAGrantedRequest) {
  start();
  // Polling, so the level request waits for serveLater instead of failing at once.
  polling();
  struct Row {
    int level;
    const char* typed;
    Outcome outcome;  // of the level request, when one is sent
    bool sent;
    const char* message;
    MessageIcon icon;
  };
  // The first four rows type each level's accepted password and vary the outcome; Failed and
  // Cancelled both end in the same critical box. The last three are refused before anything is
  // sent: level 3's text typed at level 2, a change of case, and nothing typed.
  const Row rows[] = {
      {2, "pliant", Outcome::Ok, true, "Autorisation activ\xC3\xA9" "e !", MessageIcon::None},
      {3, "bemuto", Outcome::Ok, true, "Autorisation activ\xC3\xA9" "e !", MessageIcon::None},
      {2, "pliant", Outcome::Failed, true, "Echec Autorisation", MessageIcon::Critical},
      {3, "bemuto", Outcome::Cancelled, true, "Echec Autorisation", MessageIcon::Critical},
      {2, "bemuto", Outcome::None, false, "Acc\xC3\xA8s refus\xC3\xA9 ! Mot de passe invalide", MessageIcon::Critical},
      {3, "Bemuto", Outcome::None, false, "Acc\xC3\xA8s refus\xC3\xA9 ! Mot de passe invalide", MessageIcon::Critical},
      {2, "", Outcome::None, false, "Acc\xC3\xA8s refus\xC3\xA9 ! Mot de passe invalide", MessageIcon::Critical},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.level << " " << r.typed);
    messages.boxes.clear();
    shared.LevelRequest = kIdle;
    shared.AuthLevel = 0;
    // The prompt writes PasswordText the way the dialog does on Enter.
    window->setPasswordPrompt([&] { shared.PasswordText = r.typed; });
    // Armed before the click, because the click returns only after the request's outcome has come;
    // refused rows send nothing, so nothing is armed for them.
    if (r.sent) serveLater(*window, shared, Request::Level, r.outcome);
    window->menuItem(r.level == 2 ? "mnuAutor2" : "mnuAutor3")->trigger();
    // AuthLevel is set only when a request goes out, whatever its outcome.
    EXPECT_EQ(shared.AuthLevel, r.sent ? r.level : 0);
    if (!r.sent) {
      EXPECT_EQ(shared.LevelRequest, kIdle);
    }
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.toStdString(), r.message);
    EXPECT_EQ(messages.boxes[0].icon, r.icon);
    EXPECT_EQ(messages.boxes[0].title.toStdString(), "Autorisation");
    // The window clears PasswordText after the check, on success and refusal alike.
    EXPECT_TRUE(shared.PasswordText.empty());  // the typed text is not kept
  }
}

TEST_F(MainWindow, AnEmptyOrDamagedStoredPasswordLetsNobodyIn) {
  // Three stored values that must refuse everybody: empty, a plain unhashed text and a damaged
  // hashed form. Each is tried with empty input, the level-2 text accepted by default and the
  // stored value itself, so a plain stored text never works as a password.
  for (const char* stored : {"", "pliant", "sha256:00:00"}) {
    SCOPED_TRACE(stored);
    preset({{"PwdAutor2", stored}});
    start();
    for (const char* typed : {"", "pliant", stored}) {
      messages.boxes.clear();
      window->setPasswordPrompt([&] { shared.PasswordText = typed; });
      window->mnuAutor2_Click();
      // A refused password sends nothing, so no serve is armed; LevelRequest stays idle and one
      // critical box appears.
      EXPECT_EQ(shared.LevelRequest, kIdle) << typed;
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
    }
    // The window goes before the next start, because start replaces the settings store this window
    // was built over.
    window.reset();
  }
}

TEST_F(MainWindow, AStoredPasswordOfOurOwnReplacesTheFactoryOne) {
  // Stored in the form HashPassword produces, the value is a real password and the level-3 text
  // accepted by default no longer works.
  preset({{"PwdAutor3", HashPassword("nouveau").c_str()}});
  start();
  polling();
  window->setPasswordPrompt([&] { shared.PasswordText = "bemuto"; });
  // The default text is refused without a request, so the serve is armed only after this refusal,
  // for the second click.
  window->mnuAutor3_Click();
  EXPECT_EQ(shared.LevelRequest, kIdle);
  serveLater(*window, shared, Request::Level, Outcome::Ok);
  window->setPasswordPrompt([&] { shared.PasswordText = "nouveau"; });
  window->mnuAutor3_Click();
  EXPECT_EQ(shared.AuthLevel, 3);
  // Two boxes: the refusal, then the success box without an icon.
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].icon, MessageIcon::None);
}

TEST_F(MainWindow, SuperUserPathOnlyIdleWithShiftAndTheRightPassword) {
  start();
  window->show();
  int prompts = 0, levelDialogs = 0;
  std::string typed = "maldivore";
  window->setPasswordPrompt([&] {
    ++prompts;
    shared.PasswordText = typed;
  });
  window->setSuperUserPrompt([&] { ++levelDialogs; });
  auto* image2 = child<QWidget>("Image2");

  // Without Shift the click does nothing.
  QTest::mouseClick(image2, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(prompts, 0);
  shared.CommState = 2;  // connected
  // With Shift but CommState 2 the link is in use, so the prompt is not even shown.
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 0);
  shared.CommState = kStateIdle;
  // Idle with Shift: the prompt appears and the right text opens the level dialog.
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(levelDialogs, 1);
  // A change of case makes the password wrong: the prompt appears, but no level dialog and no
  // message box follow.
  typed = "Maldivore";
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(levelDialogs, 1);
  EXPECT_TRUE(messages.boxes.empty());  // a wrong super-user password says nothing
}

TEST_F(MainWindow, PasswordDialogHandsOverTheTextOnEnterOnly) {
  start();
  shared.PasswordText = "old";
  {
    // Building the dialog clears any text left over, so an old entry can never be handed over as
    // the new one.
    frmPassWord dialog(shared);
    EXPECT_TRUE(shared.PasswordText.empty());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "  PassWord");
    auto* box = dialog.findChild<QLineEdit*>("Text1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    dialog.show();
    QTest::keyClicks(box, "pliant");
    // Typing alone hands over nothing; Return copies the text into PasswordText and hides the
    // dialog.
    EXPECT_TRUE(shared.PasswordText.empty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(shared.PasswordText, "pliant");
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    frmPassWord dialog(shared);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("Text1"), "bemuto");
    // Closed without Return, PasswordText stays as the constructor left it, empty.
    dialog.close();
    EXPECT_TRUE(shared.PasswordText.empty());
  }
}

TEST_F(MainWindow, SuperUserDialogReadsTheLevelLenientlyAndStoresItOnlyWhenAsked) {
  start();
  struct Row {
    const char* typed;
    bool onlyThisTime;
    int level;        // -1: refused
    const char* stored;
  };
  // The level is read leniently: 2.5 becomes 2 and 3.5 becomes 4, halves going to the even number;
  // "12abc" gives its leading 12, "abc" gives 0 and a leading blank is allowed, while 300 and -1
  // are refused. With the check box on only the level in memory changes; with it off SupUseLev is
  // written too.
  const Row rows[] = {
      {"2.5", true, 2, "7"}, {"3.5", true, 4, "7"}, {"12abc", true, 12, "7"}, {"abc", true, 0, "7"},
      {" 99", false, 99, "99"}, {"5", false, 5, "5"}, {"300", false, -1, "7"}, {"-1", false, -1, "7"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Each row starts from level 7 in memory and in the file, so the stored column shows exactly
    // what that row wrote.
    settings->set("SupUseLev", "7");
    shared.SuperUserLevel = 7;
    messages.boxes.clear();
    frmSuperUserChange dialog(shared, *settings, messages);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "  Super User Level");
    auto* level = dialog.findChild<QLineEdit*>("txtLevel");
    auto* check = dialog.findChild<QCheckBox*>("Check1");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(check, nullptr);
    // The dialog opens with the current level in the box and "Only for this time" checked.
    EXPECT_EQ(level->text().toStdString(), "7");
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->text().toStdString(), "Only for this time");
    dialog.show();
    level->setText(QString::fromLatin1(r.typed));
    check->setChecked(r.onlyThisTime);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    // A refused value shows one box and keeps the dialog open with level and file unchanged; an
    // accepted one closes it without a message.
    if (r.level < 0) {
      EXPECT_EQ(shared.SuperUserLevel, 7);
      EXPECT_EQ(messages.boxes.size(), 1u);
      EXPECT_TRUE(dialog.isVisible());
    } else {
      EXPECT_EQ(shared.SuperUserLevel, r.level);
      EXPECT_TRUE(messages.boxes.empty());
      EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(settings->get("SupUseLev"), r.stored);
  }
  // "&Annuler" changes nothing.
  frmSuperUserChange dialog(shared, *settings, messages);
  dialog.show();
  dialog.findChild<QLineEdit*>("txtLevel")->setText("42");
  dialog.findChild<QCheckBox*>("Check1")->setChecked(false);
  // Cancel, after a new level was typed and the check box cleared, changes neither the level nor
  // the file.
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmmdAnnulla"), Qt::LeftButton);
  EXPECT_EQ(shared.SuperUserLevel, 7);
  EXPECT_EQ(settings->get("SupUseLev"), "7");
}

// A line that takes every frame and never answers.
struct SilentLine : LinkPort {
  // Counts the frames written; nothing is ever read back.
  int frames = 0;
  bool write(std::string_view) override {
    ++frames;
    return true;
  }
};

TEST_F(MainWindow, AConnectionFromTheRegistryIsFollowedByTheIdentification) {
  start();
  SilentLine line;
  window->setFramePort(&line);
  int opened = 0;
  // Closed without connecting: nothing is asked.
  window->setWindowOpener(frmPannello::MenuWindow::Registry, [&] { ++opened; });
  window->menuItem("mnuNTarn")->trigger();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shared.InfoRequest, kIdle);

  struct Row {
    int generation;
    std::uint8_t family;
    QColor back;
    const char* relance;
    bool second;
  };
  // Generation 1 with family 8 turns the first relance item into a single pump toggle and hides
  // the second; generation 2 with family 1 keeps both relance items. The background of the central
  // widget also follows the row.
  const Row rows[] = {
      {1, 8, QColor(0xE0, 0xE0, 0xE0), "Activation/D\xC3\xA9sactivation Circulateur solaire", false},
      {2, 1, QColor(0xC0, 0xC0, 0xFF), "Activation de la relance", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.generation);
    // The opener acts out a successful connection: it sets CommState 2 and the controller
    // generation, then schedules the answer to the Info request the window must raise once the
    // opener returns.
    window->setWindowOpener(frmPannello::MenuWindow::Registry, [&] {
      shared.CommState = 2;
      shared.ControllerVersion = static_cast<std::int16_t>(r.generation);
      QTimer::singleShot(30, window.get(), [&] {
        // Checked inside the answer, so the identification must already be pending 30 ms after the
        // opener ran.
        EXPECT_EQ(shared.InfoRequest, kPending);
        shared.Info.InstallationFamily = r.family;
        shared.InfoRequest = kIdle;
        window->requestEvents().hook()(Request::Info, Outcome::Ok);
      });
    });
    // Disconnect first so mnuNTarn is enabled again; while connected it is disabled.
    window->SetNoConnection();
    window->menuItem("mnuNTarn")->trigger();
    EXPECT_EQ(window->menuItem("mnuAttivaRelance")->text().toStdString(), r.relance);
    EXPECT_EQ(window->menuItem("mnuDisattivaRelance")->isVisible(), r.second);
    EXPECT_EQ(window->centralWidget()->palette().color(QPalette::Window), r.back);
  }
}

TEST_F(MainWindow, EventDownloadAsksForTheFileAndPausesTheDisplayTimer) {
  start();
  window->SetConnectionOK();
  int opened = 0;
  bool timerDuring = true;
  window->setWindowOpener(frmPannello::MenuWindow::EventDownload, [&] {
    ++opened;
    timerDuring = window->displayTimerActive();
  });
  // A cancelled save dialog: no download window opens and the display timer keeps running.
  dialogs.answers = {std::nullopt};
  window->menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(window->displayTimerActive());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Save);
  // The filter is checked exactly as passed, description and pattern joined by a bar.
  EXPECT_EQ(dialogs.calls[0].filter.toStdString(), "Evenement Files (*.evn)|*.evn");

  // With a file chosen, its path goes to EventFileName, and the display timer is off while the
  // download window is open and running again afterwards.
  dialogs.answers = {QStringLiteral("/tmp/x/events.evn")};
  window->menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(timerDuring);
  EXPECT_TRUE(window->displayTimerActive());
  EXPECT_EQ(shared.EventFileName, "/tmp/x/events.evn");
}

TEST_F(MainWindow, ALostPortIsReportedOnceAndDisconnects) {
  start();
  shared.CommState = 2;
  shared.Connected = 1;
  window->SetConnectionOK();
  window->pollMachine().portLost("Le port de communication a disparu");
  // Reported twice, the loss still yields one box.
  window->pollMachine().portLost("Le port de communication a disparu");
  // The box waits for the event loop rather than appearing inside portLost, so the poll machine's
  // own call returns first; qWait lets the queued report run.
  EXPECT_TRUE(messages.boxes.empty());  // never inside the link's own call
  QTest::qWait(50);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Le port de communication a disparu");
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
}

// A line that keeps every frame written to it.
struct RecordingLine : LinkPort {
  std::vector<std::string> frames;
  // Keeps every frame in the order written.
  bool write(std::string_view bytes) override {
    frames.emplace_back(bytes);
    return true;
  }
};

TEST_F(MainWindow, AKeyPressGoesOnTheWireWithItsIndex) {
  start();
  window->show();
  RecordingLine line;
  window->setFramePort(&line);
  shared.ControllerAddress = 1234;
  shared.CommState = 2;  // polling
  shared.Connected = 1;
  // DisplayRequest idle and the display timer off, so no display ask comes before the key and the
  // first frame written is the key request.
  shared.DisplayRequest = kIdle;
  window->setDisplayTimerActive(false);
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    line.frames.clear();
    const std::string name = "ImgTasto" + std::to_string(index);
    QTest::mousePress(child<KeyPicture>(name.c_str()), Qt::LeftButton);
    QTest::mouseRelease(child<KeyPicture>(name.c_str()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !line.frames.empty(); }, 1000));
    // The expected frame comes from BuildKeyRequest over a fresh Shared with the same address, LRC
    // flag and key index as the live one.
    Shared expected;
    expected.ControllerAddress = 1234;
    expected.UseLRC = 1;
    expected.KeyIndex = static_cast<std::uint8_t>(index);
    EXPECT_EQ(line.frames.front(), BuildKeyRequest(expected));
    // No answer comes: the key is dropped after its tries, then the next key works.
    shared.KeyRequest = kIdle;
    window->pollMachine().startPolling();
    shared.DisplayRequest = kIdle;  // polling after a handshake raises the display first
  }
}

TEST_F(MainWindow, AFailingDownloadWindowShowsItsErrorAndTheDisplayTimerComesBack) {
  start();
  window->SetConnectionOK();
  // An opener that throws: the window catches it, shows its text in an Abort/Retry/Ignore box
  // titled Error Number, and has the display timer running again afterwards.
  window->setWindowOpener(frmPannello::MenuWindow::HistoryDownload,
                          [] { throw std::runtime_error("Fichier introuvable"); });
  window->menuItem("mnuLog")->trigger();
  EXPECT_TRUE(window->displayTimerActive());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Fichier introuvable");
  EXPECT_EQ(messages.boxes[0].title.toStdString(), "Error Number");
  EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::AbortRetryIgnore);
}

TEST_F(MainWindow, TheTrayBringsTheWindowBackToItsPlace) {
  start();
  window->show();
  const QPoint home = window->pos();
  auto* tray = window->findChild<QSystemTrayIcon*>("TrayIcon");
  ASSERT_NE(tray, nullptr);
  EXPECT_EQ(tray->toolTip().toStdString(), "VELMOR");
  ASSERT_NE(tray->contextMenu(), nullptr);
  // The tray icon's context menu is the one named mPopupSys.
  EXPECT_EQ(tray->contextMenu()->objectName().toStdString(), "mPopupSys");

  window->showMinimized();
  QTest::qWait(20);
  // Without a tray the window stays a minimised window, so it can come back.
  EXPECT_EQ(window->isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
  // Moved away first, so the check below shows activation returns the window to where it was first
  // shown, not to where it was left.
  window->move(home + QPoint(40, 30));
  emit tray->activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(window->pos(), home);
  window->showMinimized();
  // A double click on the tray restores the window from minimised as well as a single click.
  emit tray->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
}

TEST_F(MainWindow, TheSolarPumpLampBlinksForFamilyEight) {
  start();
  shared.Info.InstallationFamily = 8;
  // PanelLeds bit 1 with family 8 makes Shape2 blink: after two colour changes the first colour is
  // back. Each wait allows 1.5 s.
  shared.Display.PanelLeds = 0x02;
  auto* pump = child<Lamp>("Shape2");
  const std::uint32_t first = pump->colour();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pump->colour() != first; }, 1500));
  const std::uint32_t second = pump->colour();
  ASSERT_TRUE(QTest::qWaitFor([&] { return pump->colour() != second; }, 1500));
  EXPECT_EQ(pump->colour(), first);
  // With the bit cleared the lamp settles on kGreenOff.
  shared.Display.PanelLeds = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return pump->colour() == kGreenOff; }, 1500));
}

// While a wait for the board runs, nothing that uses the link can start: the
// entries and keys are disabled, Stop and Quitter stay; the success box
// follows only the level this asker raised.
TEST_F(MainWindow, AClickDuringAWaitIsRefused) {
  start();
  window->show();
  polling();
  shared.Connected = 1;
  window->SetConnectionOK();
  // Enabled by hand, so mnuAutor's state before is enabled and the test can see it disabled during
  // the wait and back afterwards.
  window->menuItem("mnuAutor")->setEnabled(true);
  const char* linkItems[] = {"mnuNTarn", "mnuAutor", "mnuAutor1", "mnuAutor3", "mnuSupervision", "mnuEvenement",
                             "mnuLog", "mnuConfiguration", "mnuAttivaChoc", "mnuAttivaRelance"};
  // States before the wait, compared with those during it and after it.
  std::map<std::string, bool> before;
  for (const char* name : linkItems) before[name] = enabled(name);
  std::map<std::string, bool> during;
  bool stopDuring = false, quitDuring = false;
  int prompts = 0;
  window->setPasswordPrompt([&] {
    ++prompts;
    shared.PasswordText = "pliant";
  });
  // Fires at 20 ms while mnuAutor2_Click below still waits for the level answer due at 60 ms; it
  // records the menus, then tries every other way of using the link.
  QTimer::singleShot(20, window.get(), [&] {
    for (const char* name : linkItems) during[name] = enabled(name);
    stopDuring = enabled("mnuStop");
    quitDuring = enabled("mnuUscita");
    // what the operator may still try: the other levels, a key, a command
    window->menuItem("mnuAutor1")->trigger();
    window->mnuAutor1_Click();
    window->mnuAutor3_Click();
    QTest::mousePress(child<KeyPicture>("ImgTasto0"), Qt::LeftButton);
    QTest::mouseRelease(child<KeyPicture>("ImgTasto0"), Qt::LeftButton);
    window->menuItem("mnuAttivaChoc")->trigger();
  });
  // Armed at 60 ms, later than the probe at 20 ms, so the probe runs inside the wait.
  serveLater(*window, shared, Request::Level, Outcome::Ok, 60);
  window->mnuAutor2_Click();
  for (const char* name : linkItems) EXPECT_FALSE(during[name]) << name;
  EXPECT_TRUE(stopDuring);
  EXPECT_TRUE(quitDuring);
  // One prompt only: the level 1 and level 3 tries during the wait never reached the password
  // step.
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(shared.AuthLevel, 2);  // level 2 went out, nothing changed it
  EXPECT_EQ(shared.KeyRequest, kIdle);
  EXPECT_EQ(shared.CommandRequest, kIdle);
  // A single box, the level 2 success; the refused tries add nothing.
  ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("Autorisation activ\u00E9e !")});
  // back as they were
  for (const char* name : linkItems) EXPECT_EQ(enabled(name), before[name]) << name;

  // a state change during the wait takes effect once it has ended
  QTimer::singleShot(20, window.get(), [&] { window->SetNoConnection(); });
  // The SetNoConnection at 20 ms falls inside this wait, which ends at 40 ms; its menu states must
  // hold once the wait is over.
  serveLater(*window, shared, Request::Level, Outcome::Ok, 40);
  window->mnuAutor2_Click();
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
}

TEST_F(MainWindow, AFailedIdentificationForgetsThePreviousBoard) {
  start();
  polling();
  // Values from an earlier board, which a failed identification must clear.
  shared.Info.InstallationFamily = 8;
  shared.Info.ControllerNumber = 4321;
  serveLater(*window, shared, Request::Info, Outcome::Failed);
  window->identifyController();
  EXPECT_EQ(shared.Info.InstallationFamily, 0);
  EXPECT_EQ(shared.Info.ControllerNumber, 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Echec Identification");
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
  // With the family cleared, the relance items are back in their two-item form.
  EXPECT_EQ(window->menuItem("mnuAttivaRelance")->text().toStdString(), "Activation de la relance");
  EXPECT_TRUE(window->menuItem("mnuDisattivaRelance")->isVisible());

  // the supervision opens on a fresh identification only
  window->SetConnectionOK();
  int opened = 0;
  // Supervision needs a fresh identification each time it opens: a failed one keeps the window
  // closed, a successful one opens it.
  window->setWindowOpener(frmPannello::MenuWindow::Supervision, [&] { ++opened; });
  serveLater(*window, shared, Request::Info, Outcome::Failed);
  window->menuItem("mnuSupervision")->trigger();
  EXPECT_EQ(opened, 0);
  serveLater(*window, shared, Request::Info, Outcome::Ok);
  window->menuItem("mnuSupervision")->trigger();
  EXPECT_EQ(opened, 1);
}

TEST_F(MainWindow, AnAskOnAStoppedLinkFailsAtOnce) {
  start();
  shared.Info.InstallationFamily = 4;
  // With no port the identification fails without waiting, clears the family and shows the failure
  // box.
  window->identifyController();  // no port: nothing would ever serve it
  EXPECT_EQ(shared.InfoRequest, kIdle);
  EXPECT_EQ(shared.Info.InstallationFamily, 0);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Echec Identification")});
}

// Stop stays usable during a wait and ends it; the wait's window is then in
// its disconnected state.
TEST_F(MainWindow, StopDuringAWaitEndsIt) {
  start();
  polling();
  shared.Connected = 1;
  window->SetConnectionOK();
  // Stop at 20 ms, while identifyController is still waiting.
  QTimer::singleShot(20, window.get(), [&] { window->menuItem("mnuStop")->trigger(); });
  window->identifyController();
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
  EXPECT_TRUE(messages.boxes.empty());  // a cancelled identification is no failure to report
}

// The main window deleted while it waits for the board (the program ends
// during the identification): the wait ends and nothing touches the window.
TEST_F(MainWindow, AWindowDeletedDuringAWait) {
  start();
  polling();
  // Deletes the window 20 ms into the identification wait.
  QTimer::singleShot(20, [&] { window.reset(); });
  // Taken before the call, because the unique_ptr is emptied while the call runs.
  frmPannello* w = window.get();
  w->identifyController();
  // identifyController has returned although its window is gone.
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

// Whatever closes the link puts the window in its disconnected state: the
// registry closing the port (a failed connection, the number write), Stop,
// a lost port.
TEST_F(MainWindow, WhateverClosesTheLinkDisconnectsTheWindow) {
  start();
  // Three ways the link closes: the registry session closing the port, Stop, and a lost port; each
  // starts from a connected, polling window showing a reply with the alarm lamp lit.
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"registry", [this] { window->session().closePort(); }},
      {"stop", [this] { window->menuItem("mnuStop")->trigger(); }},
      {"lost", [this] { window->pollMachine().portLost("Le port de communication a disparu"); }},
  };
  for (const auto& [name, close] : roads) {
    SCOPED_TRACE(name);
    // Polling is set again each round, because every way leaves the link idle.
    polling();
    shared.Connected = 1;
    window->SetConnectionOK();
    feedDisplay("TARN CONTROL", "S1 56", 0x01, 3);
    ASSERT_TRUE(enabled("mnuAutor"));
    close();
    // Waits up to 5 s, because the lost port is handled through the event loop rather than at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return enabled("mnuNTarn"); }, 5000));
    EXPECT_EQ(child<QPlainTextEdit>("Text1")->toPlainText(), QString());
    EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), kNoCycleText);
    EXPECT_EQ(child<Lamp>("shpLedAllarme")->colour(), kAlarmOff);
    EXPECT_FALSE(enabled("mnuAutor"));
    EXPECT_FALSE(enabled("mnuSupervision"));
    EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5");
    EXPECT_EQ(shared.CommState, kStateIdle);
    EXPECT_FALSE(window->session().isPortOpen());
  }
}

// The splash window nothing opens: its icon from the program folder when
// the file is there, and after its 3 s the main window shows and it closes.
TEST(Splash, TakesItsIconThenShowsTheMainWindowAndCloses) {
  // Once with an icon file in the folder, once without; frmSplash::iconFile gives the path the
  // splash looks at.
  for (bool withIcon : {true, false}) {
    SCOPED_TRACE(withIcon);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    if (withIcon) {
      // The subfolder is made first so the icon can be saved at the path iconFile returns.
      std::filesystem::create_directories(folder / "icona_image");
      QImage icon(16, 16, QImage::Format_ARGB32);
      icon.fill(Qt::red);
      ASSERT_TRUE(icon.save(QString::fromStdString(frmSplash::iconFile(folder).string()), "ICO"));
    }
    QWidget main;
    // QPointer turns null once the splash is deleted, which is how the test sees it close itself.
    QPointer<frmSplash> splash = new frmSplash(&main, folder);
    splash->show();
    EXPECT_EQ(splash->objectName(), QStringLiteral("frmSplash"));
    auto* timer = splash->findChild<QTimer*>(QStringLiteral("TimerSplash"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(splash->windowIcon().isNull(), !withIcon);
    EXPECT_FALSE(main.isVisible());
    // Called directly instead of waiting the 3 s: the main window shows at once, while the splash
    // goes away later, hence QTRY_VERIFY.
    splash->TimerSplash_Timer();
    EXPECT_TRUE(main.isVisible());
    QTRY_VERIFY(splash.isNull());  // unloaded
  }
}

}  // namespace
}  // namespace tarn

// The main window offscreen: the front panel fed from a display reply, its
// keys and the command menus, and what goes on the wire.

#include "panel/MainWindowFixture.h"

#include <QApplication>
#include <utility>

#include "platform/WindowRules.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

TEST_F(MainWindow, DisplayReplyFillsTheLinesLampsAndCycleLabel) {
  start();
  shared.Connected = 1;
  window->SetConnectionOK();
  shared.Info.InstallationFamily = 1;
  feedDisplay("TARN CONTROL 2.1", "SP  55\xDF" "C  S1 40", 0x81, 1);
  EXPECT_EQ(child<QPlainTextEdit>("Text1")->toPlainText().toStdString(),
            "TARN CONTROL 2.1\nSP  55\xC2\xB0" "C  S1 40 ");
  EXPECT_EQ(child<QLabel>("Label1")->text().toStdString(), "CYCLE RELANCE");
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
  feedDisplay("TARN CONTROL", "", 0x00, 0);
  EXPECT_TRUE(enabled("mnuAttivaChoc"));
  EXPECT_FALSE(enabled("mnuDisattivaChoc"));
  EXPECT_FALSE(enabled("mnuAttivaRelance"));
  EXPECT_FALSE(enabled("mnuDisattivaRelance"));

  // Disconnecting empties the display and the label and puts the alarm lamp out.
  feedDisplay("TARN CONTROL", "", 0x01, 2);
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
      ASSERT_TRUE(box->toPlainText().isEmpty());
      window->SetConnectionOK();
    }
    feedDisplay(st.line1, st.line2, 0x00, 3);
    EXPECT_EQ(box->toPlainText().toStdString(), st.shown);
    EXPECT_EQ(box->document()->blockCount(), 2);
    // The box is a display: it keeps no history of what it showed.
    EXPECT_EQ(box->document()->availableUndoSteps(), 0);
  }
}

TEST_F(MainWindow, NavigationKeysRaiseTheKeyRequestOnlyWhileConnected) {
  start();
  window->show();
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    const std::string name = "ImgTasto" + std::to_string(index);
    auto* key = child<KeyPicture>(name.c_str());
    shared.Connected = 0;
    shared.KeyRequest = kIdle;
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(shared.KeyRequest, kIdle);
    EXPECT_FALSE(key->showsPressed());
    QTest::mouseRelease(key, Qt::LeftButton);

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
  ASSERT_NE(choc, nullptr);
  ASSERT_NE(relance, nullptr);
  shared.Connected = 0;
  QTest::mousePress(child<KeyPicture>("ImgTasto4"), Qt::LeftButton);
  QTest::mousePress(child<KeyPicture>("ImgTasto5"), Qt::LeftButton);
  EXPECT_FALSE(choc->isVisible());
  EXPECT_FALSE(relance->isVisible());
  EXPECT_EQ(shared.KeyRequest, kIdle);

  shared.Connected = 1;
  QTest::mousePress(child<KeyPicture>("ImgTasto4"), Qt::LeftButton);
  EXPECT_TRUE(choc->isVisible());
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
    window->menuItem(r.item)->setEnabled(true);
    window->menuItem(r.item)->trigger();
    EXPECT_EQ(shared.CommandCode, r.code) << r.item;
    EXPECT_EQ(shared.CommandRequest, kPending) << r.item;
  }
}

// A command or a level asked while the one before is still pending is
// refused, as a key is: the pending request keeps its own code.
TEST_F(MainWindow, ASecondRequestWhileOneIsPendingIsRefused) {
  preset({{"PwdAutor2", HashPassword("deux").c_str()}});
  start();
  window->setPasswordPrompt([&] { shared.PasswordText = "deux"; });  // the right one
  struct Row {
    const char* first;
    const char* second;
    std::uint8_t Shared::*flag;
    std::function<std::string()> value;  // what the pending request will send
    std::string expected;
  };
  const Row rows[] = {
      {"mnuAttivaChoc", "mnuAttivaRelance", &Shared::CommandRequest, [&] { return shared.CommandCode; }, "01"},
      {"mnuDisattivaRelance", "mnuDisattivaChoc", &Shared::CommandRequest, [&] { return shared.CommandCode; },
       "02"},
      {"mnuAutor1", "mnuAutor2", &Shared::LevelRequest, [&] { return std::to_string(shared.AuthLevel); }, "1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.second);
    shared.*r.flag = kIdle;
    window->menuItem(r.first)->setEnabled(true);
    window->menuItem(r.first)->trigger();
    ASSERT_EQ(shared.*r.flag, kPending);
    window->menuItem(r.second)->setEnabled(true);
    window->menuItem(r.second)->trigger();  // within the ~225 ms the first one takes
    EXPECT_EQ(shared.*r.flag, kPending);
    EXPECT_EQ(r.value(), r.expected) << "the pending request keeps what it was raised with";
    // Once it is served, the next one goes.
    shared.*r.flag = kIdle;
  }
  shared.CommandRequest = kIdle;
  window->menuItem("mnuAttivaRelance")->trigger();
  EXPECT_EQ(shared.CommandCode, "02");
  EXPECT_EQ(shared.CommandRequest, kPending);
}

// A line that keeps every frame written to it.
struct RecordingLine : LinkPort {
  std::vector<std::string> frames;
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
  shared.DisplayRequest = kIdle;
  window->setDisplayTimerActive(false);
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE(index);
    line.frames.clear();
    const std::string name = "ImgTasto" + std::to_string(index);
    QTest::mousePress(child<KeyPicture>(name.c_str()), Qt::LeftButton);
    QTest::mouseRelease(child<KeyPicture>(name.c_str()), Qt::LeftButton);
    ASSERT_TRUE(testing::WaitFor([&] { return !line.frames.empty(); }));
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

TEST_F(MainWindow, TheSolarPumpLampBlinksForFamilyEight) {
  start();
  // The lamp changes on each tick of the display timer; its 500 ms are the
  // link's (checked there), so here it ticks every 20 ms.
  auto* displayTimer = window->session().findChild<QTimer*>(QStringLiteral("tmrRefreshDisplay"));
  ASSERT_NE(displayTimer, nullptr);
  displayTimer->setInterval(20);
  shared.Info.InstallationFamily = 8;
  shared.Display.PanelLeds = 0x02;
  auto* pump = child<Lamp>("Shape2");
  const std::uint32_t first = pump->colour();
  ASSERT_TRUE(testing::WaitFor([&] { return pump->colour() != first; }));
  const std::uint32_t second = pump->colour();
  ASSERT_TRUE(testing::WaitFor([&] { return pump->colour() != second; }));
  EXPECT_EQ(pump->colour(), first);
  shared.Display.PanelLeds = 0;
  ASSERT_TRUE(testing::WaitFor([&] { return pump->colour() == kGreenOff; }));
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

// The keyboard reaches what the mouse does on the front panel: Tab walks the
// logo and the six keys, each drawn with the focus ring; Space or Return
// presses a key (and its release releases it), opens the CHOC and RELANCE
// menus, and Shift+Return on the logo is its Shift + click. The window opens
// with the focus on none of them.
TEST_F(MainWindow, TheKeyboardReachesAndPressesEveryKeyAndTheLogo) {
  start();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(testing::WaitForActive(window.get()));
  QWidget* first = QApplication::focusWidget();
  EXPECT_TRUE(first == nullptr || first == window.get() || !IsActingControl(first))
      << first->objectName().toStdString();

  QStringList walked;
  for (int i = 0; i < 12; ++i) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    if (walked.contains(now->objectName())) break;
    walked << now->objectName();
    QWidget* ring = FocusRingOf(window.get());
    ASSERT_NE(ring, nullptr) << now->objectName().toStdString();
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->geometry().intersects(now->geometry()) &&
                ring->geometry().united(now->geometry()) == ring->geometry())
        << now->objectName().toStdString() << ": the ring goes round it";
  }
  for (const char* name : {"Image2", "ImgTasto0", "ImgTasto1", "ImgTasto2", "ImgTasto3", "ImgTasto4", "ImgTasto5"}) {
    EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name << " in " << walked.join(' ').toStdString();
  }

  shared.Connected = 1;
  window->SetConnectionOK();
  struct Press {
    const char* key;
    Qt::Key with;
  };
  for (const Press p : {Press{"ImgTasto0", Qt::Key_Space}, Press{"ImgTasto3", Qt::Key_Return}}) {
    shared.KeyRequest = kIdle;
    auto* key = child<KeyPicture>(p.key);
    key->setFocus();
    QTest::keyPress(key, p.with);
    EXPECT_EQ(shared.KeyRequest, kPending) << p.key;
    EXPECT_EQ(shared.KeyIndex, key->index()) << p.key;
    EXPECT_TRUE(key->showsPressed()) << p.key;
    QTest::keyRelease(key, p.with);
    EXPECT_FALSE(key->showsPressed()) << p.key;
  }
  shared.KeyRequest = kIdle;
  for (const auto& [name, menu] : {std::pair{"ImgTasto4", "mnuPopUpChoc"}, std::pair{"ImgTasto5", "mnuPopUpRelance"}}) {
    auto* key = child<KeyPicture>(name);
    key->setFocus();
    QTest::keyClick(key, Qt::Key_Return);
    QMenu* popup = window->popupMenu(menu);
    EXPECT_TRUE(popup->isVisible()) << name;
    popup->hide();
  }
  EXPECT_EQ(shared.KeyRequest, kIdle);

  shared.Connected = 0;
  window->SetNoConnection();
  int prompts = 0;
  window->setPasswordPrompt([&] {
    ++prompts;
    shared.PasswordText = "wrong";
  });
  auto* logo = child<QWidget>("Image2");
  logo->setFocus();
  QTest::keyClick(logo, Qt::Key_Return);
  EXPECT_EQ(prompts, 0) << "a plain Return is a plain click";
  QTest::keyClick(logo, Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 1) << "Shift+Return is Shift + click";
  QTest::keyClick(logo, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 2);
}

}  // namespace
}  // namespace tarn

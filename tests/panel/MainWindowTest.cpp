// The main window offscreen: start-up settings, captions, menu states, the
// front panel fed from a display reply, keys and commands, access levels.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>

#include "link/Shared.h"
#include "panel/FrontPanelModel.h"
#include "panel/KeyPicture.h"
#include "panel/Passwords.h"
#include "panel/frmPannello.h"
#include "platform/Lamp.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

namespace tarn {
namespace {

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  std::filesystem::path settingsFile() const { return std::filesystem::path(dir.path().toStdString()) / "t.ini"; }

  // Settings written before the window starts.
  void preset(std::initializer_list<std::pair<const char*, const char*>> values) {
    SettingsStore s(settingsFile());
    for (const auto& [k, v] : values) s.set(k, v);
  }

  frmPannello& start() {
    settings = std::make_unique<SettingsStore>(settingsFile());
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    window->setQuitAction([this] { ++quits; });
    return *window;
  }

  bool enabled(const char* name) const {
    QAction* a = window->menuItem(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a != nullptr && a->isEnabled();
  }

  void feedDisplay(const char* line1, const char* line2, std::uint8_t leds, std::uint8_t cycle) {
    for (std::size_t i = 0; i < 16; ++i) {
      shared.Display.Line1[i] = static_cast<std::uint8_t>(i < std::strlen(line1) ? line1[i] : ' ');
      shared.Display.Line2[i] = static_cast<std::uint8_t>(i < std::strlen(line2) ? line2[i] : ' ');
    }
    shared.Display.PanelLeds = leds;
    shared.Display.CycleState = cycle;
    window->showDisplay();
  }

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
  std::unique_ptr<frmPannello> window;
  int quits = 0;
};

TEST_F(MainWindow, FirstStartWritesTheDefaultsAndSetsTheLinkIdle) {
  start();
  const char* created[] = {"NomS1", "NomS2", "NomS3", "NomS4", "NomS5", "MinS1", "MaxS1", "MinSP",
                           "MaxSP", "MinS3", "MaxS3", "MinS4", "MaxS4", "MinS5", "MaxS5", "AllS2",
                           "AllS3", "AllS4", "AllS5", "Anno", "Mese", "LogFolder", "LogFolderInput",
                           "FolderGraph"};
  for (const char* key : created) EXPECT_FALSE(settings->get(key).empty()) << key;
  for (const char* key : {"SupUseLev", "Sinottico", "NumeroPorta", "NumSinottico", "AllS1", "AllSP",
                          "LastMatricola", "DirSaveLog", "NameHotel"}) {
    EXPECT_FALSE(settings->contains(key)) << key;
  }
  EXPECT_EQ(settings->get("NomS2"), "SP");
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
  // The passwords are there, as hashes only.
  EXPECT_TRUE(PasswordMatches(settings->get("PwdAutor2"), "pliant"));
  EXPECT_EQ(settings->get("PwdAutor2").find("pliant"), std::string::npos);
}

TEST_F(MainWindow, StartKeepsStoredTextsAndFallsBackOnBadNumbers) {
  preset({{"MinS1", "abc"}, {"NomS3", ""}, {"Anno", "2011"}, {"SupUseLev", "abc"}, {"NumeroPorta", "300"},
          {"NumSinottico", "4"}, {"Sinottico", "/pics/cas1.jpg"}, {"PwdAutor3", ""}});
  start();
  EXPECT_EQ(settings->get("MinS1"), "abc");
  EXPECT_EQ(settings->get("NomS3"), "S3");
  EXPECT_EQ(settings->get("Anno"), "2011");
  EXPECT_EQ(shared.SuperUserLevel, 0);   // "abc": its default
  EXPECT_EQ(shared.ComPortNumber, 0);    // 300 is no byte: its default
  EXPECT_EQ(shared.SynopticNumber, 4);
  EXPECT_EQ(shared.SynopticPicture, "/pics/cas1.jpg");
  EXPECT_EQ(settings->get("PwdAutor3"), "");  // an emptied password stays empty: nobody gets in
  EXPECT_EQ(settings->get("SupUseLev"), "abc");
}

TEST_F(MainWindow, CaptionsDisconnectedAndConnected) {
  start();
  EXPECT_EQ(window->windowTitle().toStdString(), "TARN SCOPE  r 2. 1. 5");
  shared.ControllerAddress = 123;
  window->SetConnectionOK();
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
  for (const char* name : {"mnuNTarn", "mnuStop", "mnuViewEvenement", "mnuViewLog2", "mnuParameter",
                           "mnuUscita", "mnuAbout", "mnuDataFlash"}) {
    EXPECT_TRUE(enabled(name)) << name;
  }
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
    EXPECT_FALSE(enabled("mnuNTarn"));
    EXPECT_EQ(enabled("mnuUtils"), r.utils);
    EXPECT_EQ(enabled("mnuDataFlash"), r.dataFlash);
  }
  window->SetNoConnection();
  EXPECT_FALSE(enabled("mnuUtils"));
  EXPECT_TRUE(enabled("mnuDataFlash"));  // SetNoConnection leaves it
  EXPECT_TRUE(enabled("mnuNTarn"));
}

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

TEST_F(MainWindow, OutputsToggleUncoversTheBandAndBack) {
  start();
  window->show();
  const int normal = window->height();
  QAction* sortie = window->menuItem("mnuSortie");
  sortie->trigger();
  EXPECT_TRUE(sortie->isChecked());
  EXPECT_GT(window->height(), normal);
  EXPECT_TRUE(child<Lamp>("shpOut7")->isVisible());
  const QWidget* band = child<QWidget>("Shape1");
  EXPECT_LE(band->geometry().bottom(), window->centralWidget()->height());
  sortie->trigger();
  EXPECT_FALSE(sortie->isChecked());
  EXPECT_EQ(window->height(), normal);
}

TEST_F(MainWindow, QuitAndCloseEndTheProgram) {
  start();
  window->show();
  window->menuItem("mnuUscita")->trigger();
  EXPECT_EQ(quits, 1);
  window->menuItem("mnuExit2")->trigger();
  EXPECT_EQ(quits, 2);
  window->close();
  EXPECT_EQ(quits, 3);
}

TEST_F(MainWindow, StopPutsTheLinkIdleAndTheMenusDisconnected) {
  start();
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

}  // namespace
}  // namespace tarn

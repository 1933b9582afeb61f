// The main window offscreen: start-up settings, captions, the menu states
// that follow the connection and the access levels, and the levels' dialogs.

#include <fstream>

#include "panel/MainWindowFixture.h"

namespace tarn {
namespace {

// Starts from an empty settings file of its own, so every value checked is one the window writes
// or falls back to by itself. The second list must stay out of the file, so a start-up that writes
// back every key it reads would fail here.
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
  // Year and month are compared with the date taken at this line, not at start().
  EXPECT_EQ(settings->get("Anno"), std::to_string(QDate::currentDate().year()));
  EXPECT_EQ(settings->get("Mese"), std::to_string(QDate::currentDate().month()));
  // The link's values with nothing stored. CommState must be kStateIdle, the same state mnuStop
  // returns to below.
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

// Each preset pair checks one rule. A text that is not a number is kept as typed, and an empty
// name gets its default. A non-numeric or out-of-byte number falls back only in the shared state,
// and the stored text is left as it was.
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
  // The bad number is not rewritten: only SuperUserLevel falls back to 0.
  EXPECT_EQ(settings->get("SupUseLev"), "abc");
}

// A settings file that cannot be written is told at start-up, once, after the
// window shows (as "PARAMETRES" tells it); one that can gives no box.
TEST_F(MainWindow, AnUnwritableSettingsFileIsToldOnceAtStartUp) {
  // A regular file where the settings' folder should be: not even root writes there.
  const std::filesystem::path blocker = folder() / "blocker";
  std::ofstream(blocker) << "not a folder";
  // Each case builds a fresh store and window; told says whether exactly one box is expected.
  const struct {
    const char* what;
    std::filesystem::path file;
    bool told;
  } cases[] = {
      {"a file that can be written", settingsFile(), false},
      {"a file under a regular file", blocker / "TarnScope.ini", true},
      {"a folder in the file's place", folder(), true},
  };
  for (const auto& c : cases) {
    // The old window goes before the store it was built over is replaced on the next line.
    window.reset();
    messages.boxes.clear();
    settings = std::make_unique<SettingsStore>(c.file);
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    EXPECT_TRUE(messages.boxes.empty()) << c.what << ": not before the window shows";
    window->show();
    // Lets a report scheduled by show reach messages before the boxes are counted.
    QCoreApplication::processEvents();
    window->hide();
    window->show();  // a second show tells nothing more
    QCoreApplication::processEvents();
    if (!c.told) {
      EXPECT_TRUE(messages.boxes.empty()) << c.what << ": " << messages.texts().join('|').toStdString();
      continue;
    }
    // Exactly one box, even after the second show.
    ASSERT_EQ(messages.boxes.size(), 1u) << c.what;
    EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical) << c.what;
    EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::AbortRetryIgnore) << c.what;
    // Title and text are matched whole, and the text ends in c.file.string(). In the folder case
    // that is the folder path itself.
    EXPECT_EQ(messages.boxes[0].title, QStringLiteral("Error Number 13")) << c.what;
    EXPECT_EQ(messages.boxes[0].text.toStdString(), "Enregistrement impossible : " + c.file.string()) << c.what;
  }
}

// Once connected, the caption adds the controller address padded to four digits, so 123 shows as
// 0123. SetNoConnection brings back the bare caption.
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
  // mnuViewLog is both hidden and disabled, while mnuPstoPDF and mnuAbout2 are only checked as
  // hidden.
  EXPECT_FALSE(window->menuItem("mnuViewLog")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuViewLog")->isEnabled());
  EXPECT_FALSE(window->menuItem("mnuPstoPDF")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuAbout2")->isVisible());
  EXPECT_TRUE(window->menuItem("mnuExit2")->isVisible());
  EXPECT_FALSE(window->menuItem("mnuSortie")->isChecked());

  // A row gives the Utils and Data Flash states expected after reconnecting with that
  // SuperUserLevel.
  struct Row {
    std::uint8_t level;
    bool utils, dataFlash;
  };
  // Level 0 leaves Utils and Data Flash as they were (disabled, enabled).
  for (const Row r : {Row{0, false, true}, Row{5, true, false}, Row{kFactoryLevel, true, true}}) {
    SCOPED_TRACE(int(r.level));
    // SetNoConnection comes first so that SetConnectionOK reads the new level. Row order matters:
    // the level-0 row depends on Data Flash still being enabled from start. SetNoConnection does
    // not re-enable it, so after the level-5 row it would stay disabled.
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
  // After the kFactoryLevel row, Data Flash is still enabled here.
  EXPECT_TRUE(enabled("mnuDataFlash"));  // SetNoConnection leaves it
  EXPECT_TRUE(enabled("mnuNTarn"));
}

// mnuSortie is a checkable toggle. The first trigger makes the window taller and shows the output
// lamps down to shpOut7, and the second restores the exact height.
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
  // The band's bottom lies inside the central widget, so the taller window uncovers it whole.
  EXPECT_LE(band->geometry().bottom(), window->centralWidget()->height());
  sortie->trigger();
  EXPECT_FALSE(sortie->isChecked());
  EXPECT_EQ(window->height(), normal);
}

// quits counts calls to the callback start() passes to makeWindow. Each of the three ways out must
// reach it exactly once.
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
  // Stop also clears Connected and puts the menus back in their disconnected states.
  window->menuItem("mnuStop")->trigger();
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_EQ(shared.Connected, 0);
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
  // Also when no port is open.
  window->menuItem("mnuStop")->trigger();
  EXPECT_EQ(shared.CommState, kStateIdle);
}

// Level one needs no password: AuthLevel is set and LevelRequest raised with no prompt and no box.
TEST_F(MainWindow, AuthorisationOneSendsLevelOneWithoutAsking) {
  start();
  int prompts = 0;
  window->setPasswordPrompt([&] { ++prompts; });
  window->menuItem("mnuAutor1")->trigger();
  EXPECT_EQ(shared.AuthLevel, 1);
  EXPECT_EQ(shared.LevelRequest, kPending);
  EXPECT_EQ(prompts, 0);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(MainWindow, LevelsTwoAndThreeNeedTheirPasswordAndAGrantedRequest) {
  start();
  // The link writes to a line that never answers, so a sent level request stays pending until
  // serveLater serves it.
  polling();
  struct Row {
    int level;
    const char* typed;
    Outcome outcome;  // of the level request, when one is sent
    bool sent;
    const char* message;
    MessageIcon icon;
  };
  // With the right password the request is sent, and its outcome chooses the box: Ok has no icon,
  // while Failed or Cancelled are Critical. A wrong, differently cased or empty password sends
  // nothing, so "Bemuto" is refused where "bemuto" passes.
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
    SCOPED_TRACE(::testing::Message() << r.level << " " << r.typed);
    messages.boxes.clear();
    shared.LevelRequest = kIdle;
    shared.AuthLevel = 0;
    window->setPasswordPrompt([&] { shared.PasswordText = r.typed; });
    // The serve is scheduled before the trigger because the trigger waits on the request. The
    // timer then fires 30 ms into that wait.
    if (r.sent) serveLater(*window, shared, Request::Level, r.outcome);
    window->menuItem(r.level == 2 ? "mnuAutor2" : "mnuAutor3")->trigger();
    // AuthLevel is set whenever the password matched, whatever the outcome.
    EXPECT_EQ(shared.AuthLevel, r.sent ? r.level : 0);
    if (!r.sent) {
      EXPECT_EQ(shared.LevelRequest, kIdle);
    }
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.toStdString(), r.message);
    EXPECT_EQ(messages.boxes[0].icon, r.icon);
    EXPECT_EQ(messages.boxes[0].title.toStdString(), "Autorisation");
    EXPECT_TRUE(shared.PasswordText.empty());  // the typed text is not kept
  }
}

TEST_F(MainWindow, AnEmptyOrDamagedStoredPasswordLetsNobodyIn) {
  for (const char* stored : {"", "pliant", "sha256:00:00"}) {
    SCOPED_TRACE(stored);
    preset({{"PwdAutor2", stored}});
    start();
    // Typing the stored text itself is also tried. A stored value that is no hash of ours admits
    // nothing, even typed verbatim, and an empty stored value does not admit empty typing.
    for (const char* typed : {"", "pliant", stored}) {
      messages.boxes.clear();
      window->setPasswordPrompt([&] { shared.PasswordText = typed; });
      // The handler is called directly, not through the menu item.
      window->mnuAutor2_Click();
      EXPECT_EQ(shared.LevelRequest, kIdle) << typed;
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
    }
    // The window goes before the next preset rewrites the file and start() opens a new one.
    window.reset();
  }
}

// A stored level-3 hash replaces the factory password. "bemuto", accepted in the test above, is
// refused and sends nothing, and then "nouveau" goes through.
TEST_F(MainWindow, AStoredPasswordOfOurOwnReplacesTheFactoryOne) {
  preset({{"PwdAutor3", HashPassword("nouveau").c_str()}});
  start();
  polling();
  window->setPasswordPrompt([&] { shared.PasswordText = "bemuto"; });
  window->mnuAutor3_Click();
  EXPECT_EQ(shared.LevelRequest, kIdle);
  serveLater(*window, shared, Request::Level, Outcome::Ok);
  window->setPasswordPrompt([&] { shared.PasswordText = "nouveau"; });
  window->mnuAutor3_Click();
  EXPECT_EQ(shared.AuthLevel, 3);
  // Two boxes: the Critical refusal first, then the success with no icon.
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].icon, MessageIcon::None);
}

// Shift+click on Image2 prompts only while CommState is kStateIdle. The right password opens the
// level prompt, while a differently cased one prompts but opens nothing.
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

  QTest::mouseClick(image2, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(prompts, 0);
  // A CommState other than idle blocks the path even with Shift held.
  shared.CommState = 2;  // connected
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 0);
  shared.CommState = kStateIdle;
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(levelDialogs, 1);
  typed = "Maldivore";
  QTest::mouseClick(image2, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(levelDialogs, 1);
  EXPECT_TRUE(messages.boxes.empty());  // a wrong super-user password says nothing
}

// frmPassWord clears PasswordText when built, and typing alone does not set it. Only Return hands
// the text over and hides the dialog, and closing leaves it empty.
TEST_F(MainWindow, PasswordDialogHandsOverTheTextOnEnterOnly) {
  start();
  shared.PasswordText = "old";
  {
    frmPassWord dialog(shared);
    EXPECT_TRUE(shared.PasswordText.empty());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "  PassWord");
    auto* box = dialog.findChild<QLineEdit*>("Text1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    dialog.show();
    QTest::keyClicks(box, "pliant");
    EXPECT_TRUE(shared.PasswordText.empty());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(shared.PasswordText, "pliant");
    EXPECT_FALSE(dialog.isVisible());
  }
  {
    frmPassWord dialog(shared);
    dialog.show();
    QTest::keyClicks(dialog.findChild<QLineEdit*>("Text1"), "bemuto");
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
  // The level is read leniently. "2.5" gives 2 and "3.5" gives 4, so halves go to the even number.
  // "12abc" keeps its leading digits, "abc" gives 0 and " 99" skips the space. "300" and "-1" are
  // refused with one box, and the dialog stays open.
  const Row rows[] = {
      {"2.5", true, 2, "7"}, {"3.5", true, 4, "7"}, {"12abc", true, 12, "7"}, {"abc", true, 0, "7"},
      {" 99", false, 99, "99"}, {"5", false, 5, "5"}, {"300", false, -1, "7"}, {"-1", false, -1, "7"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Each row resets the stored and shared level to 7, so it starts from the same dialog: showing
    // 7 with the box ticked.
    settings->set("SupUseLev", "7");
    shared.SuperUserLevel = 7;
    messages.boxes.clear();
    frmSuperUserChange dialog(shared, *settings, messages);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "  Super User Level");
    auto* level = dialog.findChild<QLineEdit*>("txtLevel");
    auto* check = dialog.findChild<QCheckBox*>("Check1");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(level->text().toStdString(), "7");
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->text().toStdString(), "Only for this time");
    dialog.show();
    level->setText(QString::fromLatin1(r.typed));
    check->setChecked(r.onlyThisTime);
    QTest::mouseClick(dialog.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    if (r.level < 0) {
      EXPECT_EQ(shared.SuperUserLevel, 7);
      EXPECT_EQ(messages.boxes.size(), 1u);
      EXPECT_TRUE(dialog.isVisible());
    } else {
      EXPECT_EQ(shared.SuperUserLevel, r.level);
      EXPECT_TRUE(messages.boxes.empty());
      EXPECT_FALSE(dialog.isVisible());
    }
    // SupUseLev changes only when the box is unticked and the level is accepted; otherwise it
    // stays "7".
    EXPECT_EQ(settings->get("SupUseLev"), r.stored);
  }
  // "&Annuler" changes nothing.
  frmSuperUserChange dialog(shared, *settings, messages);
  dialog.show();
  // Both fields are changed before cancelling, so only Annuler explains why nothing is applied.
  dialog.findChild<QLineEdit*>("txtLevel")->setText("42");
  dialog.findChild<QCheckBox*>("Check1")->setChecked(false);
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmmdAnnulla"), Qt::LeftButton);
  EXPECT_EQ(shared.SuperUserLevel, 7);
  EXPECT_EQ(settings->get("SupUseLev"), "7");
}

}  // namespace
}  // namespace tarn

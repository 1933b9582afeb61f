// The main window offscreen while it waits for the board: the connection
// and the identification, a lost port, the download windows, and what may
// and may not start again during a wait.

#include <filesystem>
#include <new>
#include <system_error>

#include "common/RunTimeErrors.h"
#include "panel/MainWindowFixture.h"
#include "support/TempDir.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

// A line that takes every frame and never answers.
struct SilentLine : LinkPort {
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
  const Row rows[] = {
      {1, 8, QColor(0xE0, 0xE0, 0xE0), "Activation/D\xC3\xA9sactivation Circulateur solaire", false},
      {2, 1, QColor(0xC0, 0xC0, 0xFF), "Activation de la relance", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.generation);
    window->setWindowOpener(frmPannello::MenuWindow::Registry, [&] {
      shared.CommState = 2;
      shared.ControllerVersion = static_cast<std::int16_t>(r.generation);
      QTimer::singleShot(30, window.get(), [&] {
        EXPECT_EQ(shared.InfoRequest, kPending);
        shared.Info.InstallationFamily = r.family;
        shared.InfoRequest = kIdle;
        window->requestEvents().hook()(Request::Info, Outcome::Ok);
      });
    });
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
  dialogs.answers = {std::nullopt};
  window->menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(window->displayTimerActive());
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Save);
  EXPECT_EQ(dialogs.calls[0].filter.toStdString(), "Evenement Files (*.evn)|*.evn");

  // A name in a folder that is not there is refused before the window opens:
  // a box says why and the save box comes again (cancelled here).
  dialogs.answers = {QStringLiteral("/nowhere/x/events.evn"), std::nullopt};
  window->menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(messages.texts().join("|").toStdString(),
            "Impossible de cr\u00E9er le fichier /nowhere/x/events.evn : aucun fichier ou dossier de ce nom"
            " ; choisissez un autre nom ou un autre dossier");
  EXPECT_EQ(dialogs.calls.size(), 3u);

  const testing::TempDir folder("tarn-events");
  const std::string name = (folder / "events.evn").string();
  dialogs.answers = {QString::fromStdString(name)};
  window->menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(timerDuring);
  EXPECT_TRUE(window->displayTimerActive());
  EXPECT_EQ(shared.EventFileName, name);
}

TEST_F(MainWindow, ALostPortIsReportedOnceAndDisconnects) {
  start();
  shared.CommState = 2;
  shared.Connected = 1;
  window->SetConnectionOK();
  window->pollMachine().portLost("Le port de communication a disparu");
  window->pollMachine().portLost("Le port de communication a disparu");
  EXPECT_TRUE(messages.boxes.empty());  // never inside the link's own call
  ASSERT_TRUE(testing::WaitFor([&] { return !messages.boxes.empty(); })) << "the loss was never reported";
  QCoreApplication::processEvents();  // a second report, queued behind the first, would come now
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Le port de communication a disparu");
  EXPECT_EQ(shared.CommState, kStateIdle);
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
}

TEST_F(MainWindow, AFailingDownloadWindowShowsItsErrorAndTheDisplayTimerComesBack) {
  start();
  window->SetConnectionOK();
  window->setWindowOpener(frmPannello::MenuWindow::HistoryDownload,
                          [] { throw ProgramError("Fichier introuvable"); });
  window->menuItem("mnuLog")->trigger();
  EXPECT_TRUE(window->displayTimerActive());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Fichier introuvable");
  EXPECT_EQ(messages.boxes[0].title.toStdString(), "Error Number");
  EXPECT_EQ(messages.boxes[0].buttons, MessageButtons::AbortRetryIgnore);
  // A library's failure is shown by its standard description, never in the
  // library's own English words.
  window->setWindowOpener(frmPannello::MenuWindow::HistoryDownload, [] {
    throw std::filesystem::filesystem_error("cannot open", "/h/0012_20100513.log",
                                            std::make_error_code(std::errc::permission_denied));
  });
  window->menuItem("mnuLog")->trigger();
  window->setWindowOpener(frmPannello::MenuWindow::HistoryDownload, [] { throw std::bad_alloc(); });
  window->menuItem("mnuLog")->trigger();
  ASSERT_EQ(messages.boxes.size(), 3u);
  EXPECT_EQ(messages.boxes[1].text.toStdString(),
            "Erreur d'acc\u00E8s au chemin/fichier: \"/h/0012_20100513.log\" (permission refus\u00E9e)");
  EXPECT_EQ(messages.boxes[2].text.toStdString(), "M\u00E9moire insuffisante");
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
  window->menuItem("mnuAutor")->setEnabled(true);
  const char* linkItems[] = {"mnuNTarn", "mnuAutor", "mnuAutor1", "mnuAutor3", "mnuSupervision", "mnuEvenement",
                             "mnuLog", "mnuConfiguration", "mnuAttivaChoc", "mnuAttivaRelance"};
  std::map<std::string, bool> before;
  for (const char* name : linkItems) before[name] = enabled(name);
  std::map<std::string, bool> during;
  bool stopDuring = false, quitDuring = false;
  int prompts = 0;
  window->setPasswordPrompt([&] {
    ++prompts;
    shared.PasswordText = "pliant";
  });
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
  serveLater(*window, shared, Request::Level, Outcome::Ok, 60);
  window->mnuAutor2_Click();
  for (const char* name : linkItems) EXPECT_FALSE(during[name]) << name;
  EXPECT_TRUE(stopDuring);
  EXPECT_TRUE(quitDuring);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(shared.AuthLevel, 2);  // level 2 went out, nothing changed it
  EXPECT_EQ(shared.KeyRequest, kIdle);
  EXPECT_EQ(shared.CommandRequest, kIdle);
  ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("Autorisation activ\u00E9e !")});
  // back as they were
  for (const char* name : linkItems) EXPECT_EQ(enabled(name), before[name]) << name;

  // a state change during the wait takes effect once it has ended
  QTimer::singleShot(20, window.get(), [&] { window->SetNoConnection(); });
  serveLater(*window, shared, Request::Level, Outcome::Ok, 40);
  window->mnuAutor2_Click();
  EXPECT_TRUE(enabled("mnuNTarn"));
  EXPECT_FALSE(enabled("mnuSupervision"));
}

TEST_F(MainWindow, AFailedIdentificationForgetsThePreviousBoard) {
  start();
  polling();
  shared.Info.InstallationFamily = 8;
  shared.Info.ControllerNumber = 4321;
  serveLater(*window, shared, Request::Info, Outcome::Failed);
  window->identifyController();
  EXPECT_EQ(shared.Info.InstallationFamily, 0);
  EXPECT_EQ(shared.Info.ControllerNumber, 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Echec Identification");
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Critical);
  EXPECT_EQ(window->menuItem("mnuAttivaRelance")->text().toStdString(), "Activation de la relance");
  EXPECT_TRUE(window->menuItem("mnuDisattivaRelance")->isVisible());

  // the supervision opens on a fresh identification only
  window->SetConnectionOK();
  int opened = 0;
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
  QTimer::singleShot(20, [&] { window.reset(); });
  frmPannello* w = window.get();
  w->identifyController();
  EXPECT_EQ(window, nullptr);
  EXPECT_TRUE(messages.boxes.empty());
}

// Whatever closes the link puts the window in its disconnected state: the
// registry closing the port (a failed connection, the number write), Stop,
// a lost port.
TEST_F(MainWindow, WhateverClosesTheLinkDisconnectsTheWindow) {
  start();
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"registry", [this] { window->session().closePort(); }},
      {"stop", [this] { window->menuItem("mnuStop")->trigger(); }},
      {"lost", [this] { window->pollMachine().portLost("Le port de communication a disparu"); }},
  };
  for (const auto& [name, close] : roads) {
    SCOPED_TRACE(name);
    polling();
    shared.Connected = 1;
    window->SetConnectionOK();
    feedDisplay("TARN CONTROL", "S1 56", 0x01, 3);
    ASSERT_TRUE(enabled("mnuAutor"));
    close();
    ASSERT_TRUE(testing::WaitFor([&] { return enabled("mnuNTarn"); }, std::chrono::seconds(5)));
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

}  // namespace
}  // namespace tarn

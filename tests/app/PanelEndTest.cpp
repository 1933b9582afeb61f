// The program's start and end against the simulated board: what `tarnscope
// --connect` asks first, and a panel ended by the system (SIGTERM) in the
// middle of a download, which must end as "&Quitter" does.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTextDocument>
#include <algorithm>
#include <sqlite3.h>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <unistd.h>

#include "SimProcess.h"
#include "app/Openers.h"
#include "link/Shared.h"
#include "panel/MainWindowParts.h"
#include "panel/frmPannello.h"
#include "Modem.h"  // the simulator's modem: its flood
#include "platform/BoundedTextPane.h"
#include "platform/ControllerDatabase.h"
#include "platform/SettingsStore.h"
#include "platform/SystemQuit.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/SerialLocks.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The letter code of a request frame (";" + 4 address digits + 2 code digits).
char LetterOf(const std::string& frame) {
  return static_cast<char>(std::stoi(frame.substr(5, 2), nullptr, 16));
}

using testing::LocksOf;

// A main window with the program's openers, its settings and controller
// database in a folder of its own, and board 1234 on COM 1.
class Panel : public ::testing::Test, protected testing::MainWindowParts {
 protected:
  void SetUp() override {
    folder = dir.path();
    std::string error;
    ASSERT_TRUE(board.start(TARN_BIN_DIR "/tarn-sim", {"--number", "1234"}, &error)) << error;
    openSettings("settings.ini");
    settings->set("PortDevice1", board.device());
    settings->set("LastMatricola", "1234");
    ControllerDatabase db;
    ASSERT_TRUE(db.open(folder / "TarnControl.db"));
    ControllerRow row;
    row.NTARN = 1234;
    row.COM = "COM 1";
    row.TELEFONO = "0";
    row.VERSIONE = 2;
    ASSERT_TRUE(db.add(row));
  }

  // The panel as main.cpp starts it with --connect.
  void start(std::function<void()> quit = {}) {
    makeWindow(std::move(quit));
    OpenerOptions options;
    options.connectAtStart = true;
    options.databaseFile = folder / "TarnControl.db";
    InstallWindowOpeners(*window, options);
    window->session().setFrameTap([this](std::string_view f) { frames.emplace_back(f); });
    window->show();
  }
  void connectAtStart() {
    if (QAction* item = window->menuItem(QStringLiteral("mnuNTarn"))) item->trigger();
  }

  // Runs the panel's event loop until the application quits. At its start
  // the panel connects as --connect does, then `then` runs; from before the
  // connection on, `ready` is asked every 20 ms until it holds, when the
  // panel gets SIGTERM (as a logout or `kill` sends it) and `signalled` is
  // set. A panel that does not end fails the test (status 2), not the suite.
  // Returns the loop's status.
  int RunUntilSigterm(const std::function<bool()>& ready, const std::function<void()>& then = {}) {
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (signalled || !ready()) return;
      signalled = true;
      ::kill(::getpid(), SIGTERM);
    });
    QTimer::singleShot(0, window.get(), [&] {
      watch.start();
      connectAtStart();
      if (then) then();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(60000);
    return QApplication::exec();
  }

  void TearDown() override { window.reset(); }  // before the board and the frames go

  bool signalled = false;
  fs::path folder;
  sim::SimProcess board;
  std::vector<std::string> frames;
};

// The handshake ends before the 500 ms timer has raised the display: the
// display is still the first request served, before the identification.
TEST_F(Panel, ConnectAtStartServesTheDisplayFirst) {
  start([] {});
  connectAtStart();
  ASSERT_EQ(shared.Connected, 1) << messages.texts().join(QStringLiteral(" | ")).toStdString();
  std::string letters;
  for (const std::string& f : frames) letters += LetterOf(f);
  const auto first = letters.find_first_not_of('C');
  ASSERT_NE(first, std::string::npos) << letters;
  EXPECT_EQ(letters.substr(first, 2), "SI") << letters;
  EXPECT_EQ(shared.Info.InstallationFamily, 1);
}

// SIGTERM while an event download writes its file: the event loop quits,
// the port closes and its lock goes, no temporary is left in the folder, and
// the complete older file of that name stays as it was.
TEST_F(Panel, SigtermDuringADownloadEndsThePanelAsQuitterDoes) {
  start();  // the program's own "&Quitter": the application quits
  SystemQuit systemQuit([this] { window->menuItem(QStringLiteral("mnuUscita"))->trigger(); }, SystemQuit::kNoForcedEnd);
  ASSERT_TRUE(systemQuit.active());
  const fs::path events = folder / "events.evn";
  dialogs.answers.push_back(QString::fromStdString(events.string()));
  // A complete older file of that name: the cut download must not replace it.
  std::string older;
  for (int n = 0; n <= 1000; ++n) older += "older " + std::to_string(n) + "\r\n";
  std::ofstream(events, std::ios::binary) << older;

  bool lockWhileConnected = false;
  auto temporaries = [&] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path());
    return found;
  };
  const int rc = RunUntilSigterm(
      [&] {
        if (temporaries().empty()) return false;
        lockWhileConnected = !LocksOf(board.device()).empty();
        return true;
      },
      [this] { window->menuItem(QStringLiteral("mnuEvenement"))->trigger(); });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(signalled);
  EXPECT_TRUE(lockWhileConnected);
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(::tarn::testing::FileBytes(events), older);
  window.reset();  // main() returns: the window and its port go
  EXPECT_TRUE(LocksOf(board.device()).empty());
}

// A controller database whose TARN is a view with endless rows, at start-up
// with --connect: one box names it, nothing hangs, and SIGTERM still ends the
// panel from the registry's window.
TEST_F(Panel, ACraftedDatabaseAtStartUpGivesOneBoxAndSigtermStillEndsThePanel) {
  const fs::path file = folder / "TarnControl.db";
  fs::remove(file);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  const int made = sqlite3_exec(db,
                                "CREATE VIEW TARN AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) "
                                "SELECT x AS NTARN, '0' AS TELEFONO, 'COM 1' AS COM, 0 AS MODEM, 2 AS VERSIONE, "
                                "0 AS CAS, '' AS PICTURE, 0 AS SINOTTICO FROM n",
                                nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(made, SQLITE_OK);

  start();  // the program's own "&Quitter": the application quits
  SystemQuit systemQuit([this] { window->menuItem(QStringLiteral("mnuUscita"))->trigger(); }, SystemQuit::kNoForcedEnd);
  ASSERT_TRUE(systemQuit.active());
  bool registryShown = false;
  const int rc = RunUntilSigterm([&] {
    auto* registry = window->findChild<QDialog*>(QStringLiteral("frmNTarnControl"));
    registryShown = registry != nullptr && registry->isVisible();
    return registryShown;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(registryShown);
  EXPECT_TRUE(signalled);
  ASSERT_EQ(messages.boxes.size(), 1u) << messages.texts().join(QStringLiteral(" | ")).toStdString();
  EXPECT_TRUE(messages.boxes[0].text.startsWith(
      QStringLiteral("Error Number: 26; Description: la table TARN de ce fichier est une vue")))
      << messages.boxes[0].text.toStdString();
  EXPECT_EQ(shared.Connected, 0);
}

// A "modem" that answers the dial with a megabyte of text without line ends
// (a pty, a fast USB modem): the wait window's pane stays bounded while the
// flood runs, and SIGTERM then ends the panel as "&Quitter" does.
TEST_F(Panel, AModemFloodingTheLineLeavesThePaneBoundedAndSigtermEndsThePanel) {
  board.stop();
  std::string error;
  ASSERT_TRUE(board.start(TARN_BIN_DIR "/tarn-sim", {"--number", "1234", "--modem-fail", "flood"}, &error)) << error;
  settings->set("PortDevice1", board.device());
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(folder / "TarnControl.db"));
    ControllerRow row;
    row.NTARN = 1234;
    row.MODEM = true;
    row.TELEFONO = "0561234567";
    bool found = false;
    ASSERT_TRUE(db.update(row, found));
    ASSERT_TRUE(found);
  }
  start();  // the program's own "&Quitter": the application quits
  SystemQuit systemQuit([this] { window->menuItem(QStringLiteral("mnuUscita"))->trigger(); }, SystemQuit::kNoForcedEnd);
  ASSERT_TRUE(systemQuit.active());
  int mostLines = 0;
  const int rc = RunUntilSigterm([&] {
    auto* pane = window->findChild<BoundedTextPane*>(QStringLiteral("Text1"));
    if (pane == nullptr) return false;
    mostLines = std::max(mostLines, pane->document()->blockCount());
    return pane->toPlainText().endsWith(QLatin1String(sim::kFloodEnd));
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(signalled) << "the flood's end never reached the pane";
  EXPECT_GT(mostLines, 1);
  EXPECT_LE(mostLines, BoundedTextPane::kMaxLines);
  EXPECT_EQ(shared.Connected, 0);
}

// No factory password is in the program in clear text.
TEST(Program, HoldsNoClearPassword) {
  std::ifstream in(TARN_BIN_DIR "/tarnscope", std::ios::binary);
  ASSERT_TRUE(in.good());
  // In one read: the program with its debug information is tens of megabytes.
  std::string bytes(static_cast<std::size_t>(fs::file_size(TARN_BIN_DIR "/tarnscope")), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_GT(bytes.size(), 100000u);
  for (const std::string word : {"pliant", "bemuto", "maldivore"}) {
    for (auto at = bytes.find(word); at != std::string::npos; at = bytes.find(word, at + 1)) {
      const bool letterBefore = at > 0 && std::isalpha(static_cast<unsigned char>(bytes[at - 1]));
      EXPECT_TRUE(letterBefore) << word << " at " << at;  // "compliant" is no password
    }
  }
}

}  // namespace
}  // namespace tarn

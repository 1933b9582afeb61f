// The download windows offscreen: frmTabLog, frmScaricaLog and
// frmDownLEvenement against the board model ticking in the event loop, their
// refused and accepted closes, the range blink, the folder choice, failed
// requests, and the main window's menu entries that open them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "TestFiles.h"
#include "app/RecordsDownloadOpeners.h"
#include "panel/frmPannello.h"
#include "platform/RequestWaiter.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "records/frmDownLEvenement.h"
#include "records/frmRdLog.h"
#include "records/frmRecuperoLog.h"
#include "records/frmScaricaLog.h"
#include "records/frmTabLog.h"
#include "support/Watchdog.h"

namespace tarn {
namespace {

// A wait that never ends stops the program within seconds, naming the test.
TARN_WATCH_EVERY_TEST(std::chrono::seconds(20));


using test::CrLfLines;
using test::ReadBytes;

const ClockTime kNow{2027, 1, 5, 9, 8, 7};

// The board model served by the real poll machine, ten ticks on every pass
// of the event loop (a request takes nine: at most one is served a pass, as
// the window raises the next one from the event loop); lowered flags reach
// the windows through RequestEvents. `everyTick` runs before each batch of
// ticks.
class TickingBoard {
 public:
  TickingBoard(Shared& s, RequestEvents& events) : rig(s, Config()) {
    rig.machine.onServed = events.hook();
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (everyTick) everyTick();
      for (int k = 0; k < 10 && timer.isActive(); ++k) rig.pump();
    });
    timer.start(0);
  }
  static sim::BoardConfig Config() {
    sim::BoardConfig c;
    c.number = 12;
    c.historyEnd = {2027, 1, 5};
    return c;
  }
  test::BoardRig rig;
  QTimer timer;
  std::function<void()> everyTick;
};

// Stands in for a dead link: every request fails at once.
void FailEverything(RequestEvents& events, Shared& s) {
  QObject::connect(&events, &RequestEvents::served, [] {});
  auto* t = new QTimer(&events);
  QObject::connect(t, &QTimer::timeout, [&events, &s] {
    for (std::size_t k = 0; k < kRequestCount; ++k) {
      const auto r = static_cast<Request>(k);
      if (s.flag(r) == kPending) {
        s.flag(r) = kIdle;
        s.outcome(r) = Outcome::Failed;
        emit events.served(r, Outcome::Failed);
      }
    }
  });
  t->start(1);
}

template <class T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

class RecordsWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = std::filesystem::path(dir.path().toStdString());
    settings = std::make_unique<SettingsStore>(folder / "t.ini");
  }

  void fillTable() {
    s.DayTable.fill(EmptyDayEntry());
    for (int i = 0; i < 3; ++i)
      s.DayTable[static_cast<std::size_t>(i)] = DayEntry{static_cast<std::int16_t>(13 - i), static_cast<std::uint8_t>(5 - i), 1, 27, 0};
  }

  std::unique_ptr<frmScaricaLog> downloadWindow() {
    auto w = std::make_unique<frmScaricaLog>(s, events, *settings, messages, dialogs, nullptr, [] { return kNow; });
    return w;
  }

  QTemporaryDir dir;
  std::filesystem::path folder;
  Shared s;
  RequestEvents events;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  std::unique_ptr<SettingsStore> settings;
};

TEST_F(RecordsWindows, DayTableReadsFortyEntriesAndClosesItself) {
  TickingBoard board(s, events);
  frmTabLog w(s, events, messages);
  bool refused = false;
  int progressAt20 = -1;
  board.everyTick = [&] {
    if (w.reading() && s.DayTableIndex == 20 && progressAt20 < 0) {
      progressAt20 = Child<QProgressBar>(w, "Progress1")->value();
      w.close();  // the close box is refused while reading
      refused = w.isVisible();
    }
  };
  EXPECT_EQ(w.windowTitle().toStdString(), "  Tableau jours historique");
  EXPECT_EQ(Child<QPushButton>(w, "cmdAnnulla")->text().toStdString(), "&Annuler");
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_TRUE(refused);
  EXPECT_EQ(progressAt20, 20);
  EXPECT_EQ(Child<QProgressBar>(w, "Progress1")->maximum(), 39);
  EXPECT_EQ(board.rig.values('T').size(), 40u);
  EXPECT_EQ(s.DayTable[0].Slot, 13);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(RecordsWindows, DayTableFailureShowsOneBox) {
  FailEverything(events, s);
  frmTabLog w(s, events, messages);
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Echec lecture tableau jours historique")});
  EXPECT_EQ(s.DayTable[0].Day, kEmptyDay);
}

TEST_F(RecordsWindows, DownloadWindowFillsItsListsOnFirstShowOnly) {
  fillTable();
  s.DayTable[0].Day = 6;  // read out of order: sorted at the first show
  auto w = downloadWindow();
  w->show();
  auto* dal = Child<QComboBox>(*w, "cmbDal");
  auto* al = Child<QComboBox>(*w, "cmbAl");
  ASSERT_EQ(dal->count(), 3);
  EXPECT_EQ(dal->itemText(0).toStdString(), "03/01/2027");
  EXPECT_EQ(dal->itemText(2).toStdString(), "06/01/2027");
  EXPECT_EQ(dal->currentIndex(), 0);
  EXPECT_EQ(al->currentIndex(), 2);
  EXPECT_EQ(Child<QLineEdit>(*w, "txtDirettorio")->text(), QDir::homePath() + "/");
  EXPECT_TRUE(Child<QCheckBox>(*w, "chkSovrascrivi")->isChecked());
  EXPECT_FALSE(Child<QPlainTextEdit>(*w, "txtDettagli")->isVisible());
  // A box or another window activates it again: nothing is added.
  w->hide();
  w->show();
  QApplication::setActiveWindow(w.get());
  EXPECT_EQ(dal->count(), 3);
  EXPECT_EQ(al->count(), 3);
}

TEST_F(RecordsWindows, EmptyListsSayNoDayIsStored) {
  s.DayTable.fill(EmptyDayEntry());
  auto w = downloadWindow();
  w->show();
  EXPECT_EQ(Child<QComboBox>(*w, "cmbAl")->currentIndex(), -1);
  QTest::mouseClick(Child<QPushButton>(*w, "cmdApplica"), Qt::LeftButton);
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Aucun jour enregistr\u00E9")});
}

TEST_F(RecordsWindows, ReversedRangeBlinksRedOnTicksOneThreeAndFive) {
  fillTable();
  auto w = downloadWindow();
  w->show();
  Child<QComboBox>(*w, "cmbDal")->setCurrentIndex(2);
  Child<QComboBox>(*w, "cmbAl")->setCurrentIndex(0);
  QTest::mouseClick(Child<QPushButton>(*w, "cmdApplica"), Qt::LeftButton);
  auto* timer = Child<QTimer>(*w, "Timer1");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 500);
  auto red = [&](const char* name) { return Child<QComboBox>(*w, name)->styleSheet().contains("255, 0, 0"); };
  std::vector<bool> seen;
  for (int tick = 1; tick <= 6; ++tick) {
    w->Timer1_Timer();
    EXPECT_EQ(red("cmbDal"), red("cmbAl"));
    seen.push_back(red("cmbDal"));
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(RecordsWindows, FolderChoiceGetsItsSeparatorAndIsKept) {
  fillTable();
  auto w = downloadWindow();
  w->show();
  dialogs.answers = {QStringLiteral("/data/logs"), std::nullopt, QStringLiteral("/")};
  w->cmdSeleziona_Click();
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].kind, FakeFileDialogs::Kind::Folder);
  EXPECT_EQ(dialogs.calls[0].title.toStdString(), "Selezionare la posizione dove memorizzare i file ");
  EXPECT_EQ(Child<QLineEdit>(*w, "txtDirettorio")->text().toStdString(), "/data/logs/");
  EXPECT_EQ(settings->get("DirSaveLog"), "/data/logs/");
  w->cmdSeleziona_Click();  // cancelled: nothing changes
  EXPECT_EQ(settings->get("DirSaveLog"), "/data/logs/");
  w->cmdSeleziona_Click();
  EXPECT_EQ(settings->get("DirSaveLog"), "/");
}

TEST_F(RecordsWindows, DetailsToggle) {
  fillTable();
  auto w = downloadWindow();
  w->show();
  QApplication::processEvents();
  const int collapsed = w->height();
  auto* toggle = Child<QPushButton>(*w, "Command1");
  EXPECT_EQ(toggle->text().toStdString(), "&D\u00E9tails >>");
  QTest::mouseClick(toggle, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Child<QPlainTextEdit>(*w, "txtDettagli")->isVisible());
  EXPECT_EQ(toggle->text().toStdString(), "&D\u00E9tails <<");
  EXPECT_GT(w->height(), collapsed);
  QTest::mouseClick(toggle, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(toggle->text().toStdString(), "&D\u00E9tails >>");
  EXPECT_EQ(w->height(), collapsed);
}

TEST_F(RecordsWindows, DownloadRunRefusesTheCloseBoxAndStopsOnTerminer) {
  fillTable();
  TickingBoard board(s, events);
  settings->set("DirSaveLog", folder.string());  // typed without its separator
  auto w = downloadWindow();
  w->show();
  bool disabledDuring = false, visibleAfterClose = false;
  board.everyTick = [&] {
    if (s.LogPageRequest == kPending && s.LogSampleIndex == 11 * 720 + 100 && !disabledDuring) {
      disabledDuring = !Child<QPushButton>(*w, "cmdApplica")->isEnabled() &&
                       !Child<QComboBox>(*w, "cmbDal")->isEnabled() &&
                       !Child<QLineEdit>(*w, "txtDirettorio")->isEnabled();
      w->close();
      visibleAfterClose = w->isVisible();
      QTest::mouseClick(Child<QPushButton>(*w, "cmdAnnulla"), Qt::LeftButton);  // "&Terminer"
    }
  };
  QTest::mouseClick(Child<QPushButton>(*w, "cmdApplica"), Qt::LeftButton);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(w->isVisible());  // a stop leaves the window open
  EXPECT_EQ(w->lastEnd(), HistoryDownload::End::Stopped);
  EXPECT_TRUE(Child<QPushButton>(*w, "cmdApplica")->isEnabled());
  // The oldest day (slot 11) stopped during its 11th page.
  EXPECT_EQ(CrLfLines(ReadBytes(folder / "0012_20270103.log")).size(), 111u);
  EXPECT_FALSE(std::filesystem::exists(folder / "0012_20270104.log"));
  const QString details = Child<QPlainTextEdit>(*w, "txtDettagli")->toPlainText();
  EXPECT_TRUE(details.endsWith(QStringLiteral("  ok \nannul\u00E9 !\n"))) << details.toStdString();
  EXPECT_EQ(Child<QProgressBar>(*w, "prgGiorno")->value(), 14);
  // Idle again: "&Terminer" closes the window.
  QTest::mouseClick(Child<QPushButton>(*w, "cmdAnnulla"), Qt::LeftButton);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(RecordsWindows, DownloadWindowShowsAFailedPage) {
  fillTable();
  FailEverything(events, s);
  s.ControllerAddress = 12;
  settings->set("DirSaveLog", folder.string() + "/");
  auto w = downloadWindow();
  w->show();
  QTest::mouseClick(Child<QPushButton>(*w, "cmdApplica"), Qt::LeftButton);
  EXPECT_EQ(w->lastEnd(), HistoryDownload::End::CommFailed);
  const auto path = folder / "0012_20270103.log";
  EXPECT_EQ(messages.texts().join("|").toStdString(), "Echec communication : " + path.string());
  EXPECT_FALSE(std::filesystem::exists(path));  // not one page came: no header-only file
  EXPECT_TRUE(Child<QPushButton>(*w, "cmdApplica")->isEnabled());
}

TEST_F(RecordsWindows, EventWindowWritesTheFileAndClosesItself) {
  TickingBoard board(s, events);
  s.EventFileName = (folder / "a.evn").string();
  frmDownLEvenement w(s, events, messages, nullptr, [] { return kNow; });
  EXPECT_EQ(w.windowTitle().toStdString(), "  T\u00E9l\u00E9charger Ev\u00E8nements");
  EXPECT_EQ(Child<QPushButton>(w, "cmdAnnulla")->text().toStdString(), "&Fermer");
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_EQ(w.lastEnd(), EventDownload::End::Done);
  EXPECT_EQ(CrLfLines(ReadBytes(folder / "a.evn")).size(), 1u + sim::kStoredEvents);
  EXPECT_EQ(Child<QLabel>(w, "Label2")->text().left(4).toStdString(), "047 ");
  EXPECT_EQ(Child<QProgressBar>(w, "prgEvenements")->value(), 999);
}

TEST_F(RecordsWindows, EventWindowStopsOnFermerAndOnTheCloseBox) {
  for (bool closeBox : {false, true}) {
    Shared fresh;
    s = fresh;
    RequestEvents ev;
    TickingBoard board(s, ev);
    s.EventFileName = (folder / "a.evn").string();
    frmDownLEvenement w(s, ev, messages, nullptr, [] { return kNow; });
    board.everyTick = [&] {
      if (s.EventRequest == kPending && s.EventIndex == 10) {
        board.timer.stop();  // the board stops answering; the wait goes on
        if (closeBox) w.close();
        else QTest::mouseClick(Child<QPushButton>(w, "cmdAnnulla"), Qt::LeftButton);
      }
    };
    w.exec();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.lastEnd(), EventDownload::End::Stopped) << closeBox;
    // The window that gave its wait up withdrew its request: a later download
    // cannot take this event's answer for its own.
    EXPECT_EQ(s.EventRequest, kIdle) << closeBox;
    EXPECT_EQ(CrLfLines(ReadBytes(folder / "a.evn")).size(), 11u) << closeBox;
    EXPECT_TRUE(messages.boxes.empty());
  }
}

TEST_F(RecordsWindows, EventWindowShowsAFailedEvent) {
  FailEverything(events, s);
  s.EventFileName = (folder / "a.evn").string();
  frmDownLEvenement w(s, events, messages, nullptr, [] { return kNow; });
  EXPECT_EQ(w.exec(), QDialog::Accepted);
  EXPECT_EQ(w.lastEnd(), EventDownload::End::CommFailed);
  // Not one event came: no file (not even its header alone), and the box says so.
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Echec communication (\u00E9v\u00E8nement 000)\n"
                                                         "aucun fichier \u00E9crit : rien re\u00E7u")});
  EXPECT_FALSE(std::filesystem::exists(folder / "a.evn"));
}

// "&Quitter" or a signal (SystemQuit ends the program the same way) during a
// download: every event loop ends, the wait of the window too. The day or the
// event file ends as ended by the system, not as a failed request, no box is
// shown, and a complete older file of that name stays as it was.
TEST_F(RecordsWindows, QuitDuringADownloadKeepsACompleteOlderFile) {
  std::string older;
  for (int k = 0; k < 721; ++k) older += "older " + std::to_string(k) + "\r\n";
  for (bool events : {false, true}) {
    SCOPED_TRACE(events ? "event window" : "history window");
    Shared fresh;
    s = fresh;
    RequestEvents ev;
    TickingBoard board(s, ev);
    FakeMessages boxes;
    const auto path = events ? folder / "a.evn" : folder / "0012_20270103.log";
    test::WriteBytes(path, older);
    bool quit = false;
    board.everyTick = [&] {
      const bool cut = events ? s.EventRequest == kPending && s.EventIndex == 10
                              : s.LogPageRequest == kPending && s.LogSampleIndex == 11 * 720 + 50;
      if (cut && !quit) {
        quit = true;
        QCoreApplication::exit(0);  // what "&Quitter" does
      }
    };
    std::string details;
    int end = -1;
    // Inside the application's own loop, as in the program: its return lets
    // later loops run again.
    QTimer::singleShot(0, [&] {
      if (events) {
        s.EventFileName = path.string();
        frmDownLEvenement w(s, ev, boxes, nullptr, [] { return kNow; });
        end = static_cast<int>(w.Form_Activate());
        EXPECT_EQ(w.lastEnd(), EventDownload::End::SystemEnd);
      } else {
        fillTable();
        settings->set("DirSaveLog", folder.string() + "/");
        frmScaricaLog w(s, ev, *settings, boxes, dialogs, nullptr, [] { return kNow; });
        w.show();
        QTest::mouseClick(Child<QPushButton>(w, "cmdApplica"), Qt::LeftButton);
        end = static_cast<int>(w.lastEnd());
        EXPECT_EQ(w.lastEnd(), HistoryDownload::End::SystemEnd);
        details = Child<QPlainTextEdit>(w, "txtDettagli")->toPlainText().toStdString();
      }
    });
    QApplication::exec();
    EXPECT_TRUE(quit);
    EXPECT_NE(end, -1);
    EXPECT_EQ(ReadBytes(path), older);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
    if (!events) {
      EXPECT_TRUE(details.ends_with("  interrompu : fin du programme\n  fichier existant conserv\u00E9 (721 lignes)\n"))
          << details;
    }
    for (const auto& e : std::filesystem::directory_iterator(folder))
      EXPECT_NE(e.path().filename().string().front(), '.') << "a temporary is left: " << e.path();
  }
}

TEST_F(RecordsWindows, WindowsNothingOpensStillWork) {
  TickingBoard board(s, events);
  s.EventFileName = (folder / "day.log").string();
  s.LogStartSample = 13 * 720;
  s.LogHeaderText = "05/01/2027";
  s.LogDay = 5;
  frmRdLog rd(s, events, messages);
  EXPECT_EQ(rd.windowTitle().toStdString(), "  Charger historique");
  EXPECT_EQ(rd.Form_Activate(), OneDayLoader::End::Done);
  EXPECT_EQ(CrLfLines(ReadBytes(folder / "day.log")).size(), 721u);
  EXPECT_EQ(Child<QPlainTextEdit>(rd, "Text1")->blockCount(), 721);

  frmRecuperoLog rec(s, events, messages, nullptr, [] { return ClockTime{2027, 1, 4}; });
  EXPECT_EQ(rec.Form_Activate(), std::optional<int>(1));
  EXPECT_EQ(Child<QLabel>(rec, "Label1")->text().toStdString(), "Recupero log");
}

// The main window's menu: day table, then the download window; the event
// window after the save box; the display timer off meanwhile, on afterwards.
TEST_F(RecordsWindows, MenusOpenTheWindowsWithoutTheDisplayTimer) {
  frmPannello window(s, *settings, messages, dialogs);
  window.setQuitAction([] {});
  InstallRecordsDownloadOpeners(window);
  // A board that never answers: every request fails after its tries.
  struct Silent : LinkPort {
    bool write(std::string_view) override { return true; }
  } silent;
  window.setFramePort(&silent);
  // Nothing answers: the tries are counted in ticks, and the tick runs on
  // every pass of the event loop instead of every 25 ms.
  window.session().setCommPeriodMs(0);
  window.SetConnectionOK();
  s.LinkMode = tarn::LinkMode::Direct;
  window.pollMachine().startPolling();
  window.show();

  std::vector<std::string> opened;
  bool timerOn = true;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    const std::string name = modal->objectName().toStdString();
    if (opened.empty() || opened.back() != name) {
      opened.push_back(name);
      timerOn = timerOn && window.displayTimerActive();
    }
    if (name == "frmScaricaLog") QTest::mouseClick(modal->findChild<QPushButton*>("cmdAnnulla"), Qt::LeftButton);
  });
  watch.start(0);  // a window that fails at once is still seen
  window.menuItem("mnuLog")->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmTabLog", "frmScaricaLog"}));
  EXPECT_FALSE(timerOn);
  EXPECT_TRUE(window.displayTimerActive());

  opened.clear();
  timerOn = true;
  dialogs.answers = {QString::fromStdString((folder / "e.evn").string())};
  window.menuItem("mnuEvenement")->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"frmDownLEvenement"}));
  EXPECT_FALSE(timerOn);
  EXPECT_TRUE(window.displayTimerActive());
  EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Echec lecture tableau jours historique"),
                                           QStringLiteral("Echec communication (\u00E9v\u00E8nement 000)\n"
                                                          "aucun fichier \u00E9crit : rien re\u00E7u")}));
  window.setFramePort(nullptr);
}

}  // namespace
}  // namespace tarn

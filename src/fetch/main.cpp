// tarn-fetch: the history of Tarn Control boards collected without a window,
// for a timer of the service manager. QtCore and the serial port only.

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Version.h"
#include "fetch/FetchCommandLine.h"
#include "fetch/FetchReport.h"
#include "fetch/FetchRun.h"
#include "link/Shared.h"
#include "platform/ControllerDatabase.h"
#include "platform/LinkSession.h"
#include "platform/PortCatalog.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/SystemQuit.h"

namespace {

// Lines to stdout, with the progress bar of a terminal kept on the last line.
class Console {
 public:
  explicit Console(bool quiet) : quiet_(quiet), bar_(!quiet && ::isatty(STDOUT_FILENO) == 1) {}
  ~Console() { clearBar(); }

  void line(const std::string& text) {
    if (quiet_) return;
    clearBar();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
  void failure(const std::string& text) {
    clearBar();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
  void progress(int day, int days, int percent) {
    if (!bar_) return;
    std::printf("\r%s\033[K", tarn::ProgressBar(day, days, percent).c_str());
    std::fflush(stdout);
    shown_ = true;
  }

 private:
  void clearBar() {
    if (!shown_) return;
    std::printf("\r\033[K");
    std::fflush(stdout);
    shown_ = false;
  }
  bool quiet_;
  bool bar_;
  bool shown_ = false;
};

// The history folder setting's default, as the panel's download window has it.
std::string HomeFolder() { return (QDir::homePath() + QLatin1Char('/')).toStdString(); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tarn::FetchCommandLine line = tarn::ParseFetchCommandLine(arguments, tarn::VersionText());
  if (line.action != tarn::FetchCommandLine::Action::Run) {
    std::fputs(line.text.c_str(), line.action == tarn::FetchCommandLine::Action::Refuse ? stderr : stdout);
    return line.exitCode;
  }

  QCoreApplication app(argc, argv);
  // The panel's name: the same per-user data folder (the controller database).
  QCoreApplication::setApplicationName(QStringLiteral("TarnScope"));
  Console console(line.quiet);
  // SIGTERM, SIGINT, SIGHUP: every wait ends, the day being written ends as
  // the panel's end leaves it, the port closes. Set up before the settings
  // and the database are read: an end asked during either is guaranteed too.
  tarn::FetchRun* runAtEnd = nullptr;
  bool signalled = false;
  tarn::SystemQuit systemQuit(
      [&] {
        signalled = true;
        if (runAtEnd != nullptr) runAtEnd->requestEnd();
        QCoreApplication::exit(tarn::kFetchPartial);
      },
      tarn::kFetchPartial);

  tarn::SettingsStore settings;
  if (const std::string problem = settings.readProblem(); !problem.empty()) {
    console.failure(problem);
    return tarn::kFetchUsage;
  }
  // No database: no controller to fetch, and none is made (opening would
  // create an empty one).
  const std::filesystem::path dbFile = tarn::ControllerDatabaseFile();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(dbFile, ec))) {
    if (line.all) console.failure(tarn::kFetchNoDatabaseText + dbFile.string());
    for (const std::int32_t number : line.numbers) console.failure(tarn::kFetchNoRowText + std::to_string(number));
    return tarn::kFetchUnreachable;
  }
  tarn::ControllerDatabase db;
  if (!db.open(dbFile)) {
    console.failure(db.error().text());
    return tarn::kFetchUnreachable;
  }
  std::vector<std::int32_t> numbers = line.numbers;
  if (line.all) {
    std::vector<tarn::ControllerRow> rows;
    if (!db.list(rows)) {
      console.failure(db.error().text());
      return tarn::kFetchUnreachable;
    }
    if (rows.empty() && numbers.empty()) {
      console.failure(tarn::kFetchNoControllerText + dbFile.string());
      return tarn::kFetchUnreachable;
    }
    for (const tarn::ControllerRow& row : rows) numbers.push_back(row.NTARN);
    std::sort(numbers.begin(), numbers.end());  // in the order of their numbers
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  }

  tarn::FetchSetup setup;
  const std::string stored = settings.get("DirSaveLog");
  setup.folder = line.folder ? *line.folder : stored.empty() ? HomeFolder() : stored;
  setup.lastDays = line.lastDays;
  setup.events = line.events;
  setup.now = tarn::LocalClockNow();

  tarn::Shared shared;
  shared.UseLRC = 1;
  shared.ControllerAddress = 11111;
  shared.CommState = tarn::kStateIdle;
  tarn::PortCatalog catalog(settings);
  tarn::LinkSession session(shared, &catalog);
  // A simulated board in another process (tests, benchmarks) takes the idle
  // ticks at once; a real board always gets the panel's 25 ms tick.
  if (const char* fast = std::getenv("TARN_IDLE_TICKS_AT_ONCE"); fast != nullptr && std::string(fast) == "1")
    session.setIdleTicksAtOnce(true);

  tarn::FetchRun run(shared, session, db,
                     {[&](const std::string& t) { console.line(t); },
                      [&](const std::string& t) { console.failure(t); },
                      [&](int day, int days, int percent) { console.progress(day, days, percent); }});
  runAtEnd = &run;

  int status = tarn::kFetchOk;
  QTimer::singleShot(0, &app, [&] {
    for (const std::int32_t number : numbers) {
      if (run.ending() || signalled) break;
      status = tarn::WorseStatus(status, run.fetch(number, setup));
    }
    if (run.ending()) status = tarn::WorseStatus(status, tarn::kFetchPartial);
    QCoreApplication::exit(status);
  });
  app.exec();
  session.stop();
  if (run.ending() || signalled) status = tarn::WorseStatus(status, tarn::kFetchPartial);
  return status;
}

// tarn-report: the monthly statistics report of Tarn Control boards written
// without a window, for a timer of the service manager. Of Qt only what the
// platform core carries (QtCore for the settings store, the program folder
// and the locale; the serial port unused), never a display.

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "common/Version.h"
#include "platform/ControllerDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/SystemQuit.h"
#include "report/ReportCommandLine.h"
#include "report/ReportRun.h"

namespace {

void Line(bool quiet, const std::string& text) {
  if (quiet) return;
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void Failure(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

tarn::ReportMonth ThisMonth() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1};
}

// The means' decimal separator as the panel's month dialog takes it: the
// locale's, or "." when it is not one ASCII character.
std::string LocaleSeparator() {
  const QString point = QLocale::system().decimalPoint();
  if (point.size() == 1 && point.at(0).unicode() < 0x80) return std::string(1, static_cast<char>(point.at(0).unicode()));
  return ".";
}

// The history folder setting's default, as the panel's download window has it.
std::string HomeFolder() { return (QDir::homePath() + QLatin1Char('/')).toStdString(); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tarn::ReportCommandLine line = tarn::ParseReportCommandLine(arguments, ThisMonth(), tarn::VersionText());
  if (line.action != tarn::ReportCommandLine::Action::Run) {
    std::fputs(line.text.c_str(), line.action == tarn::ReportCommandLine::Action::Refuse ? stderr : stdout);
    return line.exitCode;
  }

  QCoreApplication app(argc, argv);
  // The panel's name: the same per-user data folder (the controller database).
  QCoreApplication::setApplicationName(QStringLiteral("TarnScope"));
  // SIGTERM, SIGINT, SIGHUP: the report being written ends complete (it takes
  // a moment, and its file only appears whole), no further one is begun. Set
  // up before the settings and the database are read, so that an end asked
  // during either is guaranteed too (a forced end after 2 s exits 1).
  bool ending = false;
  tarn::SystemQuit systemQuit(
      [&ending] {
        ending = true;
        QCoreApplication::exit(tarn::kReportPartial);
      },
      tarn::kReportPartial);

  tarn::SettingsStore settings;
  if (const std::string problem = settings.readProblem(); !problem.empty()) {
    Failure(problem);
    return tarn::kReportUsage;
  }
  tarn::ControllerDatabase db;
  if (!db.open(tarn::ControllerDatabaseFile())) {
    Failure(db.error().text());
    return tarn::kReportFolder;
  }
  std::vector<std::int32_t> numbers = line.numbers;
  if (line.all) {
    std::vector<tarn::ControllerRow> rows;
    if (!db.list(rows)) {
      Failure(db.error().text());
      return tarn::kReportFolder;
    }
    for (const tarn::ControllerRow& row : rows) numbers.push_back(row.NTARN);
    std::sort(numbers.begin(), numbers.end());  // in the order of their numbers
  }

  tarn::ReportSetup setup;
  const std::string stored = settings.get("DirSaveLog");
  setup.folder = line.folder ? *line.folder : stored.empty() ? HomeFolder() : stored;
  if (line.output) setup.output = *line.output;
  if (line.outputFolder) setup.outputFolder = *line.outputFolder;
  setup.month = line.month;
  setup.alarmsExit = line.alarmsExit;
  setup.fontsFolder = tarn::ProgramFolder() / "Fonts";
  setup.separator = LocaleSeparator();

  // The alarm flags go through the panel's settings store: its lock, and a
  // whole file in place, so a panel reading it meanwhile never sees half of one.
  tarn::ReportRun run([&settings](std::string_view key) { return settings.get(key); },
                      [&settings](std::string_view key, const std::string& value) -> std::optional<std::string> {
                        if (settings.set(key, value)) return std::nullopt;
                        return tarn::SettingsRefusedDescription(settings.fileName());
                      },
                      db, {[&](const std::string& t) { Line(line.quiet, t); }, Failure});

  int status = tarn::kReportOk;
  QTimer::singleShot(0, &app, [&] {
    for (const std::int32_t number : numbers) {
      QCoreApplication::processEvents();  // a signal between two reports ends the run
      if (ending) break;
      status = std::max(status, run.report(number, setup));
    }
    QCoreApplication::exit(status);
  });
  app.exec();
  if (ending) status = std::max(status, tarn::kReportPartial);
  return status;
}

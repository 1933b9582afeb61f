// tarn-demo-setup: puts the simulated board into a demo settings file and a
// demo controller database, so that the panel started on them connects to it.
//   tarn-demo-setup SETTINGS.ini DATABASE.db NUMBER DEVICE [HISTORY REPORTS [FAMILY]]
// COM 1 is pointed at DEVICE (PortDevice1), NUMBER becomes the last number used
// (LastMatricola) and gets a direct-line row on COM 1 with an installation
// chosen: the first type of FAMILY (1 when not given, the simulator's own),
// whose picture is in the folder Sinottico of the program's data (found as the
// panel finds it: $TARN_PROGRAM_DIR, the build tree or ../share/tarnscope,
// never DATABASE's folder), so that the first "&Supervision" shows the
// synoptic. The demo runs at the factory super-user
// level (SupUseLev) and names the five probes, so that "&Data Flash ..." and
// the monthly chart's probe buttons can be tried. The user's own settings and
// database are never touched: the script passes the demo's files.
// HISTORY becomes the folder the history download writes to (DirSaveLog) and
// the monthly windows read (LogFolderInput), REPORTS the folder of the monthly
// report and chart (LogFolder, FolderGraph), so a download, a chart and a
// report work in one sitting.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/GuaranteedEnd.h"
#include "common/Version.h"
#include "link/Shared.h"
#include "monthly/MonthSettings.h"
#include "panel/Registry.h"
#include "platform/ControllerDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "synoptic/SynopticChoice.h"

namespace {

constexpr const char kUsage[] =
    "usage: tarn-demo-setup SETTINGS.ini DATABASE.db NUMBER DEVICE [HISTORY REPORTS [FAMILY]]\n";

constexpr const char kHelp[] =
    "Puts a simulated board (tarn-sim) into a demo settings file and a demo controller\n"
    "database, so that `TARN_SETTINGS=SETTINGS.ini tarnscope --connect` connects to it.\n"
    "  SETTINGS.ini  the demo's settings (COM 1 is DEVICE, NUMBER the last controller)\n"
    "  DATABASE.db   the demo's controller database (NUMBER gets a row on COM 1)\n"
    "  NUMBER        the board's number, 1000..32767\n"
    "  DEVICE        the board's pseudo-terminal or its link (tarn-sim --link)\n"
    "  HISTORY       folder of the history downloads and the monthly windows' reading\n"
    "  REPORTS       folder of the monthly report and chart\n"
    "  FAMILY        installation family 1, 2, 4 or 8 (default 1)\n"
    "  -h, --help    show this help and end\n"
    "  -v, --version show the version and end\n"
    "tarn-demo runs the whole demo. See tarn-demo-setup(1).\n";

// The demo's probe names, S1 SP S3 S4 S5 (UTF-8).
constexpr std::array<const char*, tarn::kProbeCount> kDemoProbeNames = {
    "D\xC3\xA9part ECS", "Ballon", "Retour boucle", "Eau froide", "Primaire",
};

bool WriteSettings(tarn::SettingsStore& settings, int argc, char** argv) {
  if (!settings.set("PortDevice1", argv[4]) || !settings.set(tarn::kLastMatricolaKey, argv[3]) ||
      !settings.set("SupUseLev", std::to_string(static_cast<int>(tarn::kFactoryLevel)))) {
    return false;
  }
  // Names the user gave in the demo's "PARAMETRES" stay; the defaults (the
  // probe's own label, as the first start writes it) give way to the demo's.
  for (int p = 0; p < tarn::kProbeCount; ++p) {
    const std::string stored = settings.get(tarn::ProbeNameKey(p));
    if (!stored.empty() && stored != tarn::kProbeLabels[static_cast<std::size_t>(p)]) continue;
    if (!settings.set(tarn::ProbeNameKey(p), kDemoProbeNames[static_cast<std::size_t>(p)])) return false;
  }
  if (argc >= 7) {
    // Folders are stored with their separator, as the folder choice stores them.
    auto folder = [](std::string f) { return f.ends_with('/') ? f : f + "/"; };
    if (!settings.set("DirSaveLog", folder(argv[5])) || !settings.set(tarn::kLogFolderInputKey, folder(argv[5])) ||
        !settings.set(tarn::kLogFolderKey, folder(argv[6])) || !settings.set("FolderGraph", folder(argv[6]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    const std::string option = argv[1];
    if (option == "-h" || option == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (option == "-v" || option == "--version") {
      std::printf("tarn-demo-setup %s\n", tarn::VersionText());
      return 0;
    }
  }
  if (argc != 5 && argc != 7 && argc != 8) {
    std::fputs(kUsage, stderr);
    std::fputs("Try 'tarn-demo-setup --help'.\n", stderr);
    return 2;
  }
  const std::string number = argv[3];
  const auto n = tarn::ParseControllerNumber(number);
  if (!n || std::to_string(*n) != number) {
    std::fprintf(stderr, "tarn-demo-setup: %s is no controller number (1000..32767)\n", argv[3]);
    return 2;
  }
  int family = 1;
  if (argc == 8) {
    const std::string text = argv[7];
    family = text == "1" ? 1 : text == "2" ? 2 : text == "4" ? 4 : text == "8" ? 8 : 0;
    if (family == 0) {
      std::fprintf(stderr, "tarn-demo-setup: %s is no installation family (1, 2, 4 or 8)\n", argv[7]);
      return 2;
    }
  }
  // No event loop to end in order: a signal removes the files being written
  // (their temporaries) and ends with the status of a file not written.
  tarn::EndAtOnceOnSignals(1);
  tarn::SettingsStore settings{std::filesystem::path(argv[1])};
  if (!WriteSettings(settings, argc, argv)) {
    std::fprintf(stderr, "tarn-demo-setup: cannot write %s\n", argv[1]);
    return 1;
  }
  tarn::ControllerDatabase db;
  std::optional<tarn::ControllerRow> existing;
  if (!db.open(argv[2]) || !db.find(*n, existing)) {
    std::fprintf(stderr, "tarn-demo-setup: %s\n", db.error().text().c_str());
    return 1;
  }
  tarn::ControllerRow row;
  row.NTARN = *n;
  row.TELEFONO = "";
  row.COM = tarn::PortEntryText(1, tarn::PortState::Free);
  row.MODEM = false;
  row.VERSIONE = 2;
  // An installation the user chose in the demo for this family stays.
  const bool chosen = existing && existing->CAS == family && existing->PICTURE && !existing->PICTURE->empty() &&
                      existing->SINOTTICO;
  if (!chosen) {
    // The pictures are the program's data, found as the panel finds them.
    const std::filesystem::path data = std::filesystem::absolute(tarn::ProgramFolder());
    row.CAS = family;
    row.PICTURE = tarn::PictureFile(data, family, 1).string();
    row.SINOTTICO = 1;
  }
  bool found = false;
  if (!db.update(row, found) || (!found && !db.add(row))) {
    std::fprintf(stderr, "tarn-demo-setup: %s\n", db.error().text().c_str());
    return 1;
  }
  return 0;
}

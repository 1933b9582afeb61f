#pragma once
// A site for tarn-report as a timer starts it: its settings file, its
// controller database, its history folder, the font metrics of the build,
// and the program run in a process of its own without a display.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ControllerDatabase.h"
#include "platform/SettingsStore.h"
#include "support/Command.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"
#include "support/WaitBounds.h"


namespace tarn::reporttest {

namespace fs = std::filesystem;

inline constexpr const char* kReport = TARN_BIN_DIR "/tarn-report";

inline std::string Slurp(const fs::path& p) {
  return ::tarn::testing::FileBytes(p);
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Ran {
  int status = -1;
  std::string out, err;
};

class Site {
 public:
  Site() : logs(dir / "logs") {
    fs::create_directories(logs);
    // The program folder of the run: its database, and the build's font metrics.
    fs::create_directory_symlink(fs::path(TARN_BIN_DIR) / "Fonts", dir / "Fonts");
    settings = std::make_unique<SettingsStore>(settingsFile());
    settings->set("DirSaveLog", logs.string());
  }

  fs::path settingsFile() const { return dir / "settings.ini"; }

  bool addRow(std::int32_t number) {
    ControllerDatabase db;
    if (!db.open(dir / "TarnControl.db")) return false;
    ControllerRow row;
    row.NTARN = number;
    row.COM = "COM 1";
    row.MODEM = false;
    row.TELEFONO = "0";
    row.VERSIONE = 2;
    return db.add(row);
  }

  // Runs tarn-report with `args` in the C locale; `during` is called every
  // 2 ms until it ends.
  Ran run(const std::vector<std::string>& args, const std::function<void()>& during = {}) {
    const fs::path out = dir / "report.out", err = dir / "report.err";
    const pid_t pid = testing::Spawn({kReport,
                                      args,
                                      {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TARN_", "LC_", "LANG="},
                                      {"TARN_PROGRAM_DIR=" + dir.path().string(),
                                       "TARN_SETTINGS=" + settingsFile().string(), "LC_ALL=C"},
                                      out,
                                      err});
    Ran ran;
    if (pid < 0) {
      ADD_FAILURE() << "cannot start tarn-report";
      return ran;
    }
    ran.status = testing::WaitExit(pid, std::chrono::seconds(120), during);
    if (ran.status == -1) {
      ADD_FAILURE() << "tarn-report did not end within " << testing::Scaled(std::chrono::seconds(120)).count() / 1000
                    << " s";
    }
    ran.out = Slurp(out);
    ran.err = Slurp(err);
    return ran;
  }

  testing::TempDir dir{"tarn-report"};
  fs::path logs;
  std::unique_ptr<SettingsStore> settings;
};

}  // namespace tarn::reporttest

#pragma once
// The folders "beside the program", split by use: what the program only reads
// (font metrics, message tables, Parlist.txt, pictures, the logo) and what it
// writes (the controller database). In the build tree both are the folder of
// the executable; installed, the data is read from ../share/tarnscope and the
// database lives in the user's own data folder.

#include <filesystem>
#include <functional>
#include <string>

namespace tarn {

// The name of the installed data folder under the prefix's share/.
inline constexpr const char* kInstalledDataFolder = "tarnscope";

struct ProgramFolders {
  std::filesystem::path data;      // read only: Fonts/, *.imt, Parlist.txt, Sinottico/, Logo.png
  std::filesystem::path writable;  // TarnControl.db
};

// What the lookup starts from; the program fills it from its environment.
struct ProgramFolderInputs {
  std::string overrideFolder;           // $TARN_PROGRAM_DIR: both folders when not empty
  std::filesystem::path executable;     // the running program's file
  std::filesystem::path userDataFolder; // the user's data folder (~/.local/share/TarnScope)
  // Whether the program may create files in a folder; access(W_OK) by default.
  std::function<bool(const std::filesystem::path&)> writable;
};

// The lookup:
// - the override folder, when given, for both;
// - data: the executable's folder when it holds the data (its folder Fonts:
//   the build tree), else ../share/tarnscope from it when that is a folder
//   (installed), else the executable's folder (its readers then say what is
//   missing);
// - writable: the folder that already holds TarnControl.db, the data folder
//   first, then the executable's folder (a database is used where it is, never
//   moved); else the data folder when it is the executable's own and may be
//   written; else the user's data folder. The installed share/tarnscope is the
//   package's, never the user's, even where its permissions would allow it
//   (root).
ProgramFolders ResolveProgramFolders(const ProgramFolderInputs& inputs);

// The running program's folders: ResolveProgramFolders over $TARN_PROGRAM_DIR,
// /proc/self/exe and QStandardPaths::AppDataLocation (the application's name
// must be set before). Looked up at every call.
ProgramFolders RunningProgramFolders();

// The folder of the read-only data (RunningProgramFolders().data).
std::filesystem::path ProgramFolder();

// The controller database's file: TarnControl.db in the writable folder, which
// is created when missing (a failure shows when the database is opened).
std::filesystem::path ControllerDatabaseFile();

}  // namespace tarn

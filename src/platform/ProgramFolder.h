#pragma once
// The folders of the program, split by use: what it only reads (font
// metrics, message tables, Parlist.txt, pictures, the logo) and where it keeps
// its controller database. In the build tree the data is the executable's
// folder, installed it is ../share/tarnscope; the database is the user's, in
// the user's data folder, wherever the program runs from.

#include <filesystem>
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
};

// The lookup:
// - the override folder, when given, for both;
// - data: the executable's folder when it holds the data (its folder Fonts:
//   the build tree), else ../share/tarnscope from it when that is a folder
//   (installed), else the executable's folder (its readers then say what is
//   missing);
// - database: the user's data folder when it holds TarnControl.db; else, in
//   a build tree only, the executable's folder when it holds one (made there
//   by an older build, used where it is, never moved); else the user's data
//   folder, where a new one is made. A database in an installed
//   share/tarnscope or bin/ is the package's folder, never the user's, and is
//   never opened (root could write it, every other user only read it).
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

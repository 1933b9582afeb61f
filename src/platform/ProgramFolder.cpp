#include "platform/ProgramFolder.h"

#include <unistd.h>

#include <QStandardPaths>
#include <cstdlib>
#include <system_error>

#include "common/PrivateFile.h"
#include "platform/ControllerDatabase.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool MayWrite(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace

ProgramFolders ResolveProgramFolders(const ProgramFolderInputs& inputs) {
  if (!inputs.overrideFolder.empty()) {
    const fs::path folder(inputs.overrideFolder);
    return {folder, folder};
  }
  const fs::path beside = inputs.executable.parent_path();
  const fs::path installed = beside.parent_path() / "share" / kInstalledDataFolder;
  ProgramFolders folders;
  bool ownFolder = true;  // the data stands beside the executable
  if (IsFolder(beside / "Fonts")) {
    folders.data = beside;
  } else if (IsFolder(installed)) {
    folders.data = installed;
    ownFolder = false;
  } else {
    folders.data = beside;
  }
  const auto writable = inputs.writable ? inputs.writable : MayWrite;
  if (IsFile(folders.data / kControllerDatabaseFile)) {
    folders.writable = folders.data;
  } else if (IsFile(beside / kControllerDatabaseFile)) {
    folders.writable = beside;
  } else if (ownFolder && writable(folders.data)) {
    folders.writable = folders.data;
  } else if (!inputs.userDataFolder.empty()) {
    folders.writable = inputs.userDataFolder;
  } else {
    folders.writable = beside;  // no user folder known (no HOME): as before
  }
  return folders;
}

ProgramFolders RunningProgramFolders() {
  ProgramFolderInputs inputs;
  if (const char* env = std::getenv("TARN_PROGRAM_DIR")) inputs.overrideFolder = env;
  std::error_code ec;
  inputs.executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) inputs.executable = fs::current_path(ec) / "tarnscope";
  if (inputs.overrideFolder.empty()) {
    inputs.userDataFolder =
        fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString());
  }
  return ResolveProgramFolders(inputs);
}

fs::path ProgramFolder() { return RunningProgramFolders().data; }

fs::path ControllerDatabaseFile() {
  const fs::path folder = RunningProgramFolders().writable;
  // The folders made for the database are its owner's alone (0700): the file
  // holds the sites' telephone numbers.
  CreatePrivateFolders(folder);
  return folder / kControllerDatabaseFile;
}

}  // namespace tarn

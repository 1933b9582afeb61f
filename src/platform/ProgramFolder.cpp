#include "platform/ProgramFolder.h"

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

}  // namespace

ProgramFolders ResolveProgramFolders(const ProgramFolderInputs& inputs) {
  if (!inputs.overrideFolder.empty()) {
    const fs::path folder(inputs.overrideFolder);
    return {folder, folder};
  }
  const fs::path beside = inputs.executable.parent_path();
  const fs::path installed = beside.parent_path() / "share" / kInstalledDataFolder;
  ProgramFolders folders;
  const bool buildTree = IsFolder(beside / "Fonts");  // the data stands beside the executable
  if (buildTree) {
    folders.data = beside;
  } else if (IsFolder(installed)) {
    folders.data = installed;
  } else {
    folders.data = beside;
  }
  const fs::path& user = inputs.userDataFolder;
  if (!user.empty() && IsFile(user / kControllerDatabaseFile)) {
    folders.writable = user;
  } else if (buildTree && IsFile(beside / kControllerDatabaseFile)) {
    folders.writable = beside;
  } else if (!user.empty()) {
    folders.writable = user;
  } else {
    // No user folder known (RunningProgramFolders always knows one: Qt falls
    // back to the root folder without HOME): the executable's folder.
    folders.writable = beside;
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

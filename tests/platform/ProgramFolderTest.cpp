// Where the program finds its read-only data and where it writes its
// database, for the build tree, the installed layout and the override, on
// folder trees made for each case.

#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<const char*> folders;  // made under the root (a trailing name "x.db" is a file)
  const char* executable;            // relative to the root
  bool overrideFolder;               // TARN_PROGRAM_DIR set to <root>/override
  std::vector<const char*> readOnly; // folders the program may not write in
  const char* data;                  // expected, relative to the root
  const char* writable;              // expected; "USER" = the user's data folder
};

const Case kCases[] = {
    {"BuildTree", {"build/bin/Fonts"}, "build/bin/tarnscope", false, {}, "build/bin", "build/bin"},
    {"BuildTreeNotWritable", {"build/bin/Fonts"}, "build/bin/tarnscope", false, {"build/bin"}, "build/bin", "USER"},
    {"Installed", {"usr/bin", "usr/share/tarnscope/Fonts"}, "usr/bin/tarnscope", false, {},
     "usr/share/tarnscope", "USER"},
    // The package's folder is never the user's, even where it may be written (root).
    {"InstalledAndWritable", {"opt/t/bin", "opt/t/share/tarnscope/Fonts"}, "opt/t/bin/tarnscope", false, {},
     "opt/t/share/tarnscope", "USER"},
    // A database in the old place is used there, not moved.
    {"OldDatabaseBesideTheExecutable", {"usr/bin/TarnControl.db", "usr/share/tarnscope/Fonts"},
     "usr/bin/tarnscope", false, {"usr/bin"}, "usr/share/tarnscope", "usr/bin"},
    {"DatabaseInTheDataFolder", {"usr/bin", "usr/share/tarnscope/TarnControl.db"}, "usr/bin/tarnscope", false,
     {}, "usr/share/tarnscope", "usr/share/tarnscope"},
    // The data beside the executable wins over an installed copy.
    {"BesideBeforeShare", {"usr/bin/Fonts", "usr/share/tarnscope/Fonts"}, "usr/bin/tarnscope", false, {},
     "usr/bin", "usr/bin"},
    // No data anywhere: the executable's folder, whose readers say what is missing.
    {"NoData", {"x/bin"}, "x/bin/tarnscope", false, {}, "x/bin", "x/bin"},
    {"Override", {"usr/bin", "usr/share/tarnscope/Fonts", "override"}, "usr/bin/tarnscope", true, {},
     "override", "override"},
};

class ProgramFolderLookup : public ::testing::TestWithParam<Case> {};

TEST_P(ProgramFolderLookup, FindsTheDataAndTheDatabaseFolder) {
  const Case& c = GetParam();
  testing::TempDir dir("tarn-folders");
  const fs::path root = dir.path();
  for (const char* f : c.folders) {
    const fs::path p = root / f;
    if (p.extension() == ".db") {
      fs::create_directories(p.parent_path());
      std::ofstream(p) << "";
    } else {
      fs::create_directories(p);
    }
  }
  ProgramFolderInputs in;
  in.executable = root / c.executable;
  in.userDataFolder = root / "home/.local/share/TarnScope";
  if (c.overrideFolder) in.overrideFolder = (root / "override").string();
  std::vector<fs::path> readOnly;
  for (const char* f : c.readOnly) readOnly.push_back(root / f);
  in.writable = [&readOnly](const fs::path& folder) {
    for (const fs::path& r : readOnly)
      if (folder == r) return false;
    return true;
  };
  const ProgramFolders got = ResolveProgramFolders(in);
  EXPECT_EQ(got.data, root / c.data);
  const fs::path writable = std::string(c.writable) == "USER" ? in.userDataFolder : root / c.writable;
  EXPECT_EQ(got.writable, writable);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramFolderLookup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The running test program: the override first, else the build tree's folder
// (the build copies data/ beside the programs) for both; the database file
// is TarnControl.db in the writable folder.
TEST(RunningProgramFolders, BuildTreeAndOverride) {
  const char* saved = std::getenv("TARN_PROGRAM_DIR");
  const std::string keep = saved ? saved : "";
  ASSERT_EQ(unsetenv("TARN_PROGRAM_DIR"), 0);
  const ProgramFolders build = RunningProgramFolders();
  EXPECT_EQ(fs::canonical(build.data), fs::canonical(TARN_BIN_DIR));
  EXPECT_EQ(fs::canonical(build.writable), fs::canonical(TARN_BIN_DIR));
  testing::TempDir dir("tarn-override");
  const fs::path nested = dir / "not/yet/there";
  ASSERT_EQ(setenv("TARN_PROGRAM_DIR", nested.c_str(), 1), 0);
  EXPECT_EQ(ProgramFolder(), nested);
  // The folder is made for the database, so SQLite can create the file.
  EXPECT_EQ(ControllerDatabaseFile(), nested / "TarnControl.db");
  EXPECT_TRUE(fs::is_directory(nested));
  // Made 0700, each folder the program made; the one that was there is kept.
  for (const fs::path& made : {nested, nested.parent_path(), nested.parent_path().parent_path()}) {
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::mask, fs::perms::owner_all) << made;
  }
  if (saved) setenv("TARN_PROGRAM_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace tarn

// Where the program finds its read-only data and where it writes its
// database, for the build tree, the installed layout and the override, on
// folder trees made for each case.

#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ControllerDatabase.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  std::vector<const char*> folders;  // made under the root (a trailing name "x.db" is a file)
  const char* executable;            // relative to the root
  bool overrideFolder;               // TARN_PROGRAM_DIR set to <root>/override
  const char* data;                  // expected, relative to the root
  const char* writable;              // expected; "USER" = the user's data folder
};

// The user's data folder of every case, relative to the root.
constexpr const char* kUser = "home/.local/share/TarnScope";
#define USER_DB "home/.local/share/TarnScope/TarnControl.db"

const Case kCases[] = {
    // A new database is made in the user's data folder, build tree or installed.
    {"BuildTree", {"build/bin/Fonts"}, "build/bin/tarnscope", false, "build/bin", "USER"},
    {"Installed", {"usr/bin", "usr/share/tarnscope/Fonts"}, "usr/bin/tarnscope", false, "usr/share/tarnscope",
     "USER"},
    {"InstalledElsewhere", {"opt/t/bin", "opt/t/share/tarnscope/Fonts"}, "opt/t/bin/tarnscope", false,
     "opt/t/share/tarnscope", "USER"},
    // The user's database is used wherever the program runs from.
    {"BuildTreeAndTheUsersDatabase", {"build/bin/Fonts", USER_DB}, "build/bin/tarnscope", false, "build/bin",
     "USER"},
    {"InstalledAndTheUsersDatabase", {"usr/bin", "usr/share/tarnscope/Fonts", USER_DB}, "usr/bin/tarnscope", false,
     "usr/share/tarnscope", "USER"},
    // A build tree's database of an older build is used there, not moved,
    // unless the user has one of their own.
    {"DatabaseBesideTheBuildTree", {"build/bin/Fonts", "build/bin/TarnControl.db"}, "build/bin/tarnscope", false,
     "build/bin", "build/bin"},
    {"UsersDatabaseBeforeTheBuildTrees", {"build/bin/Fonts", "build/bin/TarnControl.db", USER_DB},
     "build/bin/tarnscope", false, "build/bin", "USER"},
    // The package's folders are never the user's: a database found there is
    // not opened.
    {"DatabaseInTheInstalledData", {"usr/bin", "usr/share/tarnscope/Fonts", "usr/share/tarnscope/TarnControl.db"},
     "usr/bin/tarnscope", false, "usr/share/tarnscope", "USER"},
    {"DatabaseBesideTheInstalledProgram", {"usr/bin/TarnControl.db", "usr/share/tarnscope/Fonts"},
     "usr/bin/tarnscope", false, "usr/share/tarnscope", "USER"},
    // The data beside the executable wins over an installed copy.
    {"BesideBeforeShare", {"usr/bin/Fonts", "usr/share/tarnscope/Fonts"}, "usr/bin/tarnscope", false, "usr/bin",
     "USER"},
    // No data anywhere: the executable's folder, whose readers say what is
    // missing; a database beside it is no build tree's.
    {"NoData", {"x/bin/TarnControl.db"}, "x/bin/tarnscope", false, "x/bin", "USER"},
    // The override names both, before any other database: the user's, a
    // build tree's, even one in the override's own data layout.
    {"Override", {"usr/bin", "usr/share/tarnscope/Fonts", "override", USER_DB}, "usr/bin/tarnscope", true,
     "override", "override"},
    {"OverrideBeforeTheBuildTrees", {"build/bin/Fonts", "build/bin/TarnControl.db", "override", USER_DB},
     "build/bin/tarnscope", true, "override", "override"},
    {"OverrideWithoutAnyDatabase", {"build/bin/Fonts", "override/Fonts"}, "build/bin/tarnscope", true, "override",
     "override"},
};

#undef USER_DB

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
  in.userDataFolder = root / kUser;
  if (c.overrideFolder) in.overrideFolder = (root / "override").string();
  const ProgramFolders got = ResolveProgramFolders(in);
  EXPECT_EQ(got.data, root / c.data);
  const fs::path writable = std::string(c.writable) == "USER" ? in.userDataFolder : root / c.writable;
  EXPECT_EQ(got.writable, writable);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProgramFolderLookup, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The running test program: the override first, else the build tree's folder
// (the build copies data/ beside the programs) for the data and the user's
// data folder ($XDG_DATA_HOME here) for a database the user has, even with an
// older build's database beside the executable; the database file is
// TarnControl.db in the writable folder.
TEST(RunningProgramFolders, BuildTreeAndOverride) {
  const char* saved = std::getenv("TARN_PROGRAM_DIR");
  const std::string keep = saved ? saved : "";
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const std::string keepData = savedData ? savedData : "";
  testing::TempDir dir("tarn-override");
  ASSERT_EQ(unsetenv("TARN_PROGRAM_DIR"), 0);
  ASSERT_EQ(setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1), 0);
  // The program's name, which the user's data folder is named after.
  const QString name = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("TarnScope"));
  const fs::path user = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
  ASSERT_EQ(user, dir / "data/TarnScope");
  fs::create_directories(user);
  std::ofstream(user / "TarnControl.db") << "";
  const ProgramFolders build = RunningProgramFolders();
  EXPECT_EQ(fs::canonical(build.data), fs::canonical(TARN_BIN_DIR));
  EXPECT_EQ(build.writable, user);
  EXPECT_EQ(ControllerDatabaseFile(), user / "TarnControl.db");
  QCoreApplication::setApplicationName(name);
  if (savedData) {
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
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
  if (saved) {
    setenv("TARN_PROGRAM_DIR", keep.c_str(), 1);
  } else {
    unsetenv("TARN_PROGRAM_DIR");
  }
}

// TARN_PROGRAM_DIR's database is the one the program opens, read-write, even
// when the user has a database of their own, which stays byte for byte as it
// was; a file there the user may not write is still opened, and a save is
// refused with the read-only reason instead of going anywhere else.
TEST(RunningProgramFolders, TheOverridesDatabaseIsOpenedReadWrite) {
  const char* saved = std::getenv("TARN_PROGRAM_DIR");
  const std::string keep = saved ? saved : "";
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const std::string keepData = savedData ? savedData : "";
  const QString name = QCoreApplication::applicationName();
  testing::TempDir dir("tarn-override-db");
  ASSERT_EQ(setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1), 0);
  QCoreApplication::setApplicationName(QStringLiteral("TarnScope"));
  const fs::path users = dir / "data/TarnScope/TarnControl.db";
  fs::create_directories(users.parent_path());
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(users)) << db.error().text();
    ControllerRow row;
    row.NTARN = 4321;
    ASSERT_TRUE(db.add(row)) << db.error().text();
  }
  auto bytes = [](const fs::path& file) {
    return ::tarn::testing::FileBytes(file);
  };
  const std::string usersBefore = bytes(users);
  const fs::path override = dir / "override";
  ASSERT_EQ(setenv("TARN_PROGRAM_DIR", override.c_str(), 1), 0);

  const fs::path file = ControllerDatabaseFile();
  EXPECT_EQ(file, override / "TarnControl.db");
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file)) << db.error().text();
    ControllerRow row;
    row.NTARN = 1234;
    EXPECT_TRUE(db.add(row)) << db.error().text();
    std::vector<ControllerRow> rows;
    ASSERT_TRUE(db.list(rows));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].NTARN, 1234);
  }
  EXPECT_EQ(bytes(users), usersBefore);

  // Read-only for the user (root writes it all the same, so only as another user).
  if (::geteuid() != 0) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ControllerDatabase db;
    ASSERT_TRUE(db.open(ControllerDatabaseFile())) << db.error().text();
    std::vector<ControllerRow> rows;
    ASSERT_TRUE(db.list(rows)) << db.error().text();
    EXPECT_EQ(rows.size(), 1u);
    ControllerRow row;
    row.NTARN = 2345;
    EXPECT_FALSE(db.add(row));
    EXPECT_NE(db.error().text().find("lecture seule"), std::string::npos) << db.error().text();
    EXPECT_EQ(bytes(users), usersBefore);
  }

  QCoreApplication::setApplicationName(name);
  if (savedData) {
    setenv("XDG_DATA_HOME", keepData.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  if (saved) {
    setenv("TARN_PROGRAM_DIR", keep.c_str(), 1);
  } else {
    unsetenv("TARN_PROGRAM_DIR");
  }
}

}  // namespace
}  // namespace tarn

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <fstream>
#include <sstream>

#include "platform/ProgramFolder.h"

namespace tarn {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  std::filesystem::path file_ = std::filesystem::path(dir_.path().toStdString()) / "s.ini";

  std::string FileText() const {
    std::ifstream in(file_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(SettingsStoreTest, MissingKeyIsEmptyAndValuesRoundTripAsText) {
  SettingsStore store(file_);
  EXPECT_EQ(store.get("NumeroPorta"), "");
  EXPECT_FALSE(store.contains("NumeroPorta"));

  const char* values[] = {"3", "", "  PassWord", "C:\\", "S1, S2", "Hôtel des Pins", "a=b;c", "-200"};
  for (const char* v : values) {
    ASSERT_TRUE(store.set("Key", v));
    EXPECT_EQ(store.get("Key"), v);
    // a second store on the same file reads what the first wrote
    EXPECT_EQ(SettingsStore(file_).get("Key"), v);
  }
  EXPECT_TRUE(store.contains("Key"));
}

TEST_F(SettingsStoreTest, WritesTheDefaultGroupOfAnIniFileAtOnce) {
  {
    SettingsStore store(file_);
    store.set("LastMatricola", "01234");
  }
  const std::string text = FileText();
  EXPECT_NE(text.find("[Default]"), std::string::npos) << text;
  EXPECT_NE(text.find("LastMatricola=01234"), std::string::npos) << text;
}

// The file holds the password hashes: its folders are made 0700 before Qt
// could make them, whatever the umask (000 too), as soon as the store is made;
// a new file is its owner's alone.
TEST_F(SettingsStoreTest, TheFoldersArePrivateFromTheFirstByteAndANewFileToo) {
  namespace fs = std::filesystem;
  for (const mode_t umaskValue : {mode_t{022}, mode_t{0}}) {
    SCOPED_TRACE("umask " + std::to_string(umaskValue));
    const fs::path made = fs::path(dir_.path().toStdString()) / ("config" + std::to_string(umaskValue)) / "TarnScope";
    const fs::path file = made / "TarnScope.ini";
    const mode_t mask = ::umask(umaskValue);
    {
      SettingsStore store(file);
      auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
      ASSERT_TRUE(fs::is_directory(made));  // before any value is written
      EXPECT_EQ(mode(made), fs::perms::owner_all);
      EXPECT_EQ(mode(made.parent_path()), fs::perms::owner_all);
      EXPECT_TRUE(store.set("PassWord", "hash"));
      EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write);
    }
    ::umask(mask);
    EXPECT_EQ(SettingsStore(file).get("PassWord"), "hash");
  }
}

// A file of the previous version's that others may read (0644, 0640, 0444) is
// narrowed to its owner once, its values kept; opened to a group again
// afterwards, on purpose, it keeps its mode.
TEST_F(SettingsStoreTest, AnOlderFileOpenToOthersIsNarrowedOnce) {
  namespace fs = std::filesystem;
  auto mode = [](const fs::path& p) { return static_cast<mode_t>(fs::status(p).permissions() & fs::perms::mask); };
  const struct {
    mode_t before;
    mode_t narrowed;
  } cases[] = {{0644, 0600}, {0640, 0600}, {0604, 0600}, {0444, 0400}, {0600, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before));
    std::filesystem::remove(file_);
    std::ofstream(file_) << "[Default]\nLastMatricola=1234\n";
    ASSERT_EQ(::chmod(file_.c_str(), c.before), 0);
    {
      SettingsStore store(file_);
      EXPECT_EQ(mode(file_), c.narrowed);
      EXPECT_EQ(store.get("LastMatricola"), "1234");
    }
    if ((c.narrowed & 0200) == 0 || c.before == c.narrowed) continue;
    ASSERT_EQ(::chmod(file_.c_str(), 0640), 0);
    {
      SettingsStore store(file_);
      EXPECT_TRUE(store.set("PassWord", "hash"));
    }
    EXPECT_EQ(mode(file_), 0640u);
    EXPECT_EQ(SettingsStore(file_).get("LastMatricola"), "1234");
  }
}

// Anything but a regular file where the settings file should be is refused
// at once, never waited on (Qt would read a FIFO for ever): every value has
// its default, nothing is written, and the reason is there to tell.
TEST_F(SettingsStoreTest, ASettingsFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file_);
    c.make(file_);
    struct stat before {};
    ASSERT_EQ(::lstat(file_.c_str(), &before), 0);
    {
      SettingsStore store(file_);
      EXPECT_EQ(store.get("NumeroPorta"), "");
      EXPECT_EQ(store.getInt("NumeroPorta", 3, 0, 32), 3);
      EXPECT_EQ(store.readProblem(), "Lecture impossible : " + file_.string() + " (ce n'est pas un fichier ordinaire)");
      EXPECT_FALSE(store.writable());
      EXPECT_FALSE(store.set("NumeroPorta", "5"));
      EXPECT_EQ(store.fileName(), file_);
    }
    struct stat after {};
    ASSERT_EQ(::lstat(file_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()), 1);
  }
}

TEST_F(SettingsStoreTest, UnwritableFileIsReported) {
  std::filesystem::create_directory(file_);  // a folder where the file should be
  SettingsStore store(file_);
  EXPECT_FALSE(store.set("LastMatricola", "1234"));
}

TEST_F(SettingsStoreTest, HandEditedFileIsRead) {
  {
    std::ofstream out(file_);
    out << "[Default]\nNumeroPorta=5\nNomS1=S1, chaud\n[Other]\nNumeroPorta=7\n";
  }
  SettingsStore store(file_);
  EXPECT_EQ(store.get("NumeroPorta"), "5");
  EXPECT_EQ(store.get("NomS1"), "S1, chaud");
}

TEST_F(SettingsStoreTest, EnvironmentChoosesTheFile) {
  ASSERT_EQ(setenv("TARN_SETTINGS", file_.c_str(), 1), 0);
  {
    SettingsStore store;
    EXPECT_EQ(store.fileName(), file_);
    store.set("SupUseLev", "2");
  }
  EXPECT_EQ(SettingsStore(file_).get("SupUseLev"), "2");
}

TEST_F(SettingsStoreTest, NumbersFallBackToTheirDefault) {
  struct Case {
    const char* text;  // nullptr: key missing
    int min, max, expected;
  } cases[] = {
      {nullptr, 0, 255, 7}, {"", 0, 255, 7},       {"12", 0, 255, 12},   {" 12 ", 0, 255, 12},
      {"+3", 0, 255, 3},    {"-200", -999, 999, -200}, {"255", 0, 255, 255}, {"256", 0, 255, 7},
      {"-1", 0, 255, 7},    {"abc", 0, 255, 7},    {"12abc", 0, 255, 7}, {"1.5", 0, 255, 7},
      {"+-3", -9, 9, 7},    {"99999999999", INT_MIN, INT_MAX, 7},      {"0x10", 0, 255, 7},
  };
  SettingsStore store(file_);
  for (const Case& c : cases) {
    if (c.text != nullptr) store.set("N", c.text);
    EXPECT_EQ(store.getInt("N", 7, c.min, c.max), c.expected) << (c.text ? c.text : "(missing)");
  }
}

TEST(ProgramFolderTest, EnvironmentOverridesTheExecutableFolder) {
  ASSERT_EQ(unsetenv("TARN_PROGRAM_DIR"), 0);
  EXPECT_EQ(std::filesystem::canonical(ProgramFolder()), std::filesystem::canonical(TARN_BIN_DIR));
  ASSERT_EQ(setenv("TARN_PROGRAM_DIR", "/tmp/somewhere", 1), 0);
  EXPECT_EQ(ProgramFolder(), std::filesystem::path("/tmp/somewhere"));
}

}  // namespace
}  // namespace tarn

#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/stat.h>

#include <cstdlib>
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

// The file holds the password hashes: a new one is its owner's alone, in
// folders the program made 0700, whatever the umask; a file the user opened
// to a group keeps its mode.
TEST_F(SettingsStoreTest, ANewFileIsPrivateAndAnExistingOneKeepsItsMode) {
  namespace fs = std::filesystem;
  const mode_t mask = ::umask(022);
  const fs::path made = fs::path(dir_.path().toStdString()) / "config" / "TarnScope";
  const fs::path file = made / "TarnScope.ini";
  {
    SettingsStore store(file);
    EXPECT_TRUE(store.set("PassWord", "hash"));
  }
  const fs::path kept = file_;
  std::ofstream(kept) << "[Default]\nLastMatricola=1234\n";
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    SettingsStore store(kept);
    EXPECT_TRUE(store.set("PassWord", "hash"));
  }
  ::umask(mask);
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
  EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode(made), fs::perms::owner_all);
  EXPECT_EQ(mode(made.parent_path()), fs::perms::owner_all);
  EXPECT_EQ(mode(kept), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(SettingsStore(file).get("PassWord"), "hash");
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

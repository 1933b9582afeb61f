// The durable writer: a failed save never leaves a half-written target nor a
// stray temporary, a good one replaces the target whole.

#include "common/AtomicFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tarn {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tarn-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    AtomicFile::faultForTests() = nullptr;
    fs::remove_all(dir_);
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(AtomicFileTest, CommitReplacesTheTargetWithCrLfLines) {
  const fs::path target = dir_ / "0012_20100513.log";
  put(target, "old");
  AtomicFile file(target);
  ASSERT_TRUE(file.open()) << file.error();
  LineWriter out(file);
  ASSERT_TRUE(out.line("0012    13/05/2010"));
  ASSERT_TRUE(out.line(" 52  61 -3"));
  EXPECT_EQ(read(target), "old");  // untouched until the commit
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(read(target), "0012    13/05/2010\r\n 52  61 -3\r\n");
  EXPECT_EQ(out.lines(), 2u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, EveryFailingStepKeepsTheOldFileAndLeavesNoTemporary) {
  for (AtomicFile::Step step : {AtomicFile::Step::Create, AtomicFile::Step::Write, AtomicFile::Step::Sync,
                                AtomicFile::Step::Rename}) {
    const fs::path target = dir_ / "report.pdf";
    put(target, "old report");
    AtomicFile::faultForTests() = [step](AtomicFile::Step s) { return s == step; };
    {
      AtomicFile file(target);
      const bool ok = file.open() && file.write("new bytes") && file.commit();
      EXPECT_FALSE(ok);
      EXPECT_NE(file.error().find(target.string()), std::string::npos) << file.error();
    }
    EXPECT_EQ(read(target), "old report") << static_cast<int>(step);
    EXPECT_EQ(entries(), 1u) << static_cast<int>(step);
  }
}

TEST_F(AtomicFileTest, AnUncommittedFileIsAbandonedOnDestruction) {
  const fs::path target = dir_ / "events.evn";
  {
    AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("partial"));
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(entries(), 0u);
}

TEST_F(AtomicFileTest, AMissingFolderIsReportedWithItsReason) {
  AtomicFile file(dir_ / "no-such-folder" / "x.log");
  EXPECT_FALSE(file.open());
  EXPECT_NE(file.error().find("Impossible de créer le fichier"), std::string::npos) << file.error();
  EXPECT_NE(file.error().find("no-such-folder"), std::string::npos);
}

TEST_F(AtomicFileTest, ASymbolicLinkTargetIsReplacedNotWrittenThrough) {
  const fs::path elsewhere = dir_ / "elsewhere.txt";
  put(elsewhere, "keep me");
  const fs::path target = dir_ / "graph.pdf";
  fs::create_symlink(elsewhere, target);
  AtomicFile file(target);
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.write("new"));
  ASSERT_TRUE(file.commit());
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(read(target), "new");
  EXPECT_EQ(read(elsewhere), "keep me");
}

TEST_F(AtomicFileTest, TwoSavesOfOneTargetAtOnceUseTwoTemporaries) {
  const fs::path target = dir_ / "Velmor_Mensuel_1234.pdf";
  AtomicFile a(target), b(target);
  ASSERT_TRUE(a.open());
  ASSERT_TRUE(b.open());
  EXPECT_NE(a.temporary(), b.temporary());
  ASSERT_TRUE(a.write("first whole file"));
  ASSERT_TRUE(b.write("second whole file"));
  ASSERT_TRUE(b.commit());
  ASSERT_TRUE(a.commit());
  EXPECT_EQ(read(target), "first whole file");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, ALongNameKeepsItsTemporaryWithinTheNameLimit) {
  const fs::path target = dir_ / (std::string(250, 'n') + ".pdf");
  AtomicFile file(target);
  ASSERT_TRUE(file.open()) << file.error();
  EXPECT_LE(file.temporary().filename().string().size(), 255u);
  ASSERT_TRUE(file.write("x"));
  EXPECT_TRUE(file.commit()) << file.error();
}

TEST_F(AtomicFileTest, NewFilesGetTheUsualModeBits) {
  const mode_t old = umask(022);
  AtomicFile file(dir_ / "m.log");
  ASSERT_TRUE(file.open());
  ASSERT_TRUE(file.commit());
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "m.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

}  // namespace
}  // namespace tarn

// The durable writer: a failed save never leaves a half-written target nor a
// stray temporary, a good one replaces the target whole.

#include "common/AtomicFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Ci.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace tarn {
namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void TearDown() override { AtomicFile::faultForTests() = nullptr; }
  static std::string read(const fs::path& p) {
    return ::tarn::testing::FileBytes(p);
  }
  static void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  testing::OtherUsersTempDir temp_{"tarn-atomic"};  // some cases save as nobody
  fs::path dir_ = temp_.path();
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
      EXPECT_NE(file.errorNumber(), 0) << static_cast<int>(step);  // callers report it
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
  EXPECT_EQ(file.errorNumber(), ENOENT);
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

// What the user set on the file stays on its replacement, as a careful
// editor keeps it: the permissions, and the group where the writer may give
// it (a set-group-id bit only with its own group).
TEST_F(AtomicFileTest, TheReplacementKeepsTheModeAndGroupOfTheFileItReplaces) {
  constexpr gid_t kOtherGroup = 65534;
  const struct {
    mode_t mode;
    bool otherGroup;  // the old file's group is not the writer's own
    bool asNobody;
    mode_t kept;
    bool groupKept;
  } cases[] = {
      {0600, false, false, 0600, true},    // a private report stays private
      {0640, true, false, 0640, true},
      {02750, true, false, 02750, true},
      {04755, false, false, 04755, true},  // the same owner: its set-user-id bit stays
      {02664, false, true, 0664, false},   // nobody may not give root's group, nor its bit
  };
  ::chmod(dir_.c_str(), 0777);
  const mode_t umaskBefore = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.asNobody ? " as nobody" : ""));
    const fs::path target = dir_ / "kept.pdf";
    fs::remove(target);
    put(target, "old");
    if (c.otherGroup) {
      ASSERT_EQ(::chown(target.c_str(), static_cast<uid_t>(-1), kOtherGroup), 0);
    }
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    struct stat old {};
    ASSERT_EQ(::stat(target.c_str(), &old), 0);
    {
      std::optional<testing::AsUnprivilegedUser> nobody;
      if (c.asNobody) {
        nobody.emplace();
        ASSERT_TRUE(nobody->ok()) << nobody->error();
      }
      AtomicFile file(target);
      ASSERT_TRUE(file.open()) << file.error();
      ASSERT_TRUE(file.write("new"));
      ASSERT_TRUE(file.commit()) << file.error();
    }
    struct stat now {};
    ASSERT_EQ(::stat(target.c_str(), &now), 0);
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(now.st_mode & 07777, c.kept);
    EXPECT_EQ(now.st_gid == old.st_gid, c.groupKept);
  }
  ::umask(umaskBefore);
}

// In a folder with the sticky bit (a shared one, as /tmp is) a name of another
// user's may be replaced only by the folder's owner (and root): the owner of
// a shared folder of his own is not refused, another user is. Runs as nobody
// over a file of root's.
TEST_F(AtomicFileTest, InAStickyFolderOnlyTheFoldersOwnerReplacesAnotherUsersFile) {
  if (::geteuid() != 0) TARN_MISSING("root, to give a file to another user");
  const struct {
    const char* what;
    bool nobodyOwnsTheFolder;
    bool replaced;
  } cases[] = {
      {"the folder's owner", true, true},
      {"another user", false, false},
  };
  ::chmod(dir_.c_str(), 0755);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / "shared";
    fs::remove_all(folder);
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), c.nobodyOwnsTheFolder ? 65534 : 0, c.nobodyOwnsTheFolder ? 65534 : 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const fs::path target = folder / "report.pdf";
    put(target, "root's");  // root's file, which nobody may not write through
    ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
    bool ok = false;
    int err = 0;
    {
      testing::AsUnprivilegedUser nobody;
      ASSERT_TRUE(nobody.ok()) << nobody.error();
      EXPECT_EQ(CheckWriteTarget(target).value() == 0, c.replaced);
      AtomicFile file(target);
      ok = file.open() && file.write("nobody's") && file.commit();
      err = file.errorNumber();
    }
    EXPECT_EQ(ok, c.replaced);
    EXPECT_EQ(read(target), c.replaced ? "nobody's" : "root's");
    if (!c.replaced) {
      EXPECT_EQ(err, EPERM);
    }
  }
}

// The real system calls failing, without the test hooks: each save must fail
// with the system's reason, keep the old target and leave no temporary.
class AtomicFileRealFailure : public AtomicFileTest {
 protected:
  // One save of `bytes` over `target`, which holds "old" when it is a file.
  struct Outcome {
    bool ok = false;
    int err = 0;
    std::string error;
  };
  static Outcome save(const fs::path& target, const std::string& bytes) {
    AtomicFile file(target);
    Outcome o;
    o.ok = file.open() && file.write(bytes) && file.commit();
    o.err = file.errorNumber();
    o.error = file.error();
    return o;
  }
};

TEST_F(AtomicFileRealFailure, AFolderInTheTargetsPlaceMakesTheRenameFail) {
  const fs::path target = dir_ / "0012_20100513.log";
  // The folder comes after the temporary was made (one there before is
  // refused at the opening): the commit looks at the target again.
  AtomicFile file(target);
  ASSERT_TRUE(file.open()) << file.error();
  fs::create_directory(target);
  put(target / "inside.txt", "kept");
  Outcome o;
  o.ok = file.write("new day") && file.commit();
  o.err = file.errorNumber();
  o.error = file.error();
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.err, EISDIR) << o.error;
  EXPECT_NE(o.error.find("Impossible de remplacer le fichier " + target.string()), std::string::npos) << o.error;
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(read(target / "inside.txt"), "kept");
  EXPECT_EQ(entries(), 1u);  // no temporary beside it
}

// RLIMIT_FSIZE with SIGXFSZ ignored: a write past the limit fails with EFBIG,
// as a quota would. The limit and the signal are put back before the checks.
TEST_F(AtomicFileRealFailure, AWriteOverTheFileSizeLimitFails) {
  const fs::path target = dir_ / "report.pdf";
  put(target, "old");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Outcome o = save(target, std::string(3 * 4096, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.err, EFBIG) << o.error;
  EXPECT_NE(o.error.find("Ecriture impossible dans le fichier " + target.string()), std::string::npos) << o.error;
  EXPECT_EQ(read(target), "old");
  EXPECT_EQ(entries(), 1u);
}

// A folder the user may not write in refuses the temporary. Root writes
// everywhere: the save runs as an unprivileged user.
TEST_F(AtomicFileRealFailure, AFolderWithoutWritePermissionRefusesTheTemporary) {
  const fs::path folder = dir_ / "locked";
  fs::create_directory(folder);
  put(folder / "events.evn", "old");
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir_, readOnly | fs::perms::owner_write);
  fs::permissions(folder, readOnly);
  Outcome o;
  {
    testing::AsUnprivilegedUser nobody;
    ASSERT_TRUE(nobody.ok()) << nobody.error();
    o = save(folder / "events.evn", "new");
  }
  fs::permissions(folder, readOnly | fs::perms::owner_write);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.err, EACCES) << o.error;
  EXPECT_NE(o.error.find("Impossible de créer le fichier " + (folder / "events.evn").string()), std::string::npos)
      << o.error;
  EXPECT_EQ(read(folder / "events.evn"), "old");
  EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "events.evn");
}

// A full disk: a 64 KiB tmpfs, mounted in a mount namespace of a child
// process (of a user namespace too when not root), so that nothing outside
// sees it and it goes with the child. The child's exit code is the outcome.
TEST_F(AtomicFileRealFailure, AFullFileSystemFailsTheWrite) {
  enum Code { kPass = 0, kNoMount = 10, kSavedAnyway, kWrongReason, kOldLost, kTemporaryLeft };
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    bool isolated = ::unshare(CLONE_NEWNS) == 0;
    if (!isolated && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
      // Be root of the new user namespace, as this user outside it.
      const auto writeTo = [](const char* file, const std::string& text) {
        std::ofstream out(file);
        out << text;
        out.flush();
        return static_cast<bool>(out);
      };
      isolated = writeTo("/proc/self/setgroups", "deny") &&
                 writeTo("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
                 writeTo("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Private first, so that the mount does not spread to the other namespaces.
    if (!isolated || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tarn-full", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      std::perror("mount");
      std::_Exit(kNoMount);
    }
    const fs::path target = dir_ / "report.pdf";
    put(target, "old");
    const Outcome o = save(target, std::string(256 * 1024, 'x'));
    if (o.ok) std::_Exit(kSavedAnyway);
    std::fprintf(stderr, "%s\n", o.error.c_str());
    if (o.err != ENOSPC) std::_Exit(kWrongReason);
    if (read(target) != "old") std::_Exit(kOldLost);
    if (std::distance(fs::directory_iterator(dir_), fs::directory_iterator()) != 1) std::_Exit(kTemporaryLeft);
    std::_Exit(kPass);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  const int code = WEXITSTATUS(status);
  if (code == kNoMount) TARN_MISSING("no small file system can be mounted here (root or user namespaces needed)");
  EXPECT_EQ(code, kPass) << "10 no mount, 11 saved on a full disk, 12 not ENOSPC, 13 old file lost, "
                            "14 temporary left";
}

}  // namespace
}  // namespace tarn

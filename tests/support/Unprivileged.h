#pragma once
// Runs part of a test as the unprivileged user "nobody", so that a refused
// open (a folder without write permission, a file or a device without read
// permission) is refused also when the tests run as root, as they do under CI.
//
//   {
//     AsUnprivilegedUser nobody;
//     ASSERT_TRUE(nobody.ok()) << nobody.error();
//     ... the open that must be refused ...
//   }  // root again
//
// As root, the real and effective user and group become nobody's and the
// supplementary groups are dropped; the saved ids stay root's, so the
// destructor takes them back. Linux applies the change to every thread of the
// process. Run by another user, nothing changes: that user is unprivileged
// already.
//
// What that user touches lies in an OtherUsersTempDir, with copies of the
// files it reads (CopyForOtherUsers): never a path in the checkout or the
// build tree, which a private home (0700) keeps from it.

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace tarn::testing {

// The user and group ids of "nobody" (65534 where the name is unknown).
inline std::pair<uid_t, gid_t> NobodyIds() {
  if (const struct passwd* pw = ::getpwnam("nobody")) return {pw->pw_uid, pw->pw_gid};
  return {65534, 65534};
}

// Whether the user the tests act as (nobody, when they run as root) can
// enter `folder` and every folder above it: asked of the kernel by a child
// process that becomes that user, so no mode is guessed.
inline bool OtherUserCanEnter(const std::filesystem::path& folder) {
  if (::geteuid() != 0) return ::access(folder.c_str(), X_OK) == 0;
  const auto [uid, gid] = NobodyIds();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Only system calls here: the parent may have other threads.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    ::_exit(::access(folder.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The temporary folder under which a test makes the folders another user
// works in: the caller's own (TMPDIR) when that user can enter it, else the
// system's, open to every user by the system's own rule. Found once a program.
inline const std::filesystem::path& OtherUsersTempBase() {
  static const std::filesystem::path base = [] {
    std::error_code ec;
    std::vector<std::filesystem::path> candidates{std::filesystem::temp_directory_path(ec), "/tmp", "/var/tmp",
                                                  "/dev/shm"};
    for (const auto& c : candidates) {
      if (!c.empty() && std::filesystem::is_directory(c, ec) && OtherUserCanEnter(c)) return c;
    }
    throw std::runtime_error("no temporary folder the user nobody can enter (TMPDIR, /tmp, /var/tmp, /dev/shm)");
  }();
  return base;
}

// A folder of the test's own that the other user can enter and list (mode
// 0755, set here): for a test that runs a step as that user. Removed with
// everything in it, as TempDir.
class OtherUsersTempDir : public TempDir {
 public:
  explicit OtherUsersTempDir(const std::string& stem = "tarn-other") : TempDir(stem, OtherUsersTempBase()) {
    openToOthers();
  }
};

// One such folder of the test program's own, made on first use and removed
// with everything in it when the program ends (as ProgramTempDir).
inline const std::filesystem::path& ProgramOtherUsersTempDir() {
  static const OtherUsersTempDir dir("tarn-test-other");
  return dir.path();
}

// Copies `from` (a file, or a folder with everything in it) into `folder`
// under the same name, readable by every user: what the other user reads
// comes from the test's own folder. Returns the copy's path.
inline std::filesystem::path CopyForOtherUsers(const std::filesystem::path& from, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path to = folder / from.filename();
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto readable = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const auto searchable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(to, fs::is_directory(to) ? searchable : readable);
  if (fs::is_directory(to)) {
    for (const auto& e : fs::recursive_directory_iterator(to)) {
      fs::permissions(e.path(), e.is_directory() ? searchable : readable);
    }
  }
  return to;
}

class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    ::getresuid(&ruid_, &euid_, &suid_);
    ::getresgid(&rgid_, &egid_, &sgid_);
    const auto [uid, gid] = NobodyIds();
    const int count = ::getgroups(0, nullptr);
    groups_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    if (count > 0 && ::getgroups(count, groups_.data()) < 0) { fail("getgroups"); return; }
    if (::setgroups(0, nullptr) != 0) { fail("setgroups"); return; }
    switched_ = true;
    if (::setresgid(gid, gid, static_cast<gid_t>(-1)) != 0) { fail("setresgid"); return; }
    if (::setresuid(uid, uid, 0) != 0) { fail("setresuid"); return; }
  }
  ~AsUnprivilegedUser() {
    if (!switched_) return;
    // Root again first: it is root that may set the ids and the groups back.
    if (::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) != 0 ||
        ::setresuid(ruid_, euid_, suid_) != 0 || ::setresgid(rgid_, egid_, sgid_) != 0 ||
        ::setgroups(groups_.size(), groups_.data()) != 0) {
      std::abort();  // the rest of the tests would run as the wrong user
    }
  }
  AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
  AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

  // False when the switch failed; error() says which step.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  void fail(const char* step) { error_ = std::string(step) + ": " + std::strerror(errno); }

  uid_t ruid_ = 0, euid_ = 0, suid_ = 0;
  gid_t rgid_ = 0, egid_ = 0, sgid_ = 0;
  std::vector<gid_t> groups_;
  bool switched_ = false;
  std::string error_;
};

}  // namespace tarn::testing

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

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tarn::testing {

class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (::geteuid() != 0) return;
    ::getresuid(&ruid_, &euid_, &suid_);
    ::getresgid(&rgid_, &egid_, &sgid_);
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const struct passwd* pw = ::getpwnam("nobody")) {
      uid = pw->pw_uid;
      gid = pw->pw_gid;
    }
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

#pragma once
// A folder of the test's own under the system's temporary folder, removed
// with everything in it when the object goes (folders a test locked are
// opened again first).
//
//   TempDir dir("tarn-db");            // /tmp/tarn-db-XXXXXX
//   const auto file = dir / "TarnControl.db";
//
// Every folder a test makes lies in one of these, never under a name of its
// own making, so that a run leaves nothing behind.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tarn::testing {

class TempDir {
 public:
  explicit TempDir(const std::string& stem = "tarn") : TempDir(stem, std::filesystem::temp_directory_path()) {}
  // The same under another folder (see OtherUsersTempDir in Unprivileged.h).
  TempDir(const std::string& stem, const std::filesystem::path& base) {
    std::string pattern = (base / (stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
    path_ = pattern;
  }
  ~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
      }
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Opens the folder to other users (read and search), for a test that tries
  // it under another identity.
  void openToOthers() const {
    namespace fs = std::filesystem;
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }

 private:
  std::filesystem::path path_;
};

// One folder of the test program's own (tarn-test-XXXXXX), made on first use
// and removed with everything in it when the program ends: for helpers that
// several cases of a file share.
inline const std::filesystem::path& ProgramTempDir() {
  static const TempDir dir("tarn-test");
  return dir.path();
}

}  // namespace tarn::testing

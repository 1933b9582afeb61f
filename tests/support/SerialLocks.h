#pragma once
// The lock files a serial device leaves while a program holds it open (uucp
// style, LCK..<device> in the system's lock folders), for the tests that
// check that a program's end removes them.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tarn::testing {

inline std::vector<std::filesystem::path> LocksOf(const std::string& device) {
  namespace fs = std::filesystem;
  std::string name = fs::canonical(device).string();
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  for (char& c : name)
    if (c == '/') c = '_';
  std::vector<fs::path> found;
  const char* own = std::getenv("TARN_LOCK_DIR");  // a test's own lock folder
  for (const char* dir : {own != nullptr ? own : "/var/lock", "/run/lock", "/tmp"}) {
    const fs::path p = fs::path(dir) / ("LCK.." + name);
    std::error_code ec;
    if (fs::exists(p, ec)) found.push_back(p);
  }
  return found;
}

}  // namespace tarn::testing

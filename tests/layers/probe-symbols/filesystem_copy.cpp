// A writer around AtomicFile: a copy by the standard library.
#include <filesystem>
#include <system_error>

bool ProbeFilesystemCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, ec);
  std::filesystem::rename(from, to, ec);
  return !ec;
}

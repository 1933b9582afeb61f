#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <system_error>

namespace tarn {

std::filesystem::path ProgramFolder() {
  const char* env = std::getenv("TARN_PROGRAM_DIR");
  if (env != nullptr && *env != '\0') return std::filesystem::path(env);
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return std::filesystem::current_path(ec);
}

}  // namespace tarn

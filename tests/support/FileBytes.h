#pragma once
// A file's whole bytes, for a test's checks: read in one block, not a
// character at a time (a stream iterator over a file of megabytes, such as
// a database of 20,000 views, costs seconds in the sanitizer build). Empty
// when the file cannot be read.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tarn::testing {

inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

}  // namespace tarn::testing

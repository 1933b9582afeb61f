#pragma once
// Small file helpers of the download tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "support/TempDir.h"
#include "support/FileBytes.h"

namespace tarn::test {

inline std::string ReadBytes(const std::filesystem::path& p) {
  return ::tarn::testing::FileBytes(p);
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Lines ended by CR LF; fails the test on a line without its CR.
inline std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the file does not end with CR LF";
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A fresh, empty folder `name` in the test program's own temporary folder
// (removed when the program ends); the same name gives the same folder, emptied.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const auto dir = ::tarn::testing::ProgramTempDir() / ("records-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The history file of one day as the board's model gives it, written with a
// formatter of the test's own: header, then 72 pages from slot * 720. The
// consumption is written when `withConsumption` (by default for generation 2).
inline std::string ModelLogFile(const sim::Board& board, int address, int day, int month, int year, int slot,
                                int generation, int withConsumption = -1) {
  if (withConsumption < 0) withConsumption = generation >= 2;
  auto vb = [](int v) { return (v >= 0 ? " " : "") + std::to_string(v); };
  auto pad = [](int v, int w) {
    std::string s = std::to_string(v);
    return std::string(s.size() < static_cast<std::size_t>(w) ? w - s.size() : 0, '0') + s;
  };
  std::string out = pad(address, 4) + "    " + pad(day, 2) + "/" + pad(month, 2) + "/" + pad(year, 4) + "\r\n";
  for (int page = 0; page < 72; ++page) {
    for (const LogSample& x : ModelPage(board, slot * 720 + page * 10, generation)) {
      std::vector<int> v{x.S1, x.SP, x.S3, x.S4, x.S5, x.Flow};
      if (withConsumption) v.push_back(x.Consumption);
      v.push_back(x.Extra1);
      v.push_back(x.Extra2);
      if (x.Day != day) v.assign(v.size(), 0);
      v.push_back(x.Day);
      std::string line;
      for (std::size_t i = 0; i < v.size(); ++i) line += (i ? " " : "") + vb(v[i]);
      out += line + "\r\n";
    }
  }
  return out;
}

}  // namespace tarn::test

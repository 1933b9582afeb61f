#pragma once
// Month fixtures of the chart tests: history day files written the way the
// history download writes them (header, then sample lines of Str fields joined
// by one blank, the day stamp last), in a temporary folder.

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/HistoryFile.h"
#include "common/NumberText.h"

namespace tarn::chartfixture {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-chart-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using Readings = std::array<int, 5>;

// One sample line: S1, SP, S3, S4, S5, flow, consumption, two bytes, the day.
inline std::string SampleLine(const Readings& r, int dayStamp) {
  std::string line;
  auto add = [&line](long long v) {
    if (!line.empty()) line += ' ';
    line += vbStr(v);
  };
  for (int v : r) add(v);
  for (int v : {12, 345, 0, 0}) add(v);
  add(dayStamp);
  return line;
}

// Writes the day file of (year, month, day) with `lines` sample lines, the
// line of sample j from lineOf.
inline std::filesystem::path WriteDayLines(const std::filesystem::path& folder, int address,
                                           int year, int month, int day, int lines,
                                           const std::function<std::string(int j)>& lineOf) {
  const std::filesystem::path file = HistoryFileName(folder, address, year, month, day);
  std::ofstream out(file, std::ios::binary);
  out << PadZeros(address, 4) << "    " << PadZeros(day, 2) << '/' << PadZeros(month, 2) << '/'
      << year << "\r\n";
  for (int j = 0; j < lines; ++j) out << lineOf(j) << "\r\n";
  return file;
}

// The same with the readings of sample j (by default S1 = 40 + day, SP 50..56,
// S3 -3, S4 0, S5 60), stamped with the file's day.
inline std::filesystem::path WriteDay(const std::filesystem::path& folder, int address, int year,
                                      int month, int day, int lines = 720,
                                      std::function<Readings(int j)> readings = {}) {
  if (!readings) readings = [day](int j) { return Readings{40 + day, 50 + j % 7, -3, 0, 60}; };
  return WriteDayLines(folder, address, year, month, day, lines,
                       [&readings, day](int j) { return SampleLine(readings(j), day); });
}

}  // namespace tarn::chartfixture

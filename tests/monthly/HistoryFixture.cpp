/*
 * Builds the daily history files that the monthly tests read. HeaderLine and SampleLine make the
 * text of each line, and DayLines collects one day's sample lines. WriteDayFile writes a header
 * and those lines, each ending in CR LF, under the name HistoryFileName gives. WriteMonth calls it
 * for each day from 1 to UltimoGiorno(year, month) that is not in missingDays. Numbers are written
 * through vbStr, and the generation argument decides whether the consumption field is included.
 */
#include "HistoryFixture.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "common/HistoryFile.h"
#include "common/NumberText.h"

namespace tarn::monthlytest {

std::string HeaderLine(int address, int year, int month, int day) {
  return PadZeros(address, 4) + "    " + PadZeros(day, 2) + "/" + PadZeros(month, 2) + "/" + PadZeros(year, 4);
}

std::string SampleLine(const Sample& s, int day, int generation) {
  std::string line;
  // A blank goes only between fields, never before the first one.
  auto add = [&line](long long v) {
    if (!line.empty()) line += ' ';
    line += vbStr(v);
  };
  for (int v : s.probes) add(v);
  add(s.flow);
  // With a generation below 2 the consumption field is left out, so the line has one field fewer.
  if (generation >= 2) add(s.consumption);
  add(s.spare1);
  add(s.spare2);
  add(day);
  return line;
}

std::string PlaceholderLine(int otherDay, int generation) { return SampleLine(Sample{}, otherDay, generation); }

std::vector<std::string> DayLines(int day, const std::function<Sample(int k)>& sampleOf, int count, int generation) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) lines.push_back(SampleLine(sampleOf(k), day, generation));
  return lines;
}

std::filesystem::path WriteDayFile(const std::filesystem::path& folder, int address, int year, int month, int day,
                                   const std::vector<std::string>& sampleLines) {
  const std::filesystem::path path = HistoryFileName(folder, address, year, month, day);
  std::ofstream out(path, std::ios::binary);
  out << HeaderLine(address, year, month, day) << "\r\n";
  for (const std::string& line : sampleLines) out << line << "\r\n";
  // The stream is checked once after every write, so a failed open or a failed write throws with
  // the path.
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

void WriteMonth(const std::filesystem::path& folder, int address, int year, int month,
                const std::function<Sample(int day, int k)>& sampleOf, const std::set<int>& missingDays) {
  const int days = UltimoGiorno(year, month);
  for (int d = 1; d <= days; ++d) {
    if (missingDays.count(d) != 0) continue;
    // The lambda captures d by reference but DayLines calls it at once, so sample k of day d comes
    // from sampleOf(d, k).
    WriteDayFile(folder, address, year, month, d, DayLines(d, [&](int k) { return sampleOf(d, k); }));
  }
}

void WriteFebruary2012(const std::filesystem::path& folder) {
  WriteMonth(
      folder, 1234, 2012, 2,
      [](int day, int) {
        Sample s;
        s.probes = {day == 3 ? 65 : 50, 40, 30, 20, 10};
        return s;
      },
      {10});
}

}  // namespace tarn::monthlytest

/*
 * Formats what tarn-fetch prints: OneLine folds multi-line details into a single line, and
 * ProgressBar builds the terminal's progress line.
 */
#include "fetch/FetchReport.h"

#include <algorithm>

namespace tarn {

std::string OneLine(std::string_view details) {
  std::string out;
  std::size_t at = 0;
  // "<=" lets a last piece without a line end be read. Empty input gives one empty piece, which is
  // skipped, so the result is "".
  while (at <= details.size()) {
    std::size_t end = details.find('\n', at);
    if (end == std::string_view::npos) end = details.size();
    std::string_view line = details.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) continue;
    if (!out.empty() && line.front() != ' ') out += "  ";
    out += line;
  }
  return out;
}

std::string ProgressBar(int day, int days, int percent, int width) {
  percent = std::clamp(percent, 0, 100);
  // For percent 45 and width 20: 45*20/100 = 9 '#' and 11 '-'.
  const int filled = percent * width / 100;
  std::string bar = "jour " + std::to_string(day) + "/" + std::to_string(days) + " [";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(width - filled), '-');
  std::string number = std::to_string(percent);
  // Pads to three characters, e.g. "45" becomes " 45" and "100" stays as it is.
  number.insert(0, 3 - std::min<std::size_t>(3, number.size()), ' ');
  return bar + "] " + number + " %";
}

}  // namespace tarn

#include "records/ConfigDisplay.h"

#include <sstream>

#include "common/Cp1252.h"
#include "common/Fields.h"
#include "common/NumberText.h"
#include "common/RegularFile.h"

namespace tarn {

namespace {

constexpr std::size_t kRowWidth = 40;
constexpr std::size_t kNameColumn = 5, kValueColumn = 25, kBoolColumn = 26, kUnitColumn = 32;
// A section row is framed by CR LF; columns written into it count that CR LF.
constexpr std::size_t kFrameWidth = 2;
constexpr std::size_t kMaxConfigLineLength = 65536;
// The description of the 100 parameters is some 5 KB.
constexpr std::size_t kMaxParlistBytes = std::size_t{1} << 20;

// One 40-column row; a write never changes its length.
struct Row {
  std::string cells = std::string(kRowWidth, ' ');
  bool framed = false;
  void write(std::size_t column, std::string_view text) {
    if (framed) {
      if (column <= kFrameWidth) return;  // would land on the frame
      column -= kFrameWidth;
    }
    for (std::size_t i = 0; i < text.size() && column - 1 + i < kRowWidth; ++i) cells[column - 1 + i] = text[i];
  }
  std::string text() const { return framed ? "\r\n" + cells + "\r\n" : cells; }
};

}  // namespace

std::array<std::string, kParamFieldCount> SplitParamLine(std::string_view line) {
  std::array<std::string, kParamFieldCount> f;
  for (std::size_t i = 0; i < 10; ++i) f[i] = " ";
  std::size_t start = 0;
  for (std::size_t i = 0; i < kParamFieldCount; ++i) {
    const std::size_t tab = line.find('\t', start);
    f[i].assign(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return f;
}

std::string ConfigHeader(std::int16_t controllerAddress) {
  return "\r\n      VELMOR -  Tarn Control2 n." + PadZeros(controllerAddress, 4) + "\r\n\r\n";
}

void AppendConfiguration(std::string& text, const std::vector<std::string>& lines,
                         std::span<const std::uint8_t> bytes, char decimal) {
  if (lines.size() < 2) return;
  // Line 1 is the header; the last line ends the list, except in a file of
  // two lines, whose second line is shown.
  const std::size_t end = lines.size() == 2 ? 2 : lines.size() - 1;
  const std::size_t available = std::min<std::size_t>(bytes.size(), kConfigByteCount);
  std::size_t byte = 0;
  int bit = 0;
  for (std::size_t n = 1; n < end; ++n) {
    const auto f = SplitParamLine(lines[n]);
    Row row;
    bool stale = false;  // the entry needs bytes past those read: its name alone is shown
    if (f[0] == "*") {
      row.write(1, f[1]);
      row.framed = true;
    } else {
      row.write(kNameColumn, f[0]);
      const std::string& type = f[1];
      if (type == "INT") {
        if (byte + 1 < available) {
          const unsigned value = bytes[byte] + 256U * bytes[byte + 1];
          if (f[2] == "10") row.write(kValueColumn, FormatTenths(value, decimal));
          else row.write(kValueColumn, " " + std::to_string(value));
        } else {
          stale = true;
        }
        byte += 2;
        bit = 0;
      } else if (type == "CHAR") {
        if (byte < available) row.write(kValueColumn, " " + std::to_string(bytes[byte]));
        else stale = true;
        byte += 1;
        bit = 0;
      } else if (type == "BOOL") {
        if (byte < available) row.write(kBoolColumn, ((bytes[byte] >> bit) & 1) != 0 ? f[4] : f[3]);
        else stale = true;
        if (++bit == 8) {
          bit = 0;
          ++byte;
        }
      }
    }
    if (f[0] == "NU") continue;
    if (!stale) row.write(kUnitColumn, f[5]);
    text += std::string(45, '-') + "\r\n" + row.text() + "\r\n";
  }
}

ConfigResult ShowConfiguration(std::int16_t controllerAddress, const std::filesystem::path& parlist,
                               std::span<const std::uint8_t> bytes, char decimal) {
  ConfigResult result;
  const std::string header = ConfigHeader(controllerAddress);
  result.text = header;
  std::error_code ec;
  if (!std::filesystem::exists(parlist, ec)) {
    result.error = std::string("Fichier ") + kParlistFile + " introuvable";
    return result;
  }
  // Read whole through the one reader of the program's files: a FIFO or a
  // device in its place is not opened, a runaway file not read.
  const RegularFileRead read = ReadRegularFile(parlist, kMaxParlistBytes);
  std::vector<std::string> lines;
  bool failed = !read.ok();
  if (!failed) {
    std::istringstream in(read.bytes);
    LineReader reader(in, kMaxConfigLineLength);
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    failed = reader.tooLong() || reader.failed();
  }
  if (failed) {
    result.error = "Impossible de lire le fichier " + parlist.string();
    if (read.result == RegularFileRead::Result::NotRegular || read.result == RegularFileRead::Result::TooLarge)
      result.error += " : " + read.reason();
    return result;
  }
  if (lines.size() < 2) {
    result.error = std::string("Fichier ") + kParlistFile + " incomplet";
    return result;
  }
  std::string text = header;
  AppendConfiguration(text, lines, bytes, decimal);
  result.text = cp1252ToUtf8(text);
  return result;
}

}  // namespace tarn

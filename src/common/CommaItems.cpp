#include "common/CommaItems.h"

#include "common/Fields.h"

namespace tarn {

std::vector<std::string> CommaItemsOfLine(std::string_view line) {
  std::vector<std::string> items;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (true) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::string item;
    if (i < n && line[i] == '"') {
      // Quoted: up to the closing quote (or the line's end); the rest up to the
      // next comma is dropped.
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        item.assign(line.substr(i + 1));
        i = n;
      } else {
        item.assign(line.substr(i + 1, close - i - 1));
        i = close + 1;
        while (i < n && line[i] != ',') ++i;
      }
    } else {
      const std::size_t comma = line.find(',', i);
      const std::size_t end = comma == std::string_view::npos ? n : comma;
      item.assign(line.substr(i, end - i));
      i = end;
    }
    items.push_back(std::move(item));
    if (i >= n) break;
    ++i;  // past the comma: another item follows, even an empty one
  }
  return items;
}

std::vector<std::string> ReadCommaItems(std::istream& in, std::size_t maxItems, bool& failed,
                                        std::size_t maxLineLength) {
  failed = false;
  std::vector<std::string> items;
  LineReader lines(in, maxLineLength);
  std::string line;
  while (items.size() < maxItems) {
    if (!lines.next(line)) {
      failed = lines.tooLong() || lines.failed();
      break;
    }
    for (std::string& item : CommaItemsOfLine(line)) {
      if (items.size() >= maxItems) break;
      items.push_back(std::move(item));
    }
  }
  return items;
}

}  // namespace tarn

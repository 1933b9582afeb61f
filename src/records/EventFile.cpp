#include "records/EventFile.h"

#include <optional>
#include <sstream>

#include "common/Cp1252.h"
#include "common/Fields.h"
#include "common/Numbers.h"
#include "common/RegularFile.h"

namespace tarn {

namespace {
// Longest line taken as a record; a record line is some 60 characters.
constexpr std::size_t kMaxEventLineLength = 4096;
// Largest file taken: 1002 lines of at most kMaxEventLineLength characters.
constexpr std::size_t kMaxEventFileBytes = (kMaxEventRecords + 1) * (kMaxEventLineLength + 2);
}  // namespace

EventFileRecord ReadEventLine(std::string_view line) {
  EventFileRecord r;
  int pos = 1;
  auto field = [&]() -> std::string {
    std::optional<std::string> f = LoadCampo(line, pos, CampoMode::Lenient);
    return f ? std::move(*f) : std::string();
  };
  auto number = [&]() { return LeadingInt32(field()); };
  r.Number = number();
  r.Date = cp1252ToUtf8(field());
  r.Time = cp1252ToUtf8(field());
  r.S1 = number();
  r.SP = number();
  r.S3 = number();
  r.S4 = number();
  r.S5 = number();
  r.Fault1 = number();
  r.Fault2 = number();
  r.Fault3 = number();
  r.Consumption = number();
  r.Phase = number();
  r.Code = number();
  return r;
}

bool LoadEventFile(std::istream& in, EventFile& file) {
  file = EventFile{};
  LineReader lines(in, kMaxEventLineLength);
  std::string line;
  if (lines.next(line)) {
    file.header = cp1252ToUtf8(line);
    while (file.records.size() < kMaxEventRecords && lines.next(line)) file.records.push_back(ReadEventLine(line));
  }
  if (lines.tooLong() || lines.failed()) {
    file = EventFile{};
    return false;
  }
  return true;
}

bool LoadEventFile(const std::filesystem::path& path, EventFile& file, std::string& error) {
  error.clear();
  file = EventFile{};
  const std::string refused = "Impossible de lire le fichier " + path.string();
  // Only a regular file is read: a FIFO or a device chosen in the box would
  // block the panel.
  const RegularFileRead read = ReadRegularFile(path, kMaxEventFileBytes);
  if (read.result == RegularFileRead::Result::NotRegular) {
    error = refused + " : " + read.reason();
    return false;
  }
  if (!read.ok()) {
    error = refused;
    return false;
  }
  // Every event file starts with its header line; a file without a byte (a
  // kernel file that reports no size) is no event file.
  if (read.bytes.empty()) {
    error = refused + " : fichier vide";
    return false;
  }
  std::istringstream in(read.bytes);
  if (!LoadEventFile(in, file)) {
    file = EventFile{};
    error = refused;
    return false;
  }
  return true;
}

}  // namespace tarn

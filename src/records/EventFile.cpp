#include "records/EventFile.h"

#include <fstream>
#include <optional>

#include "common/Cp1252.h"
#include "common/Fields.h"
#include "common/Numbers.h"

namespace tarn {

namespace {
// Longest line taken as a record; a record line is some 60 characters.
constexpr std::size_t kMaxLineLength = 4096;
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
  LineReader lines(in, kMaxLineLength);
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
  std::error_code ec;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  if (!in.is_open() || !LoadEventFile(in, file)) {
    file = EventFile{};
    error = "Impossible de lire le fichier " + path.string();
    return false;
  }
  return true;
}

}  // namespace tarn

#pragma once
// Reading an event file (.evn) back: its header line and up to 1001 record
// lines of 14 blank-separated fields (number, date, time, S1, SP, S3, S4, S5,
// three fault bytes, consumption, phase, code). Windows-1252 text; texts here
// are UTF-8.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

inline constexpr std::size_t kMaxEventRecords = 1001;

// One record line. Numbers are the leading number of their field, rounded
// halves to even and held in 32 bits (a field that is no number gives 0, a
// huge one is clamped), so no value of a file can overflow them.
struct EventFileRecord {
  std::int32_t Number = 0;
  std::string Date;  // as written in the file
  std::string Time;  // as written in the file
  std::int32_t S1 = 0, SP = 0, S3 = 0, S4 = 0, S5 = 0;  // whole °C, or 997..999
  std::int32_t Fault1 = 0, Fault2 = 0, Fault3 = 0;      // fault bits 1-8, 9-16, 17-24
  std::int32_t Consumption = 0;                          // tenths of m3
  std::int32_t Phase = 0;
  std::int32_t Code = 0;
};

// Splits one record line (Windows-1252) into its fields, each read by the
// lenient field reader from character 1. Fields a short line lacks stay empty
// or 0.
EventFileRecord ReadEventLine(std::string_view line);

struct EventFile {
  std::string header;                    // the first line
  std::vector<EventFileRecord> records;  // at most kMaxEventRecords
};

// Reads a whole event file. False when it could not be read (then `file` is
// emptied): a read error or a line too long to be a record.
bool LoadEventFile(std::istream& in, EventFile& file);
// Opens and reads `path`, only when it is a regular file; on failure `error` is
// "Impossible de lire le fichier " + path, followed by " : " and the reason for
// a file that is not a regular one or holds nothing.
bool LoadEventFile(const std::filesystem::path& path, EventFile& file, std::string& error);

}  // namespace tarn

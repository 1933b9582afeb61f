#include "records/HistoryDownload.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/AtomicFile.h"
#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"
#include "common/RegularFile.h"

namespace tarn {
namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kFieldPattern = "    %";  // the progress field: a blank, up to three digits, "%"
constexpr const char* kFieldOk = " ok ";         // written over the field from its second character
constexpr const char* kFieldCommFailed = "  \u00E9chec communication";
constexpr const char* kFieldWriteFailed = "  \u00E9chec \u00E9criture";
constexpr const char* kFieldExists = "  existe d\u00E9j\u00E0";
constexpr const char* kFieldKept = "  fichier existant conserv\u00E9 (";  // + its lines + " lignes)"

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// The reason a file could not be written completely.
std::string WriteFailure(const AtomicFile& file) {
  if (!file.error().empty()) return file.error();
  return kCannotCreatePrefix + PathText(file.target());
}

// Lines of the file already at `path`, when it is a regular file that can be
// read; a history file is some 30 KB.
constexpr std::size_t kMaxOlderFileBytes = std::size_t{16} << 20;
std::optional<std::size_t> LinesOfOlderFile(const std::filesystem::path& path) {
  const RegularFileRead read = ReadRegularFile(path, kMaxOlderFileBytes);
  if (read.result == RegularFileRead::Result::TooLarge) return SIZE_MAX;  // more than any day holds
  if (!read.ok()) return std::nullopt;
  std::istringstream in(read.bytes);
  LineReader lines(in, read.bytes.size() + 1);
  std::string line;
  while (lines.next(line)) {
  }
  return lines.lineNumber();
}

}  // namespace

std::string CannotCreateText(const std::filesystem::path& file, int errorNumber) {
  return kCannotCreatePrefix + PathText(file) + " : " + std::strerror(errorNumber != 0 ? errorNumber : EIO);
}

DayEntry EmptyDayEntry() {
  DayEntry e;
  e.Slot = 0;
  e.Day = kEmptyDay;
  e.Month = kEmptyDay;
  e.Year = kEmptyDay;
  e.Spare = 0;
  return e;
}

bool IsStoredDay(const DayEntry& e) { return e.Day >= 1 && e.Day <= 31 && e.Month >= 1 && e.Month <= 12; }

bool IsDayBefore(const DayEntry& a, const DayEntry& b) {
  if (a.Year != b.Year) return a.Year < b.Year;
  if (a.Month != b.Month) return a.Month < b.Month;
  return a.Day < b.Day;
}

void SortDayTable(std::array<DayEntry, 41>& table) {
  for (int pass = 0; pass < kDayTableEntries - 1; ++pass) {
    bool swapped = false;
    for (int j = 1; j < kDayTableEntries; ++j) {
      if (IsDayBefore(table[j], table[j - 1])) {
        std::swap(table[j], table[j - 1]);
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

std::string DayText(const DayEntry& e) {
  return PadZeros(e.Day, 2) + "/" + PadZeros(e.Month, 2) + "/" + PadZeros(e.Year + 2000, 4);
}

DateLists BuildDateLists(const std::array<DayEntry, 41>& table) {
  DateLists lists;
  for (int i = 0; i < kDayTableEntries && IsStoredDay(table[i]); ++i) lists.items.push_back(DayText(table[i]));
  if (!lists.items.empty()) {
    lists.fromIndex = 0;
    lists.toIndex = static_cast<int>(lists.items.size()) - 1;
  }
  return lists;
}

bool ReadDayTable(Shared& s, const DownloadAsker& ask, const std::function<void(int)>& progress) {
  // Every entry starts empty, so an interrupted read leaves no stale days behind.
  for (DayEntry& e : s.DayTable) e = EmptyDayEntry();
  for (int i = 0; i < kDayTableEntries; ++i) {
    if (progress) progress(i);
    s.DayTableIndex = static_cast<std::int16_t>(i);
    if (ask(Request::DayTable) != Outcome::Ok) return false;
    if (IsStoredDay(s.DayTableReply)) s.DayTable[i] = s.DayTableReply;
  }
  return true;
}

std::string LogHeaderLine(std::int16_t address, std::string_view dateText) {
  return PadZeros(address, 4) + "    " + std::string(dateText);
}

std::string LogSampleLine(const LogSample& x, int logDay, bool withConsumption) {
  const bool ownDay = x.Day == logDay;
  auto value = [ownDay](long long v) { return vbStr(ownDay ? v : 0); };
  std::string line = value(x.S1);
  for (long long v : {x.SP, x.S3, x.S4, x.S5, x.Flow}) line += " " + value(v);
  if (withConsumption) line += " " + value(x.Consumption);
  line += " " + value(x.Extra1);
  line += " " + value(x.Extra2);
  line += " " + vbStr(x.Day);  // the sample's own day marker, also in the zero form
  return line;
}

int PagePercent(int offset) { return (offset * 100 + kLastPageOffset / 2) / kLastPageOffset; }

// ------------------------------------------------------------------ run --

HistoryDownload::HistoryDownload(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

void HistoryDownload::show() {
  if (onDetails) onDetails(details_);
}

void HistoryDownload::overwriteField(std::size_t at, std::string_view text) {
  // Characters are replaced in place; the line grows only when the text runs past its end.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (at + k < details_.size()) details_[at + k] = text[k];
    else details_ += text[k];
  }
}

void HistoryDownload::replaceField(std::string_view text) {
  details_.resize(fieldAt_);
  details_ += text;
}

HistoryDownload::End HistoryDownload::run(int from, int to, int itemCount, const std::filesystem::path& folder,
                                          bool overwrite, const ClockTime& now) {
  if (itemCount <= 0 || from < 0 || to < 0) return End::NoDays;
  // The list selections, read as unsigned bytes.
  from = static_cast<std::uint8_t>(from);
  to = static_cast<std::uint8_t>(to);
  if (to < from) return End::BadRange;
  if (to >= itemCount || to >= kDayTableEntries) return End::NoDays;

  downloadBusy_ = -1;
  downloadCancel_ = 0;  // once, here: a stop given between two days is kept
  const std::int16_t address = s_.ControllerAddress;
  details_ = "Tarn Contro2 n." + PadZeros(address, 4) + kCrLf + PadZeros(now.month, 2) + "-" + PadZeros(now.day, 2) +
             "-" + PadZeros(now.year, 4) + "  " + PadZeros(now.hour, 2) + ":" + PadZeros(now.minute, 2) + ":" +
             PadZeros(now.second, 2) + kCrLf + kCrLf;
  show();

  End end = End::Done;
  for (int i = from; i <= to; ++i) {
    if (downloadCancel_ != 0) {
      details_ += std::string(kStoppedText) + kCrLf;
      show();
      end = End::Stopped;
      break;
    }
    const DayEntry entry = s_.DayTable[static_cast<std::size_t>(i)];
    // The name is built from the entry's numbers, never from list text.
    const std::filesystem::path path = HistoryFileName(folder, address, entry.Year + 2000, entry.Month, entry.Day);
    details_ += PathText(path) + kCrLf;

    const auto first = FirstSampleOfSlot(entry.Slot);
    if (!first) {
      details_ += "  emplacement " + std::to_string(entry.Slot) + " hors de la m\u00E9moire historique" + kCrLf;
      show();
      if (betweenDays) betweenDays();
      continue;
    }
    std::error_code ec;
    if (!overwrite && std::filesystem::exists(path, ec)) {
      details_ += std::string(kFieldExists) + kCrLf;
      show();
      if (betweenDays) betweenDays();
      continue;
    }
    AtomicFile file(path);
    if (!file.open()) {
      const std::string why = CannotCreateText(path, file.errorNumber());
      details_ += "  " + why + kCrLf;
      show();
      if (onFailure) onFailure(why);
      end = End::FileFailed;
      break;
    }
    LineWriter out(file);
    s_.LogHeaderText = DayText(entry);
    s_.LogDay = entry.Day;
    const DayEnd day = LeggiLog(out, *first);
    if (day == DayEnd::CommFailed && pagesWritten_ == 0) {
      // Not one page came: an older file of that name is not replaced by a header.
      file.abandon();
      details_ += kCrLf;
      show();
      if (onFailure) onFailure(kCommFailedPrefix + PathText(path));
      end = End::CommFailed;
      break;
    }
    if (day == DayEnd::CommFailed) {
      // A day cut short replaces an older file of that name only when this one
      // holds more: a complete older day is never lost to a failing line.
      const auto older = LinesOfOlderFile(path);
      if (older && *older >= out.lines()) {
        file.abandon();
        details_ += std::string(kCrLf) + kFieldKept + std::to_string(*older) + " lignes)" + kCrLf;
        show();
        if (onFailure) onFailure(kCommFailedPrefix + PathText(path));
        end = End::CommFailed;
        break;
      }
    }
    // A stopped or failed day keeps the lines received so far; a file that could
    // not be written completely is dropped and an older one stays as it was.
    const bool written = day != DayEnd::WriteFailed && file.commit();
    if (!written) {
      file.abandon();
      replaceField(kFieldWriteFailed);
      details_ += kCrLf;
      show();
      if (onFailure) onFailure(WriteFailure(file));
      end = End::FileFailed;
      break;
    }
    details_ += kCrLf;
    show();
    if (day == DayEnd::CommFailed) {
      if (onFailure) onFailure(kCommFailedPrefix + PathText(path));
      end = End::CommFailed;
      break;
    }
    if (downloadCancel_ != 0) {
      details_ += std::string(kStoppedText) + kCrLf;
      show();
      end = End::Stopped;
      break;
    }
    if (betweenDays) betweenDays();
  }
  downloadBusy_ = 0;
  return end;
}

HistoryDownload::DayEnd HistoryDownload::LeggiLog(LineWriter& out, std::int32_t first) {
  fieldAt_ = details_.size();
  details_ += kFieldPattern;
  pagesWritten_ = 0;
  const bool withConsumption = s_.ControllerVersion >= 2;  // the layout at download time
  if (!out.line(LogHeaderLine(s_.ControllerAddress, s_.LogHeaderText))) {
    replaceField(kFieldWriteFailed);
    show();
    return DayEnd::WriteFailed;
  }
  // 32-bit arithmetic; the caller keeps first + 710 within 16 bits.
  const std::int32_t last = first + kLastPageOffset;
  for (std::int32_t page = first; page <= last && downloadCancel_ == 0; page += kPageSamples) {
    s_.LogSampleIndex = static_cast<std::int16_t>(page);
    if (ask_(Request::LogPage) != Outcome::Ok) {
      replaceField(kFieldCommFailed);
      show();
      return DayEnd::CommFailed;
    }
    const int percent = PagePercent(page - first);
    overwriteField(fieldAt_ + 1, std::to_string(percent));
    show();
    if (onPercent) onPercent(percent);
    for (int k = 0; k < kPageSamples; ++k) {
      if (!out.line(LogSampleLine(s_.LogSamples[static_cast<std::size_t>(k)], s_.LogDay, withConsumption))) {
        replaceField(kFieldWriteFailed);
        show();
        return DayEnd::WriteFailed;
      }
    }
    ++pagesWritten_;
  }
  overwriteField(fieldAt_ + 1, kFieldOk);
  details_.resize(fieldAt_ + 5);  // the field keeps its five characters
  show();
  return downloadCancel_ != 0 ? DayEnd::Stopped : DayEnd::Complete;
}

// ------------------------------------------------------- one-day loader --

OneDayLoader::OneDayLoader(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

OneDayLoader::End OneDayLoader::run(const std::filesystem::path& path) {
  cancel_ = 0;
  const std::int32_t first = s_.LogStartSample;
  if (first < 0 || first + kLastPageOffset > INT16_MAX) {
    if (onFailure) onFailure("Echantillon de d\u00E9part hors de la m\u00E9moire historique : " + std::to_string(first));
    return End::BadStart;
  }
  AtomicFile file(path);
  if (!file.open()) {
    if (onFailure) onFailure(CannotCreateText(path, file.errorNumber()));
    return End::FileFailed;
  }
  LineWriter out(file);
  auto write = [&](const std::string& line) {
    if (!out.line(line)) return false;
    if (onLine) onLine(line);
    return true;
  };
  End end = End::Done;
  bool ok = write(s_.LogHeaderText);
  for (int page = 0; ok && page < kDaySamples / kPageSamples && cancel_ == 0; ++page) {
    s_.LogSampleIndex = static_cast<std::int16_t>(first + page * kPageSamples);
    if (ask_(Request::LogPage) != Outcome::Ok) {
      end = End::CommFailed;
      break;
    }
    for (int k = 0; ok && k < kPageSamples; ++k)
      ok = write(LogSampleLine(s_.LogSamples[static_cast<std::size_t>(k)], s_.LogDay, false));
    if (ok && onPage) onPage(page);
  }
  if (!ok || !file.commit()) {
    file.abandon();
    if (onFailure) onFailure(WriteFailure(file));
    return End::FileFailed;
  }
  if (end == End::CommFailed) {
    if (onFailure) onFailure(kCommFailedPrefix + PathText(path));
    return end;
  }
  return cancel_ != 0 ? End::Stopped : End::Done;
}

std::optional<int> FindEntryOfDay(Shared& s, const DownloadAsker& ask, const ClockTime& today) {
  for (int i = 0; i < kDayTableEntries; ++i) {
    s.DayTableIndex = static_cast<std::int16_t>(i);
    if (ask(Request::DayTable) != Outcome::Ok) return std::nullopt;
    const DayEntry& e = s.DayTableReply;
    if (IsStoredDay(e) && e.Day == today.day && e.Month == today.month && e.Year + 2000 == today.year) return i;
  }
  return -1;
}

}  // namespace tarn

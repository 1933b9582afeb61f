/*
 * Downloads the board's history days into day files, and also holds the day-table helpers and the
 * one-day loader. ReadDayTable fills s.DayTable from the board, and BuildDateLists turns its
 * leading stored entries into the list the user picks from. HistoryDownload::run walks the chosen
 * range of that list. For each day, downloadDay decides whether an existing file stays and opens
 * the target; LeggiLog asks the board page by page and writes the sample lines; finishDay applies
 * KeepBetterFile and then commits or abandons the file. details_ is a running CR LF text holding a
 * progress field that is rewritten in place. It goes to onDetails after each change, and the text
 * added since the last hand-off goes to onSection. All requests go through the asker, after the
 * Shared index field for that request has been set.
 */
#include "records/HistoryDownload.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

#include "common/AtomicFile.h"
#include "common/DayFileReader.h"
#include "common/Fields.h"
#include "common/HistoryFile.h"
#include "common/NumberText.h"

namespace tarn {
namespace {

constexpr const char* kCrLf = "\r\n";
// The percentage is written from the field's second character, so up to three digits fit before
// "%": 5 gives " 5  %" and 100 gives " 100%".
constexpr const char* kFieldPattern = "    %";  // the progress field: a blank, up to three digits, "%"
constexpr const char* kFieldOk = " ok ";         // written over the field from its second character
constexpr const char* kFieldCommFailed = "  \u00E9chec communication";
constexpr const char* kFieldWriteFailed = "  \u00E9chec \u00E9criture";
constexpr const char* kFieldExists = "  existe d\u00E9j\u00E0";

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// How the rule of DownloadTarget sees the end of a day.
DownloadEnd EndOfDay(HistoryDownload::DayEnd day) {
  // WriteFailed is listed only to complete the switch; finishDay handles it before the rule is
  // asked.
  switch (day) {
    case HistoryDownload::DayEnd::Complete: return DownloadEnd::Complete;
    case HistoryDownload::DayEnd::Stopped: return DownloadEnd::UserStop;
    case HistoryDownload::DayEnd::SystemEnd: return DownloadEnd::SystemEnd;
    case HistoryDownload::DayEnd::CommFailed:
    case HistoryDownload::DayEnd::WriteFailed: break;
  }
  return DownloadEnd::Failed;
}

}  // namespace

// ReadDayTable resets every entry to this value before it reads, so a read that stops early leaves
// those entries in this form.
DayEntry EmptyDayEntry() {
  DayEntry e;
  e.Slot = 0;
  e.Day = kEmptyDay;
  e.Month = kEmptyDay;
  e.Year = kEmptyDay;
  e.Spare = 0;
  return e;
}

// Only day and month are checked; the year is taken as stored, as an offset from 2000.
bool IsStoredDay(const DayEntry& e) { return e.Day >= 1 && e.Day <= 31 && e.Month >= 1 && e.Month <= 12; }

// The order is year, then month, then day, and it is strict: equal dates compare false both ways,
// so the sort never swaps them.
bool IsDayBefore(const DayEntry& a, const DayEntry& b) {
  if (a.Year != b.Year) return a.Year < b.Year;
  if (a.Month != b.Month) return a.Month < b.Month;
  return a.Day < b.Day;
}

// A bubble sort over all kDayTableEntries entries that stops after a pass with no swap; because
// equal dates are never swapped, two entries of one date keep their order.
void SortDayTable(DayTableArray& table) {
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

// The stored year is an offset from 2000: year 26, month 3, day 7 gives "07/03/2026".
std::string DayText(const DayEntry& e) {
  return PadZeros(e.Day, 2) + "/" + PadZeros(e.Month, 2) + "/" + PadZeros(e.Year + 2000, 4);
}

DateLists BuildDateLists(const DayTableArray& table) {
  DateLists lists;
  // The list stops at the first entry that is not a stored day, so any stored entry after that one
  // is never listed.
  for (int i = 0; i < kDayTableEntries && IsStoredDay(table[i]); ++i) lists.items.push_back(DayText(table[i]));
  // With no item, fromIndex and toIndex are left as DateLists sets them.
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
    // A failed request stops the read at once; the entries not yet read stay empty.
    if (ask(Request::DayTable) != Outcome::Ok) return false;
    // A reply that is not a stored day leaves its entry empty.
    if (IsStoredDay(s.DayTableReply)) s.DayTable[i] = s.DayTableReply;
  }
  return true;
}

std::string LogHeaderLine(std::int16_t address, std::string_view dateText) {
  return PadZeros(address, 4) + "    " + std::string(dateText);
}

// Every value of a sample whose Day differs from logDay is written as 0, but its Day field is
// always written; the consumption value appears only when withConsumption is set.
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

// Rounded to the nearest percent: offset 0 gives 0, and kLastPageOffset gives (100 L + L/2) / L =
// 100.
int PagePercent(int offset) { return (offset * 100 + kLastPageOffset / 2) / kLastPageOffset; }

// ------------------------------------------------------------------ run --

HistoryDownload::HistoryDownload(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

void HistoryDownload::show() {
  if (onDetails) onDetails(details_);
}

// at is an absolute position in details_, normally fieldAt_ + 1.
void HistoryDownload::overwriteField(std::size_t at, std::string_view text) {
  // Characters are replaced in place; the line grows only when the text runs past its end.
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (at + k < details_.size()) details_[at + k] = text[k];
    else details_ += text[k];
  }
}

// details_ is cut back to where the progress field starts, dropping everything after it, and the
// text is written in its place.
void HistoryDownload::replaceField(std::string_view text) {
  details_.resize(fieldAt_);
  details_ += text;
}

void HistoryDownload::failure(const std::string& text) {
  if (onFailure) onFailure(text);
}

HistoryDownload::End HistoryDownload::run(int from, int to, int itemCount, const std::filesystem::path& folder,
                                          bool overwrite, const ClockTime& now) {
  return run(from, to, itemCount, folder, overwrite ? Existing::Replace : Existing::Keep, now);
}

// onSection receives only what was added since the last call, and then the mark moves; when
// nothing was added, there is no call.
void HistoryDownload::section() {
  if (onSection && details_.size() > sectionAt_) onSection(details_.substr(sectionAt_));
  sectionAt_ = details_.size();
}

HistoryDownload::End HistoryDownload::run(int from, int to, int itemCount, const std::filesystem::path& folder,
                                          Existing existing, const ClockTime& now) {
  // Negative selections and an empty list are refused before the byte cast, so the cast only folds
  // values above 255: 300 becomes 44.
  if (itemCount <= 0 || from < 0 || to < 0) return End::NoDays;
  // The list selections, read as unsigned bytes.
  from = static_cast<std::uint8_t>(from);
  to = static_cast<std::uint8_t>(to);
  if (to < from) return End::BadRange;
  // to is the last index used, so it has to lie inside both the list and the day table.
  if (to >= itemCount || to >= kDayTableEntries) return End::NoDays;

  // downloadBusy_ is -1 while the run lasts and 0 once it is over.
  downloadBusy_ = -1;
  downloadCancel_ = 0;  // once, here: a stop given between two days is kept
  systemEnd_ = false;
  skippedDay_ = false;
  dayFailed_ = false;
  boxedReasons_.clear();
  writtenThisRun_.clear();
  const std::int16_t address = s_.ControllerAddress;
  // The heading names the board and the address in four digits, then the clock as mm-dd-yyyy
  // hh:mm:ss, then an empty line.
  details_ = "Tarn Contro2 n." + PadZeros(address, 4) + kCrLf + PadZeros(now.month, 2) + "-" + PadZeros(now.day, 2) +
             "-" + PadZeros(now.year, 4) + "  " + PadZeros(now.hour, 2) + ":" + PadZeros(now.minute, 2) + ":" +
             PadZeros(now.second, 2) + kCrLf + kCrLf;
  show();
  sectionAt_ = 0;
  // With sectionAt_ at zero, the first section sent is the whole heading.
  section();

  std::optional<End> end;
  for (int i = from; i <= to && !end; ++i) {
    // This is checked before each day, so a stop given during the previous day's finish or between
    // two days ends the run here with a line of its own.
    if (downloadCancel_ != 0) {
      details_ += std::string(kStoppedText) + kCrLf;
      show();
      end = End::Stopped;
      break;
    }
    const DayEntry& entry = s_.DayTable[static_cast<std::size_t>(i)];
    // A day is still being recorded when it is the last item of the list or has today's date;
    // KeepComplete then always downloads it again.
    const bool recording = i == itemCount - 1 || (entry.Year + 2000 == now.year && entry.Month == now.month &&
                                                  entry.Day == now.day);
    end = downloadDay(entry, folder, existing, recording);
    section();
    // betweenDays runs only when the run goes on after this day.
    if (!end && betweenDays) betweenDays();
  }
  section();
  downloadBusy_ = 0;
  // When no day ended the run, skipped days rank above failed days; an end returned by a day wins
  // over both.
  if (!end && skippedDay_) return End::FileFailed;
  if (!end && dayFailed_) return End::CommFailed;
  return end.value_or(End::Done);
}

std::optional<HistoryDownload::End> HistoryDownload::downloadDay(const DayEntry& entry,
                                                                 const std::filesystem::path& folder,
                                                                 Existing existing, bool recording) {
  const std::int16_t address = s_.ControllerAddress;
  // The name is built from the entry's numbers, never from list text.
  const std::filesystem::path path = HistoryFileName(folder, address, entry.Year + 2000, entry.Month, entry.Day);
  details_ += PathText(path) + kCrLf;

  // An entry whose slot lies outside the history memory gets a line in the details and is skipped;
  // the run goes on with the next day.
  const auto first = FirstSampleOfSlot(entry.Slot);
  if (!first) {
    details_ += "  emplacement " + std::to_string(entry.Slot) + " hors de la m\u00E9moire historique" + kCrLf;
    show();
    return std::nullopt;
  }
  std::error_code ec;
  // The later of two entries of one date replaces what the earlier wrote,
  // as with "Sovrascrivi", in every mode: the same day, the same file.
  if (std::find(writtenThisRun_.begin(), writtenThisRun_.end(), path) != writtenThisRun_.end())
    existing = Existing::Replace;
  // An error from exists counts as no file, so Keep then downloads the day.
  bool keep = existing == Existing::Keep && std::filesystem::exists(path, ec);
  // For a finished day, KeepComplete keeps the file only when IsCompleteDayFile says so; for a day
  // still being recorded, keep stays false, because existing is not Keep.
  if (existing == Existing::KeepComplete && !recording) {
    // Judged before anything is asked: a complete day costs no request.
    keep = IsCompleteDayFile(path);
  }
  if (keep) {
    details_ += std::string(kFieldExists) + kCrLf;
    show();
    return std::nullopt;
  }
  // Checked before the first page is asked for: a day that cannot be written
  // is not fetched.
  AtomicFile file(path);
  const std::string problem = OpenDownloadTarget(file);
  if (!problem.empty()) {
    // reportCannotCreate marks the day as skipped, and the run goes on with the next day.
    reportCannotCreate(CannotCreateText(path, problem), problem);
    return std::nullopt;
  }
  LineWriter out(file);
  // LeggiLog reads these Shared fields for the header line and the sample lines, so they are set
  // before it runs.
  s_.LogHeaderText = DayText(entry);
  s_.LogDay = entry.Day;
  const DayEnd day = LeggiLog(out, *first);
  return finishDay(file, out, day);
}

void HistoryDownload::reportCannotCreate(const std::string& why, const std::string& reason) {
  details_ += "  " + why + kCrLf;
  show();
  skippedDay_ = true;
  // One box per reason: a folder that refuses every day says so once.
  for (const std::string& shown : boxedReasons_)
    if (shown == reason) return;
  boxedReasons_.push_back(reason);
  failure(why);
}

std::optional<HistoryDownload::End> HistoryDownload::finishDay(AtomicFile& file, const LineWriter& out, DayEnd day) {
  const std::string path = PathText(file.target());
  auto writeFailed = [&] {
    file.abandon();  // an older file of that name stays as it was
    const std::string why = WriteFailureText(file);
    replaceField(kFieldWriteFailed);
    details_ += std::string(kCrLf) + "  " + why + kCrLf;
    show();
    failure(why);
    return End::FileFailed;
  };
  // A write failure never reaches KeepBetterFile: the temporary is dropped and the field says
  // "échec écriture".
  if (day == DayEnd::WriteFailed) return writeFailed();
  // pagesWritten_ counts the pages written in full, and out.lines() counts the header plus every
  // sample line.
  const KeepDecision keep = KeepBetterFile(EndOfDay(day), file.target(), static_cast<std::size_t>(pagesWritten_), out.lines());
  if (!keep.replace) file.abandon();
  else if (!file.commit()) return writeFailed();
  else writtenThisRun_.push_back(file.target());
  details_ += kCrLf;
  if (!keep.note.empty()) details_ += "  " + keep.note + kCrLf;
  show();
  switch (day) {
    case DayEnd::CommFailed:
      failure(kCommFailedPrefix + path);
      dayFailed_ = true;
      // With goOnAfterFailedDay_ set, the run moves on to the next day and reports CommFailed at
      // its end through dayFailed_.
      if (goOnAfterFailedDay_) return std::nullopt;
      return End::CommFailed;
    case DayEnd::SystemEnd:
      return End::SystemEnd;  // the program ends: no box
    case DayEnd::Complete:
    case DayEnd::Stopped:
    case DayEnd::WriteFailed:
      break;
  }
  // A day that ended on a stop, or a stop given during this day's finish, ends the run here, after
  // the day's file has been settled.
  if (downloadCancel_ != 0) {
    details_ += std::string(kStoppedText) + kCrLf;
    show();
    return End::Stopped;
  }
  return std::nullopt;
}

HistoryDownload::DayEnd HistoryDownload::LeggiLog(LineWriter& out, std::int32_t first) {
  // fieldAt_ marks where the five-character progress field starts, for overwriteField and
  // replaceField.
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
  // A stop is checked only before each page is asked, so a page whose wait still returns Ok is
  // written in full.
  for (std::int32_t page = first; page <= last && downloadCancel_ == 0; page += kPageSamples) {
    s_.LogSampleIndex = static_cast<std::int16_t>(page);
    const Outcome asked = ask_(Request::LogPage);
    if (systemEnd_) {
      // The program ends: whatever the wait returned, that page is not written.
      replaceField(std::string("  ") + kSystemEndText);
      show();
      return DayEnd::SystemEnd;
    }
    if (asked != Outcome::Ok) {
      replaceField(kFieldCommFailed);
      show();
      return DayEnd::CommFailed;
    }
    // The percentage is taken from the page's offset from the first page, so the first page shows
    // 0 and the last shows 100.
    const int percent = PagePercent(page - first);
    // The percentage only grows, so each new number covers the digits of the one before it.
    overwriteField(fieldAt_ + 1, std::to_string(percent));
    show();
    if (onPercent) onPercent(percent);
    for (int k = 0; k < kPageSamples; ++k) {
      // Each page holds kPageSamples samples taken from s_.LogSamples; a single failed write ends
      // the day as WriteFailed.
      if (!out.line(LogSampleLine(s_.LogSamples[static_cast<std::size_t>(k)], s_.LogDay, withConsumption))) {
        replaceField(kFieldWriteFailed);
        show();
        return DayEnd::WriteFailed;
      }
    }
    ++pagesWritten_;
  }
  overwriteField(fieldAt_ + 1, kFieldOk);
  // The field reads "  ok " here, and anything past its five characters is dropped.
  details_.resize(fieldAt_ + 5);  // the field keeps its five characters
  show();
  // A stop seen after the last page also gives Stopped, even though every page came.
  return downloadCancel_ != 0 ? DayEnd::Stopped : DayEnd::Complete;
}

// ------------------------------------------------------- one-day loader --

OneDayLoader::OneDayLoader(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

// Downloads one day, starting at s_.LogStartSample, into path. The header is LogHeaderText as it
// stands, the samples are written without consumption, and each line written also goes to onLine.
OneDayLoader::End OneDayLoader::run(const std::filesystem::path& path) {
  cancel_ = 0;
  systemEnd_ = false;
  const std::int32_t first = s_.LogStartSample;
  // The last page's index must still fit the 16-bit sample index, so the highest start accepted is
  // INT16_MAX - kLastPageOffset.
  if (first < 0 || first + kLastPageOffset > INT16_MAX) {
    if (onFailure) onFailure("Echantillon de d\u00E9part hors de la m\u00E9moire historique : " + std::to_string(first));
    return End::BadStart;
  }
  // Checked before the first page is asked for.
  AtomicFile file(path);
  const std::string problem = OpenDownloadTarget(file);
  if (!problem.empty()) {
    if (onFailure) onFailure(CannotCreateText(path, problem));
    return End::FileFailed;
  }
  LineWriter out(file);
  auto write = [&](const std::string& line) {
    if (!out.line(line)) return false;
    if (onLine) onLine(line);
    return true;
  };
  End end = End::Done;
  int pages = 0;
  bool ok = write(s_.LogHeaderText);
  // kDaySamples / kPageSamples pages are asked, each at first + page * kPageSamples; a stop is
  // seen only between pages.
  for (int page = 0; ok && page < kDaySamples / kPageSamples && cancel_ == 0; ++page) {
    s_.LogSampleIndex = static_cast<std::int16_t>(first + page * kPageSamples);
    const Outcome asked = ask_(Request::LogPage);
    if (systemEnd_) {
      end = End::SystemEnd;
      break;
    }
    if (asked != Outcome::Ok) {
      end = End::CommFailed;
      break;
    }
    for (int k = 0; ok && k < kPageSamples; ++k)
      ok = write(LogSampleLine(s_.LogSamples[static_cast<std::size_t>(k)], s_.LogDay, false));
    // pages counts only the pages written in full, and KeepBetterFile takes that count as what was
    // received.
    if (ok) ++pages;
    if (ok && onPage) onPage(page);
  }
  // When the loop ended on a stop and nothing else, the end becomes Stopped.
  if (end == End::Done && cancel_ != 0) end = End::Stopped;
  const DownloadEnd how = end == End::Done      ? DownloadEnd::Complete
                          : end == End::Stopped ? DownloadEnd::UserStop
                          : end == End::SystemEnd ? DownloadEnd::SystemEnd
                                                  : DownloadEnd::Failed;
  // After a failed write the default decision has replace true, so the branch below abandons the
  // file and reports the write failure instead.
  const KeepDecision keep = ok ? KeepBetterFile(how, path, static_cast<std::size_t>(pages), out.lines()) : KeepDecision{};
  if (!keep.replace) {
    file.abandon();
  } else if (!ok || !file.commit()) {
    file.abandon();
    if (onFailure) onFailure(WriteFailureText(file));
    return End::FileFailed;
  }
  // Only a communication failure gets a box here, with the note when the older file stayed; the
  // other ends return without one.
  if (end == End::CommFailed && onFailure) {
    std::string text = kCommFailedPrefix + PathText(path);
    if (!keep.note.empty()) text += "\n" + keep.note;
    onFailure(text);
  }
  return end;
}

// Asks the board for each entry in turn and returns the index of the first stored entry with
// today's date: -1 when none matches, nothing when a request fails.
std::optional<int> FindEntryOfDay(Shared& s, const DownloadAsker& ask, const ClockTime& today) {
  for (int i = 0; i < kDayTableEntries; ++i) {
    s.DayTableIndex = static_cast<std::int16_t>(i);
    if (ask(Request::DayTable) != Outcome::Ok) return std::nullopt;
    const DayEntry& e = s.DayTableReply;
    // The stored year is an offset from 2000, so 2000 is added before the comparison.
    if (IsStoredDay(e) && e.Day == today.day && e.Month == today.month && e.Year + 2000 == today.year) return i;
  }
  return -1;
}

}  // namespace tarn

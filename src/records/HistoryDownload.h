#pragma once
// The history download without its windows: the board's 40-day table (read,
// sorted, turned into date lists), the history file (.log) of one day, and the
// run that downloads a range of days into files. frmTabLog and frmScaricaLog
// only show what happens here. Qt-free.
//
// The board is asked through a DownloadAsker: it writes nothing itself but the
// request parameters, and reads every request's outcome (a failed request is
// never written as fresh data).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/HistoryFile.h"  // kDaySamples, kPageSamples, kDayTableEntries, kHighestSlot, FirstSampleOfSlot
#include "link/Shared.h"
#include "records/DownloadClock.h"
#include "records/DownloadTarget.h"  // the rule every download file follows

namespace tarn {

class AtomicFile;
class LineWriter;

// Raises the flag of a request (its parameters already in Shared), waits until
// it is served and returns its outcome.
using DownloadAsker = std::function<Outcome(Request)>;

inline constexpr std::uint8_t kEmptyDay = 99;  // Day of an empty entry

// Texts of the history download, as the user sees them (UTF-8).
inline constexpr const char* kDayTableFailedText = "Echec lecture tableau jours historique";
inline constexpr const char* kNoStoredDayText = "Aucun jour enregistr\u00E9";
inline constexpr const char* kCommFailedPrefix = "Echec communication : ";
inline constexpr const char* kStoppedText = "annul\u00E9 !";
// The details of a day or an event file that the program's end cut short.
inline constexpr const char* kSystemEndText = "interrompu : fin du programme";

// An empty entry: Slot 0, Day, Month and Year 99.
DayEntry EmptyDayEntry();
// An entry names a stored day only with Day 1..31 and Month 1..12.
bool IsStoredDay(const DayEntry& e);
// True when `a` is strictly earlier than `b`: by Year, then Month, then Day, as
// unsigned bytes.
bool IsDayBefore(const DayEntry& a, const DayEntry& b);
// Stable bubble sort of entries 0..39 (entry 40 stays where it is): oldest first,
// equal dates keep their order, empty entries end up after the real dates.
void SortDayTable(DayTableArray& table);
// "dd/mm/yyyy" (Year + 2000).
std::string DayText(const DayEntry& e);

// The two date lists of the download window; item n stands for DayTable(n).
struct DateLists {
  std::vector<std::string> items;  // up to the first entry that is not a stored day
  int fromIndex = -1;              // selection of cmbDal (-1: none)
  int toIndex = -1;                // selection of cmbAl: the last item
};
DateLists BuildDateLists(const DayTableArray& table);

// Reads entries 0..39 of the board's day table into Shared::DayTable, every
// entry preset empty. `progress` gets the entry number before its request. Stops
// at the first request that is not served Ok (the unread entries stay empty)
// and returns false then.
bool ReadDayTable(Shared& s, const DownloadAsker& ask, const std::function<void(int)>& progress = {});

// Line 1 of a history file: the address in four digits, four blanks, the date.
std::string LogHeaderLine(std::int16_t address, std::string_view dateText);
// One sample line: S1 SP S3 S4 S5 Flow [Consumption] Extra1 Extra2 Day, each in
// the VB Str form, joined by one blank. A sample of another day than `logDay` is
// written with every value but its day marker as 0.
std::string LogSampleLine(const LogSample& x, int logDay, bool withConsumption);
// The percentage shown after the page at `offset` samples from the day's first
// (0, 10, ..., 710): the nearest whole number to offset * 100 / 710.
int PagePercent(int offset);

// The download run of frmScaricaLog and its day transfer LeggiLog.
class HistoryDownload {
 public:
  enum class End {
    Done,        // every chosen day written
    Stopped,     // "&Terminer" during the run
    CommFailed,  // a page was not served
    FileFailed,  // a file could not be created or written completely
    SystemEnd,   // the program ends (a signal, "&Quitter") during a day
    NoDays,      // the lists are empty: nothing to download
    BadRange,    // the end lies before the start: the lists blink
  };
  enum class DayEnd { Complete, Stopped, CommFailed, SystemEnd, WriteFailed };
  // What becomes of a day whose file is in the folder already.
  enum class Existing {
    Keep,          // kept, "  existe déjà" (the window without "Sovrascrivi")
    Replace,       // fetched again (with "Sovrascrivi")
    KeepComplete,  // kept only when complete (IsCompleteDayFile) and not the
                   // day being recorded; fetched again otherwise, under KeepBetterFile
  };

  HistoryDownload(Shared& shared, DownloadAsker ask);

  // The details text changed (CR LF line ends).
  std::function<void(const std::string&)> onDetails;
  // The percentage of the current day, after each page.
  std::function<void(int)> onPercent;
  // Once after each day: lets pending interface events run.
  std::function<void()> betweenDays;
  // A failure to show in a box.
  std::function<void(const std::string&)> onFailure;
  // Each finished part of the details (CR LF lines): the run's heading, then
  // every day from its file name to its end, then a stop.
  std::function<void(const std::string&)> onSection;

  // Downloads the days of list items from..to (Shared::DayTable(from..to)) into
  // `folder`. An existing file is replaced only when `overwrite`; otherwise it
  // is kept and its line reads "  existe déjà". A day whose file cannot be
  // written (DownloadTarget) is skipped before its first request, with its
  // reason in the box and in the details; the run goes on with the next day
  // and ends as FileFailed. A day cut short by a page that was not served or
  // by the program's end follows KeepBetterFile. `now` stamps the details.
  End run(int from, int to, int itemCount, const std::filesystem::path& folder, bool overwrite,
          const ClockTime& now);
  // The same with the treatment of existing files spelled out. With
  // KeepComplete, the day being recorded is the newest item of the lists
  // (itemCount - 1) and the day of `now`: their files are always fetched again.
  End run(int from, int to, int itemCount, const std::filesystem::path& folder, Existing existing,
          const ClockTime& now);

  // Writes the header and the 72 pages of the day that LogHeaderText and LogDay
  // describe, from sample `first`, into `out`. Ends early after the page that
  // was asked for when a stop was requested, at a page that was not served Ok
  // (not written), or at a failed write. A day of which not one page came
  // leaves no file (an older one of that name stays as it was).
  DayEnd LeggiLog(LineWriter& out, std::int32_t first);

  // A day whose page was not served ends that day only: the run goes on with
  // the next day and ends as CommFailed (unless a file failed: FileFailed).
  // Off by default: the window's run ends at the first such day.
  void setGoOnAfterFailedDay(bool on) { goOnAfterFailedDay_ = on; }
  // A day of the last run ended by a page that was not served.
  bool dayFailed() const { return dayFailed_; }

  // "&Terminer": DownloadCancel. Cleared once, when a run starts.
  void requestStop() { downloadCancel_ = -1; }
  // The program ends during the run (the window's wait says so): the day ends
  // at once, as ended by the system. Cleared when a run starts.
  void requestSystemEnd() { systemEnd_ = true; }
  bool stopRequested() const { return downloadCancel_ != 0; }
  bool busy() const { return downloadBusy_ != 0; }
  const std::string& details() const { return details_; }

 private:
  // One day of the run: nullopt to go on with the next day, else how the run ends.
  std::optional<End> downloadDay(const DayEntry& entry, const std::filesystem::path& folder, Existing existing,
                                 bool recording);
  void section();  // hands on the details written since the last section
  // A day whose transfer has ended: its file written or dropped by the rule.
  std::optional<End> finishDay(AtomicFile& file, const LineWriter& out, DayEnd day);
  // The target of a day cannot be written: the details, and a box once per reason and run.
  void reportCannotCreate(const std::string& why, const std::string& reason);
  void failure(const std::string& text);
  void show();
  void overwriteField(std::size_t at, std::string_view text);
  void replaceField(std::string_view text);

  Shared& s_;
  DownloadAsker ask_;
  std::int16_t downloadBusy_ = 0;    // -1 while a run is in progress
  std::int16_t downloadCancel_ = 0;  // -1 when the user asked to stop
  bool systemEnd_ = false;           // the program ends
  bool skippedDay_ = false;          // a day of this run could not be written
  bool goOnAfterFailedDay_ = false;
  bool dayFailed_ = false;           // a day of this run ended by a page not served
  std::vector<std::string> boxedReasons_;  // reasons of unwritable targets shown in a box this run
  // The files this run has written: a day the board's table holds twice is
  // decided by its later entry, whatever the mode (the earlier entry's file
  // is no file "already there" for it).
  std::vector<std::filesystem::path> writtenThisRun_;
  std::string details_;
  std::size_t fieldAt_ = 0;          // where the progress field of the current day begins
  std::size_t sectionAt_ = 0;        // where the details not yet handed to onSection begin
  int pagesWritten_ = 0;             // pages of the current day in its file
};

// The older one-day loader of frmRdLog: the header line holds only
// LogHeaderText, the samples are written without consumption, from
// LogStartSample for 72 pages; a stop ends it after the current page. Its
// file follows the rule of DownloadTarget: checked before the first page,
// and a day cut short by a failed page or the program's end never replaces
// an older file that holds as many lines or cannot be counted.
class OneDayLoader {
 public:
  enum class End { Done, Stopped, CommFailed, FileFailed, BadStart, SystemEnd };
  OneDayLoader(Shared& shared, DownloadAsker ask);

  std::function<void(const std::string&)> onLine;  // every line written, echoed
  std::function<void(int)> onPage;                 // page number 0..71 after it was written
  std::function<void(const std::string&)> onFailure;

  End run(const std::filesystem::path& file);
  void requestStop() { cancel_ = -1; }
  void requestSystemEnd() { systemEnd_ = true; }

 private:
  Shared& s_;
  DownloadAsker ask_;
  std::int16_t cancel_ = 0;
  bool systemEnd_ = false;
};

// frmRecuperoLog's search: reads entries 0..39 one by one until the one of
// `today`. Its index, -1 when none is today's; nullopt when a request was not
// served Ok.
std::optional<int> FindEntryOfDay(Shared& s, const DownloadAsker& ask, const ClockTime& today);

}  // namespace tarn

#pragma once
// The event download without its window: the event file (.evn) and the run
// that asks the board for events 0..999 and writes the stored ones.
// frmDownLEvenement only shows what happens here. Qt-free.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "link/Shared.h"
#include "records/DownloadClock.h"
#include "records/HistoryDownload.h"

namespace tarn {

inline constexpr int kEventSlots = 1000;  // event numbers 0..999

// Line 1 of an event file, in Windows-1252: "dd/mm/yyyy  hh.mm.ss" (the date
// separator is "/" whatever the locale), "  Tarn Control2 N°" (the degree sign
// is the byte 0xB0) and the address in the VB Str form.
std::string EventHeaderLine(const ClockTime& now, std::int16_t address);
// folder / ("1234_20261216.evn"): the address in at least four digits, "_",
// the day of `now` as yyyymmdd, ".evn"; built from numbers only, as the
// history files' names are.
std::filesystem::path EventFileName(const std::filesystem::path& folder, std::int16_t address, const ClockTime& now);
// One event line: the 14 fields of the record, each followed by one blank.
std::string EventLine(int number, const EventRecord& e);
// A record names a stored event only with Day 1..31.
bool IsStoredEvent(const EventRecord& e);
// What the window shows of the last event written: number, date and time.
std::string EventLabelText(int number, const EventRecord& e);

class EventDownload {
 public:
  enum class End { Done, Stopped, CommFailed, FileFailed, SystemEnd };

  EventDownload(Shared& shared, DownloadAsker ask);

  std::function<void(int)> onAsking;                 // the event number about to be asked for
  std::function<void(const std::string&)> onLabel;   // after a stored event was written
  std::function<void(const std::string&)> onFailure; // a failure to show in a box

  // Writes `file`: the header, then a line for every stored event. The file
  // is checked before the first event is asked for (DownloadTarget). A stop
  // ends the run inside the wait for the current event, which is not written;
  // the file keeps the events written so far. A request not served Ok, or the
  // program's end, ends it too, after no line for that number; the file then
  // follows KeepBetterFile, and the box of a failure says when the older file
  // stayed. A file not written completely leaves an older one untouched.
  End run(const std::filesystem::path& file, const ClockTime& now);

  // "&Fermer" and the close box: EventCancel. The waiter's own cancel ends the
  // current wait.
  void requestStop() { eventCancel_ = -1; }
  bool stopRequested() const { return eventCancel_ != 0; }
  // The program ends during the run (the window's wait says so).
  void requestSystemEnd() { systemEnd_ = true; }
  int eventsWritten() const { return written_; }
  // What became of the file, CR LF lines: its path, how the run ended
  // ("  ok ", "  annulé !", "  échec communication (évènement nnn)",
  // "  interrompu : fin du programme", a reason it could not be written), and
  // "  fichier existant conservé (...)" when the older file stayed.
  const std::string& details() const { return details_; }

 private:
  void line(const std::string& text);

  Shared& s_;
  DownloadAsker ask_;
  std::int16_t eventCancel_ = 0;
  bool systemEnd_ = false;
  int written_ = 0;
  std::string details_;
};

}  // namespace tarn

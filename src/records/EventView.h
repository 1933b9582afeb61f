#pragma once
// What the event viewer shows of one record and what it prints of a file:
// the texts of its boxes, its message pane, and the lines of the printout.
// Texts are UTF-8; `decimal` is the separator of the user's locale.

#include <cstdint>
#include <string>
#include <vector>

#include "records/EventFile.h"
#include "records/MessageTables.h"

namespace tarn {

// "XX" (999), "--" (998), "N.P." (997), otherwise the value and "°C" ("52°C", "-5°C").
std::string FormatProbeTemp(std::int32_t temperature);
// The eight bits of the low byte of `b`, bit 7 first: 5 gives "00000101".
std::string ByteToBits(std::int32_t b);

// The boxes and the message pane of one record. The pane's lines end with CR LF.
struct EventView {
  std::string txtEvenNum, txtData, txtOra, txtDefaut;
  std::string txtS1, txtSP, txtS3, txtS4, txtS5;
  std::string txtFase, txtConsom;
  std::string Text1;
};

// The view of record `r`: the event text (code 0..16), the fault texts from
// fault 24 down to fault 1, the phase text (phase 0..16).
EventView ShowEvent(const EventFileRecord& r, const MessageTables& tables, char decimal);

// The record shown and the navigation between records (1-based, as the
// window counts them). With no record nothing is shown and nothing moves.
class EventBrowser {
 public:
  // Takes a freshly loaded file; shows record 1 when there is one.
  void load(EventFile file);
  const EventFile& file() const { return file_; }
  int count() const { return static_cast<int>(file_.records.size()); }
  int current() const { return current_; }  // 0 when there is no record
  const EventFileRecord* shown() const;
  bool up();    // next record; false when already at the last
  bool down();  // previous record; false when already at the first

 private:
  EventFile file_;
  int current_ = 0;
};

// One printed line.
struct PrintLine {
  enum class Style : std::uint8_t { Normal, Bold, Italic };
  std::string text;
  Style style = Style::Normal;
  int pointSize = 8;
};

// The printout of a file: the header in bold at 12 points, an empty line, then
// per record a summary line, its event text in italics, its fault texts and
// its phase text (each behind six blanks) and an empty line, all at 8 points.
std::vector<PrintLine> EventPrintModel(const EventFile& file, const MessageTables& tables, char decimal);

}  // namespace tarn

/*
 * Turns event file records into what the viewer shows and what the printout holds. ShowEvent and
 * EventPrintModel share FormatProbeTemp, the order of the fault bits and the 0..16 message range,
 * so a record reads the same on screen and on paper. EventBrowser keeps a loaded file and a
 * 1-based position; load sets that position, and up and down move it within the record count.
 */
#include "records/EventView.h"

#include "common/NumberText.h"

namespace tarn {

namespace {

constexpr const char* kIndent = "      ";  // six blanks before every message line of the printout
constexpr int kMaxMessageIndex = 16;      // codes and phases with a text

// Codes and phases outside 0..16, negative ones included, get no text.
bool HasMessage(std::int32_t v) { return v >= 0 && v <= kMaxMessageIndex; }

// Bit k - 1 of the 24-bit fault value, k = 1..24.
bool FaultBit(const EventFileRecord& r, int k) {
  // Fault1 holds bits 0..7, Fault2 bits 8..15 and Fault3 bits 16..23: k = 10 gives bit 9, which is
  // bit 1 of Fault2.
  const int bit = k - 1;
  const std::int32_t byte = bit < 8 ? r.Fault1 : bit < 16 ? r.Fault2 : r.Fault3;
  // The unsigned cast keeps a negative value from shifting in sign bits; only bit (bit % 8) of the
  // chosen byte is read.
  return ((static_cast<std::uint32_t>(byte) >> (bit % 8)) & 1U) != 0;
}

}  // namespace

// Only 997, 998 and 999 are markers; any other value, negative ones included, is shown in whole
// degrees.
std::string FormatProbeTemp(std::int32_t t) {
  switch (t) {
    case 999: return "XX";
    case 998: return "--";
    case 997: return "N.P.";
    default: return std::to_string(t) + "\u00B0C";
  }
}

std::string ByteToBits(std::int32_t b) {
  std::string bits;
  // Only the low eight bits are shown: 261 gives "00000101".
  for (int i = 7; i >= 0; --i) bits += ((static_cast<std::uint32_t>(b) >> i) & 1U) != 0 ? '1' : '0';
  return bits;
}

EventView ShowEvent(const EventFileRecord& r, const MessageTables& tables, char decimal) {
  EventView v;
  v.txtEvenNum = PadZeros(r.Number, 3);
  v.txtData = r.Date;
  v.txtOra = r.Time;
  // Fault3 comes first, so the 24 characters run from fault bit 24 down to fault bit 1.
  v.txtDefaut = ByteToBits(r.Fault3) + ByteToBits(r.Fault2) + ByteToBits(r.Fault1);
  v.txtS1 = FormatProbeTemp(r.S1);
  v.txtSP = FormatProbeTemp(r.SP);
  v.txtS3 = FormatProbeTemp(r.S3);
  v.txtS4 = FormatProbeTemp(r.S4);
  v.txtS5 = FormatProbeTemp(r.S5);
  v.txtConsom = FormatTenths(r.Consumption, decimal);
  v.txtFase = std::to_string(r.Phase);
  // The event text is followed by an empty line before the fault texts.
  if (HasMessage(r.Code)) v.Text1 += tables.events.text(r.Code) + "\r\n\r\n";
  // Character k of txtDefaut is fault bit 24 - k: the texts run from fault 24 down to fault 1.
  for (int k = 1; k <= 24; ++k) {
    // k = 1 reads character 0, which is fault bit 24, and so adds the text of fault 24.
    if (v.txtDefaut[static_cast<std::size_t>(k - 1)] == '1') v.Text1 += tables.faults.text(25 - k) + "\r\n";
  }
  if (HasMessage(r.Phase)) v.Text1 += "\r\n" + tables.phases.text(r.Phase) + "\r\n";
  return v;
}

void EventBrowser::load(EventFile file) {
  file_ = std::move(file);
  // current_ 0 means there is no record: shown() then returns null, and up and down both refuse to
  // move.
  current_ = file_.records.empty() ? 0 : 1;
}

const EventFileRecord* EventBrowser::shown() const {
  if (current_ < 1 || current_ > count()) return nullptr;
  return &file_.records[static_cast<std::size_t>(current_ - 1)];
}

bool EventBrowser::up() {
  // With no record current_ is 0, so up fails as well.
  if (current_ < 1 || current_ >= count()) return false;
  ++current_;
  return true;
}

bool EventBrowser::down() {
  if (current_ <= 1) return false;
  --current_;
  return true;
}

std::vector<PrintLine> EventPrintModel(const EventFile& file, const MessageTables& tables, char decimal) {
  using Style = PrintLine::Style;
  std::vector<PrintLine> out;
  out.push_back({file.header, Style::Bold, 12});
  out.push_back({"", Style::Normal, 12});
  for (const EventFileRecord& r : file.records) {
    // Date and time are copied as they were read from the file, without reformatting.
    std::string s = PadZeros(r.Number, 3) + "   " + r.Date + "    " + r.Time + "    ";
    s += "S1: " + FormatProbeTemp(r.S1) + "  ";
    s += "SP: " + FormatProbeTemp(r.SP) + "  ";
    s += "S3: " + FormatProbeTemp(r.S3) + "  ";
    s += "S4: " + FormatProbeTemp(r.S4) + "  ";
    s += "S5: " + FormatProbeTemp(r.S5) + "  ";
    // A consumption, in m3 (not a flow).
    s += "Consom. : " + FormatTenths(r.Consumption, decimal) + "m3   ";
    s += "Phase: " + std::to_string(r.Phase);
    out.push_back({std::move(s), Style::Normal, 8});
    if (HasMessage(r.Code)) out.push_back({kIndent + tables.events.text(r.Code), Style::Italic, 8});
    for (int k = 1; k <= 24; ++k) {
      // 25 - k runs from fault 24 down to fault 1, the same order as the message pane of
      // ShowEvent.
      if (FaultBit(r, 25 - k)) out.push_back({kIndent + tables.faults.text(25 - k), Style::Normal, 8});
    }
    if (HasMessage(r.Phase)) out.push_back({kIndent + tables.phases.text(r.Phase), Style::Normal, 8});
    out.push_back({"", Style::Normal, 8});
  }
  return out;
}

}  // namespace tarn

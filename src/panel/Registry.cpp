/*
 * Holds the registry's number and port rules and its database steps, which read and fill a
 * RegistryForm. Every database failure and refusal is reported once through the notice sink.
 */
#include "panel/Registry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tarn {
namespace {


// Characters of a UTF-8 text (what the operator sees as its length).
std::size_t characterCount(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "é", which is two
  // bytes, counts as one character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

bool IsControllerNumberInRange(double v) {
  return v >= kMinControllerNumber && v <= kMaxControllerNumber;
}

std::optional<std::int32_t> ParseControllerNumber(std::string_view typed) {
  const std::size_t length = characterCount(typed);
  // "999" fails this length test, "99999" passes it but fails the range test, and "12345" gives
  // 12345.
  if (length < 4 || length > 5) return std::nullopt;
  const double v = LeadingNumber(typed);
  if (!IsControllerNumberInRange(v)) return std::nullopt;
  return static_cast<std::int32_t>(RoundHalfEven(v));
}

std::string PortEntryText(int n, PortState state) {
  std::string entry = "COM " + std::to_string(n);
  if (state == PortState::Busy) entry += kPortBusySuffix;
  if (state == PortState::Denied) entry += kPortDeniedSuffix;
  return entry;
}

std::vector<std::string> BuildPortList(const std::function<PortState(int)>& probe) {
  std::vector<std::string> list;
  // Probes 33 ports, COM 0 to COM 32 inclusive, and keeps only the ones present, in order.
  for (int n = 0; n <= kMaxComPort; ++n) {
    const PortState state = probe(n);
    if (state != PortState::Absent) list.push_back(PortEntryText(n, state));
  }
  return list;
}

std::optional<std::uint8_t> PortNumberOfEntry(std::string_view entry) {
  // Skipping three characters drops the "COM" in "COM 3", so the number is read from " 3".
  const std::string_view rest = entry.size() > 3 ? entry.substr(3) : std::string_view{};
  const double n = RoundHalfEven(LeadingNumber(rest));
  if (n < 0 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

Registry::Registry(ControllerDatabase& db, NoticeSink notify)
    : db_(db), notify_(std::move(notify)) {}

void Registry::say(NoticeIcon icon, const std::string& text) const {
  if (notify_) notify_(icon, text);
}

void Registry::dbFailed() const { say(NoticeIcon::Information, db_.error().text()); }

void Registry::LoadControllerList(RegistryForm& form, std::string_view lastMatricola) {
  // The list and field are cleared before the query, so a database failure leaves both empty.
  form.Numbers.clear();
  form.NumberText.clear();
  std::vector<ControllerRow> rows;
  if (!db_.list(rows)) {
    dbFailed();
    return;
  }
  bool matched = false;
  for (const auto& row : rows) {
    form.Numbers.push_back(std::to_string(row.NTARN));
    // The match is on exact text, so a stored "01234" does not match the list entry "1234".
    if (form.Numbers.back() == lastMatricola) matched = true;
  }
  if (matched) {
    form.NumberText = std::string(lastMatricola);
    LoadControllerRecord(form, LeadingNumber(lastMatricola));
  }
}

void Registry::LoadControllerRecord(RegistryForm& form, double number) {
  // An out-of-range number is refused before the database is asked.
  if (!IsControllerNumberInRange(number)) {
    say(NoticeIcon::Critical, kMsgNumberInvalid);
    return;
  }
  std::optional<ControllerRow> row;
  // find returns false on a database error and leaves the row empty when the number has no row, so
  // the two cases give different notices.
  if (!db_.find(static_cast<std::int32_t>(RoundHalfEven(number)), row)) {
    dbFailed();
    return;
  }
  if (!row) {
    say(NoticeIcon::Critical, kMsgNumberMissing);
    return;
  }
  // A row added by the installation chooser has no connection columns: it
  // shows as a direct line with an empty port and generation 1.
  if (row->MODEM.value_or(false)) {
    form.Kind = ConnectionKind::Modem;
    form.Phone = row->TELEFONO.value_or("");
  } else {
    form.Kind = ConnectionKind::Usb;  // the telephone field keeps its text
  }
  form.PortText = row->COM.value_or("");
  // Only a stored 2 means the newer generation, and a missing or other value counts as generation
  // 1.
  form.NewerFirmware = row->VERSIONE.value_or(1) == 2;
}

Registry::SaveOutcome Registry::SaveRecord(const RegistryForm& form, bool isNew) {
  // The checks run in a fixed order: the number, the connection type, a database read, then
  // whether the row exists, so only the first problem is shown.
  const auto number = ParseControllerNumber(form.NumberText);
  if (!number) {
    say(NoticeIcon::Critical, kMsgNumberInvalid);
    return SaveOutcome::Refused;
  }
  if (form.Kind == ConnectionKind::None) {
    say(NoticeIcon::Critical, kMsgChooseConnection);
    return SaveOutcome::Refused;
  }
  std::optional<ControllerRow> existing;
  if (!db_.find(*number, existing)) {
    dbFailed();
    return SaveOutcome::Refused;
  }
  if (isNew && existing) {
    say(NoticeIcon::Critical, kMsgNumberExists);
    return SaveOutcome::Refused;
  }
  if (!isNew && !existing) {
    say(NoticeIcon::Critical, kMsgNumberMissing);
    return SaveOutcome::Refused;
  }
  ControllerRow row;
  row.NTARN = *number;
  row.TELEFONO = TrimBlanks(form.Phone);
  row.COM = form.PortText;
  row.VERSIONE = form.NewerFirmware ? 2 : 1;
  row.MODEM = form.Kind == ConnectionKind::Modem;
  // found starts true, so the check below matters only for update, which clears it when the row is
  // gone.
  bool found = true;
  if (!(isNew ? db_.add(row) : db_.update(row, found))) {
    dbFailed();
    // A new row that could not be added is not there to connect to.
    return isNew ? SaveOutcome::Refused : SaveOutcome::Unsaved;
  }
  if (!found) {  // deleted by another window since the test above
    say(NoticeIcon::Critical, kMsgNumberMissing);
    return SaveOutcome::Refused;
  }
  return SaveOutcome::Saved;
}

void Registry::Create(RegistryForm& form, std::string_view lastMatricola) {
  SaveControllerRecord(form, true);
  std::string typed = form.NumberText;
  // Reloading the list clears NumberText, so the typed text is put back after it.
  LoadControllerList(form, lastMatricola);
  form.NumberText = std::move(typed);
}

void Registry::Delete(RegistryForm& form, std::string_view lastMatricola) {
  bool found = false;
  // The remove reports separately whether a row existed, and the list is reloaded only when one
  // was deleted.
  if (!db_.remove(LeadingInt32(form.NumberText), found)) {
    dbFailed();
    return;
  }
  if (!found) {
    say(NoticeIcon::Critical, kMsgNumberMissing);
    return;
  }
  LoadControllerList(form, lastMatricola);
}

}  // namespace tarn

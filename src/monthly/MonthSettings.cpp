/*
 * Turns stored setting texts into the values the monthly windows use: keys built from a probe's
 * index, the year, month, controller number and hotel name with their fallbacks, probe names cut
 * for the table, and alarm thresholds read as text and then parsed into numbers without the
 * locale. Every reader goes through the SettingReader function, so nothing here touches storage.
 * LoadThresholdTexts feeds ParseThresholds, which stops at the first text that does not read and
 * names its key.
 */
#include "monthly/MonthSettings.h"

#include "common/Numbers.h"

namespace tarn {

namespace {

// The prefix plus the probe's label from kProbeLabels; at() throws std::out_of_range for a p
// outside the array.
std::string KeyOf(const char* prefix, int p) {
  return std::string(prefix) + kProbeLabels.at(static_cast<std::size_t>(p));
}

// Only the space counts as a blank, so a tab around a threshold makes it not read.
bool IsBlank(char c) { return c == ' '; }

}  // namespace

// Numbered from 1 rather than labelled, so probe 1 gives "NomS2" while its other keys use its
// label.
std::string ProbeNameKey(int p) { return "NomS" + std::to_string(p + 1); }
std::string ProbeMinKey(int p) { return KeyOf("Min", p); }
std::string ProbeMaxKey(int p) { return KeyOf("Max", p); }
std::string ProbeAlarmKey(int p) { return KeyOf("All", p); }

std::string YearText(const SettingReader& get, int currentYear) {
  std::string text = get(kYearKey);
  if (text.empty()) text = std::to_string(currentYear);
  return text;
}

std::optional<int> ParseYear(std::string_view text) {
  int year = 0;
  if (!ParseWholeNumber(text, year) || year < 1 || year > 9999) return std::nullopt;
  return year;
}

int MonthSetting(const SettingReader& get, int currentMonth) {
  int month = 0;
  if (!ParseWholeNumber(get(kMonthKey), month) || month < 1 || month > 12) return currentMonth;
  return month;
}

// A stored number is used only while `current` is 0; a non-zero current number is never replaced.
std::int32_t ControllerNumberFromSettings(std::int32_t current, const SettingReader& get) {
  if (current != 0) return current;
  int number = 0;
  if (!ParseWholeNumber(get(kLastMatricolaKey), number)) return 0;
  return number;
}

std::string HotelName(const SettingReader& get) {
  std::string name = get(kHotelKey);
  if (name.empty()) name = "Hotel";
  return name;
}

// The comparison uses the trimmed text, but the result is cut from the stored text, so leading and
// trailing blanks stay within the 18 characters.
std::string ReportProbeName(std::string_view stored, int p) {
  const std::string trimmed = TrimBlanks(stored);
  if (trimmed.empty() || trimmed == kProbeLabels.at(static_cast<std::size_t>(p))) return " ";
  return FirstCharacters(stored, 18);
}

ThresholdTexts LoadThresholdTexts(const SettingReader& get) {
  ThresholdTexts t;
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    t.low[i] = get(ProbeMinKey(p));
    t.high[i] = get(ProbeMaxKey(p));
    if (t.low[i].empty()) t.low[i] = "0";
    if (t.high[i].empty()) t.high[i] = "0";
  }
  return t;
}

// Example: " -12,5 " has its blanks skipped, takes the sign, builds whole 12 and fraction 0.5 and
// returns -12.5; "1.2.3" fails on the second separator, and "-" or "." fail for lack of a digit.
std::optional<double> ParseThreshold(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  std::size_t end = n;
  while (end > i && IsBlank(text[end - 1])) --end;
  // Empty or all blanks reads as 0, the same value LoadThresholdTexts stores for an empty setting.
  if (i == end) return 0.0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  // Whole numbers and tenths are what the threshold window takes; the value is
  // built from the digits so no locale and no rounding of a printed form enter.
  double whole = 0;
  double fraction = 0;
  double scale = 1;
  bool separator = false;
  int digits = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      if (separator) {
        scale /= 10;
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  const double v = whole + fraction;
  return negative ? -v : v;
}

std::optional<Thresholds> ParseThresholds(const ThresholdTexts& texts, std::string* badKey,
                                          std::string* badText) {
  Thresholds t;
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    for (const bool low : {true, false}) {
      const std::string& text = low ? texts.low[i] : texts.high[i];
      const auto v = ParseThreshold(text);
      if (!v) {
        if (badKey) *badKey = low ? ProbeMinKey(p) : ProbeMaxKey(p);
        if (badText) *badText = text;
        return std::nullopt;
      }
      (low ? t.low[i] : t.high[i]) = *v;
    }
  }
  return t;
}

std::string FirstCharacters(std::string_view utf8, std::size_t count) {
  std::size_t i = 0;
  std::size_t chars = 0;
  while (i < utf8.size() && chars < count) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t len = 1;
    // The lead byte gives the sequence length: 0xF0..0xF7 four bytes, 0xE0..0xEF three, 0xC0..0xDF
    // two; ASCII, stray continuation bytes and 0xF8 and above take one byte.
    if (lead >= 0xF0 && lead < 0xF8) {
      len = 4;
    } else if (lead >= 0xE0) {
      len = lead < 0xF0 ? 3 : 1;
    } else if (lead >= 0xC0) {
      len = 2;
    }
    // A sequence cut short or with a bad continuation byte counts as one character.
    bool whole = i + len <= utf8.size();
    for (std::size_t k = 1; whole && k < len; ++k) {
      whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    }
    i += whole ? len : 1;
    ++chars;
  }
  return std::string(utf8.substr(0, i));
}

std::string FileNamePart(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above are kept, so multi-byte UTF-8 characters pass unchanged.
    if (c == '/' || u < 0x20 || u == 0x7F) c = '_';
  }
  return out;
}

}  // namespace tarn

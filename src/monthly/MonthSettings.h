#pragma once
// The settings the monthly windows read: the chosen month and year, the
// controller number remembered from the last connection, the probe names,
// the hotel name and the alarm thresholds. No Qt: settings are read through a
// function that returns the stored text of a key ("" when missing).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/HistoryFile.h"  // kProbeCount, kProbeLabels, kMonthNames

namespace tarn {

using SettingReader = std::function<std::string(std::string_view key)>;

// Setting keys of probe p = 0..4 (S1, SP, S3, S4, S5).
std::string ProbeNameKey(int p);   // "NomS1", "NomS2" (SP), "NomS3", ...
std::string ProbeMinKey(int p);    // "MinS1", "MinSP", ...
std::string ProbeMaxKey(int p);    // "MaxS1", "MaxSP", ...
std::string ProbeAlarmKey(int p);  // "AllS1", "AllSP", ...

inline constexpr const char* kYearKey = "Anno";
inline constexpr const char* kMonthKey = "Mese";
inline constexpr const char* kHotelKey = "NameHotel";
inline constexpr const char* kLastMatricolaKey = "LastMatricola";
inline constexpr const char* kLogFolderInputKey = "LogFolderInput";
inline constexpr const char* kLogFolderKey = "LogFolder";

// The year text as stored ("Anno"), or the current year when the setting is empty.
std::string YearText(const SettingReader& get, int currentYear);
// A year typed or stored as text: a whole number 1..9999 (blanks around allowed).
std::optional<int> ParseYear(std::string_view text);
// "Mese" as a whole number 1..12; the current month when it is empty, not a
// whole number or outside 1..12.
int MonthSetting(const SettingReader& get, int currentMonth);
// The number the reports name: `current` when it is not 0, else "LastMatricola"
// read as a whole 32-bit number; 0 when that is missing or not a number.
std::int32_t ControllerNumberFromSettings(std::int32_t current, const SettingReader& get);

// The hotel name of the table report: "NameHotel", "Hotel" when empty.
std::string HotelName(const SettingReader& get);
// A probe name as the table report shows it: " " when the stored name, blanks
// trimmed, is empty or the probe's default label; else its first 18 characters
// (characters, not bytes), blanks kept.
std::string ReportProbeName(std::string_view stored, int p);

// The ten threshold texts as stored, "0" for an empty one.
struct ThresholdTexts {
  std::array<std::string, kProbeCount> low;   // MinS1 .. MinS5
  std::array<std::string, kProbeCount> high;  // MaxS1 .. MaxS5
};
ThresholdTexts LoadThresholdTexts(const SettingReader& get);

// A threshold read the same way in every locale: blanks, an optional sign,
// digits with at most one "." or "," as the decimal separator, blanks; at
// least one digit. Only blanks, or nothing, reads as 0. Anything else: nothing.
std::optional<double> ParseThreshold(std::string_view text);

struct Thresholds {
  std::array<double, kProbeCount> low{};
  std::array<double, kProbeCount> high{};
};
// All ten parsed in the order MinS1, MaxS1, MinSP, MaxSP, ...; on the first
// that does not read, `badKey` and `badText` name it and nothing is returned.
std::optional<Thresholds> ParseThresholds(const ThresholdTexts& texts, std::string* badKey = nullptr,
                                          std::string* badText = nullptr);

// The first `count` characters of UTF-8 text (a broken sequence counts as one character).
std::string FirstCharacters(std::string_view utf8, std::size_t count);
// Text made fit for a file name: "/" and control characters become "_".
std::string FileNamePart(std::string_view text);

}  // namespace tarn

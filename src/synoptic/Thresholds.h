#pragma once
// The alarm thresholds window without its window: what the opening shows (names,
// low and high thresholds, hotel name, red marks from the alarm flags of the last
// monthly report), the character test of "Valider" and the order in which it
// saves. Everything lives in the settings store as text. Qt-free.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/HistoryFile.h"  // kProbeCount, kProbeLabels

namespace tarn {

// The settings keys of one probe row. The name of SP is stored under NomS2. A
// missing name falls back to the probe's label (kProbeLabels).
struct ProbeKeys {
  const char* Name;
  const char* Min;
  const char* Max;
  const char* Flag;
};
extern const std::array<ProbeKeys, kProbeCount> kProbeKeys;
inline constexpr const char* kHotelKey = "NameHotel";
inline constexpr const char* kHotelFallback = "HOTEL";
inline constexpr const char* kThresholdFallback = "0";

struct ThresholdsForm {
  std::string Hotel;
  std::array<std::string, kProbeCount> Names;
  std::array<std::string, kProbeCount> Min;
  std::array<std::string, kProbeCount> Max;
  // Red marks: the last monthly report found the low (high) threshold crossed.
  std::array<bool, kProbeCount> MinRed{};
  std::array<bool, kProbeCount> MaxRed{};
};

// What the opening found: the form, and the flag keys that were empty and are
// to be written "0".
struct ThresholdsOpening {
  ThresholdsForm Form;
  std::vector<std::string> FlagsToCreate;
};

// The opening from the stored texts (`get` answers "" for a missing key). A
// flag "1" marks the low box, "2" the high one, "3" both; "0", any other number
// and text that is not a whole number mark nothing.
ThresholdsOpening OpenThresholds(const std::function<std::string(std::string_view)>& get);

// A box passes when every character other than "-" is a digit 0-9, "." or ",";
// an empty box passes.
bool ThresholdTextPasses(std::string_view text);

// One threshold box: its row and whether it is the high one.
struct ThresholdBox {
  int Row = 0;
  bool High = false;
  bool operator==(const ThresholdBox&) const = default;
};
// The first box that fails, in the order Min(0), Max(0), Min(1), ..., Max(4).
std::optional<ThresholdBox> FirstFailingThreshold(const ThresholdsForm& form);

// What "Valider" writes, in order: NameHotel, MinS1, MaxS1, ..., MinS5, MaxS5,
// NomS1 .. NomS5, every text as typed.
std::vector<std::pair<std::string, std::string>> ThresholdsSavePlan(const ThresholdsForm& form);

}  // namespace tarn

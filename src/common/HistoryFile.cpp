/*
 * Builds the names of the day files, the length of a month and the first sample of a slot, and
 * cuts a sample line into its probe fields and its day stamp.
 */
#include "common/HistoryFile.h"

#include "common/Fields.h"
#include "common/NumberText.h"
#include "common/Numbers.h"

namespace tarn {

const std::array<const char*, 12> kMonthNames = {"Janvier", "F\u00E9vrier",  "Mars",     "Avril",
                                                 "Mai",     "Juin",          "Juillet",  "Ao\u00FBt",
                                                 "Septembre", "Octobre",     "Novembre", "D\u00E9cembre"};

std::optional<std::int16_t> FirstSampleOfSlot(std::int16_t slot) {
  if (slot < 0 || slot > kHighestSlot) return std::nullopt;
  // Computed in 32 bits; the highest slot, 44, gives 31680, which fits in int16.
  return static_cast<std::int16_t>(static_cast<std::int32_t>(slot) * kDaySamples);
}

std::filesystem::path HistoryFileName(const std::filesystem::path& folder, int address, int year,
                                      int month, int day) {
  const std::string name = PadZeros(address, 4) + "_" + PadZeros(year, 4) + PadZeros(month, 2) +
                           PadZeros(day, 2) + ".log";
  return folder / name;
}

SampleLineFields CutSampleLine(std::string_view line) {
  SampleLineFields cut;
  int pos = 1;
  for (std::string_view& field : cut.probes) {
    const std::optional<std::string_view> f = LoadCampoView(line, pos, CampoMode::Lenient);
    if (!f) return cut;
    field = *f;
    ++cut.probeFields;
  }
  // The lenient cut of the fifth field took the rest of the line: no blank follows it.
  if (pos > static_cast<int>(line.size()) + 1) return cut;
  int stamp = 0;
  // rfind cannot miss here, because a blank followed the fifth field. The stamp is the text after
  // the last blank, so a line ending in " 13" gives 13, and anything that is not a whole number
  // leaves day empty.
  if (ParseWholeNumber(line.substr(line.rfind(' ') + 1), stamp)) cut.day = stamp;
  return cut;
}

int UltimoGiorno(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2) {
    // 2000 is leap because it divides by 400; 1900 is not, since it divides by 100 but not by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

}  // namespace tarn

/*
 * Maps the thresholds form to and from settings keys. kProbeKeys gives each probe's name, low,
 * high and flag keys. OpenThresholds reads them through the supplied getter into a form with
 * fallbacks and red marks. FirstFailingThreshold checks the edited form and ThresholdsSavePlan
 * serialises it. Flag keys are only read here: those found empty are returned for the caller to
 * create, and the save plan never writes them.
 */
#include "synoptic/Thresholds.h"

#include "common/Numbers.h"

namespace tarn {

const std::array<ProbeKeys, kProbeCount> kProbeKeys = {{
    {"NomS1", "MinS1", "MaxS1", "AllS1"},
    {"NomS2", "MinSP", "MaxSP", "AllSP"},
    {"NomS3", "MinS3", "MaxS3", "AllS3"},
    {"NomS4", "MinS4", "MaxS4", "AllS4"},
    {"NomS5", "MinS5", "MaxS5", "AllS5"},
}};

ThresholdsOpening OpenThresholds(const std::function<std::string(std::string_view)>& get) {
  ThresholdsOpening out;
  ThresholdsForm& f = out.Form;
  // A key stored as an empty string is treated like a missing one, so its fallback is shown.
  auto orElse = [](std::string text, const char* fallback) { return text.empty() ? std::string(fallback) : text; };

  f.Hotel = orElse(get(kHotelKey), kHotelFallback);
  for (int i = 0; i < kProbeCount; ++i) {
    f.Min[i] = orElse(get(kProbeKeys[i].Min), kThresholdFallback);
    f.Max[i] = orElse(get(kProbeKeys[i].Max), kThresholdFallback);
  }
  // The marks come after the texts: setting a box's text clears its mark.
  for (int i = 0; i < kProbeCount; ++i) {
    const std::string flag = get(kProbeKeys[i].Flag);
    // An empty flag gives no mark and is listed once for its probe, in probe order.
    if (flag.empty()) {
      out.FlagsToCreate.emplace_back(kProbeKeys[i].Flag);
      continue;
    }
    int value = 0;
    if (!ParseWholeNumber(flag, value)) continue;  // not a number: no mark
    // A flag of 3 sets both marks; 0 and other numbers, such as 4 or -1, fail both tests.
    if (value == 1 || value == 3) f.MinRed[i] = true;
    if (value == 2 || value == 3) f.MaxRed[i] = true;
  }
  for (int i = 0; i < kProbeCount; ++i) f.Names[i] = orElse(get(kProbeKeys[i].Name), kProbeLabels[i]);
  return out;
}

bool ThresholdTextPasses(std::string_view text) {
  // Every byte of a character outside ASCII fails too, so bytes may be counted.
  for (const char c : text) {
    // The test looks at each character alone: "-" may appear anywhere and any number of times, so
    // "1-2" and "--" pass, as does a text with several separators.
    const bool ok = c == '-' || c == '.' || c == ',' || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

std::optional<ThresholdBox> FirstFailingThreshold(const ThresholdsForm& form) {
  for (int i = 0; i < kProbeCount; ++i) {
    if (!ThresholdTextPasses(form.Min[i])) return ThresholdBox{i, false};
    if (!ThresholdTextPasses(form.Max[i])) return ThresholdBox{i, true};
  }
  return std::nullopt;
}

// Gives sixteen pairs: the hotel name, then the low and high threshold of each probe, then the
// five names; the flag keys are not included.
std::vector<std::pair<std::string, std::string>> ThresholdsSavePlan(const ThresholdsForm& form) {
  std::vector<std::pair<std::string, std::string>> plan;
  plan.emplace_back(kHotelKey, form.Hotel);
  for (int i = 0; i < kProbeCount; ++i) {
    plan.emplace_back(kProbeKeys[i].Min, form.Min[i]);
    plan.emplace_back(kProbeKeys[i].Max, form.Max[i]);
  }
  for (int i = 0; i < kProbeCount; ++i) plan.emplace_back(kProbeKeys[i].Name, form.Names[i]);
  return plan;
}

}  // namespace tarn

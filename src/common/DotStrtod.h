#pragma once
// strtod that reads "." as the decimal separator whatever the process locale
// (a Qt program runs under the user's regional settings, where strtod would
// stop "12.5" at the "." under a French locale). Same grammar and exact
// rounding as strtod in the "C" locale.

namespace tarn {

double DotStrtod(const char* text, char** end = nullptr);

}  // namespace tarn

#include "common/DotStrtod.h"

#include <clocale>
#include <cstdlib>

#include <locale.h>

namespace tarn {

double DotStrtod(const char* text, char** end) {
  // Made once, never freed: it lives as long as the program.
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c) return std::strtod(text, end);
  return ::strtod_l(text, end, c);
}

}  // namespace tarn

#pragma once
// Small helpers shared by the files that write a page's content.

#include "pdf/PdfText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::pdfcontent {

// True when `s` holds the capital `letter` or its small form (the border letters L, T, R, B).
inline bool containsLetter(std::string_view s, char letter) {
  const char lower = static_cast<char>(letter - 'A' + 'a');
  for (const char c : s) {
    if (c == letter || c == lower) return true;
  }
  return false;
}

inline std::size_t countBlanks(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), ' '));
}

// A coordinate or size in points, two decimals.
inline std::string F(double v) { return pdftext::formatReal(v, 2); }

}  // namespace tarn::pdfcontent

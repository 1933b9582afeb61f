/*
 * Formats numbers with one decimal and the locale's decimal separator, with no grouping.
 */
#include "platform/LocaleNumbers.h"

#include <charconv>
#include <cmath>

#include "common/NumberText.h"

namespace tarn {

char DecimalSeparator(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  // The result is a single char, so a multi-character or non-ASCII separator falls back to '.'.
  if (point.size() == 1 && point.at(0).unicode() < 0x80) return static_cast<char>(point.at(0).unicode());
  return '.';
}

QString OneDecimalText(double value, const QLocale& locale) {
  const char separator = DecimalSeparator(locale);
  // Tenths as a whole number where they fit one, as the program's other
  // "0.0" texts are written.
  constexpr double kLargestTenths = 1e15;
  const double tenths = std::round(value * 10);
  if (std::isfinite(tenths) && std::abs(tenths) < kLargestTenths)
    return QString::fromStdString(FormatTenths(static_cast<long long>(tenths), separator));
  // Reached for NaN, infinity and values of 1e14 or more. 400 chars hold any finite double in
  // fixed notation, which has at most 309 integer digits.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  QString text = QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
  return text.replace(QLatin1Char('.'), QLatin1Char(separator));
}

}  // namespace tarn

#pragma once
// Numbers shown to the user in the "0.0" pattern: one decimal, the decimal
// separator of the user's locale, never a thousands separator (QLocale's own
// toString groups the thousands: "1 200,0" under fr_FR, "1,200.0" under C).

#include <QLocale>
#include <QString>

namespace tarn {

// The locale's decimal separator, or "." when it is not one ASCII character.
char DecimalSeparator(const QLocale& locale = QLocale());

// `value` rounded to tenths with one decimal: 1200 -> "1200,0" under fr_FR,
// "1200.0" under C; -0.5 -> "-0,5".
QString OneDecimalText(double value, const QLocale& locale = QLocale());

}  // namespace tarn

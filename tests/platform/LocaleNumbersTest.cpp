// The "0.0" texts shown to the user: the locale's decimal separator, never a
// thousands separator, and "." where the locale's separator is not one ASCII
// character (the report's PDF text is Windows-1252, a separator of several
// bytes would come out garbled).

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/LocaleNumbers.h"

namespace tarn {
namespace {

struct Case {
  QLocale locale;
  double value;
  const char* text;
};

TEST(LocaleNumbers, OneDecimalWithTheLocalesSeparatorAndNoGrouping) {
  const QLocale c = QLocale::c();
  const QLocale french(QLocale::French, QLocale::France);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const Case cases[] = {
      {c, 1200.0, "1200.0"},          {french, 1200.0, "1200,0"},       {english, 1234567.89, "1234567.9"},
      {french, -0.5, "-0,5"},         {french, 3276.7, "3276,7"},       {c, 0.04, "0.0"},
      {french, 999.95, "1000,0"},     {c, -30.0, "-30.0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.locale.name().toStdString() + " " + std::to_string(k.value));
    EXPECT_EQ(OneDecimalText(k.value, k.locale).toStdString(), k.text);
  }
}

TEST(LocaleNumbers, ASeparatorThatIsNotOneAsciiCharacterFallsBackToThePoint) {
  EXPECT_EQ(DecimalSeparator(QLocale::c()), '.');
  EXPECT_EQ(DecimalSeparator(QLocale(QLocale::German, QLocale::Germany)), ',');
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  ASSERT_NE(arabic.decimalPoint(), QStringLiteral("."));  // the Arabic decimal separator
  EXPECT_EQ(DecimalSeparator(arabic), '.');
  EXPECT_EQ(OneDecimalText(12.25, arabic).toStdString(), "12.3");
}

}  // namespace
}  // namespace tarn

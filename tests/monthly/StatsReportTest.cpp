/*
 * Tests for the monthly statistics report: mean formatting, alarm flags, page layout, file naming,
 * and the finished PDF. Each test builds a MonthStats with Month, fills chosen probe days as {min,
 * max, sum, count}, and passes it through Model, which runs ComputeAlarms. The layout tests read
 * the ReportOp list from LayoutStatsReport by exact position. The PDF tests write a real file with
 * a fixed clock and check it with qpdf, pdftotext and pdfinfo, or by scanning the raw bytes. One
 * test checks that replaying the operation list gives the same file as WriteStatsReport.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "HistoryFixture.h"
#include "common/HistoryFile.h"
#include "monthly/StatsReport.h"
#include "pdf/rkvPDF.h"
#include "support/Command.h"
#include "support/RecordingNotifier.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

using monthlytest::TempFolder;

// The cases pin the rounding to one decimal, half away from zero. A zero decimal keeps a bare
// separator ("45,"). A mean of 100 or more loses its decimal ("100" for 100.2, "101" for 100.5).
// 99.96 rounds up to "100,", not "100". A negative that rounds to zero prints "0," without a sign.
TEST(FormatMeanTest, PatternsRoundingHalvesAndSigns) {
  struct Case {
    long long sum, count;
    const char* text;
  } cases[] = {
      {100, 1, "100,"},   {1002, 10, "100"},  {181, 4, "45,3"},   {1126, 25, "45,"},   {45, 1, "45,"},
      {901, 20, "45,1"},  // 45.05: a half, away from zero
      {-7, 2, "-3,5"},    {-1, 25, "0,"},     {-1, 20, "-0,1"},   {0, 720, "0,"},      {201, 2, "101"},
      {301, 2, "151"},    {2499, 25, "100,"}, {-901, 20, "-45,1"}, {199 * 720, 720, "199"},
      {-29 * 3, 3, "-29,"}, {1, 3, "0,3"},    {2, 3, "0,7"},
  };
  // The streamed sum and count name the failing case, because EXPECT_EQ alone shows only the two
  // strings.
  for (const Case& c : cases) EXPECT_EQ(FormatMean(c.sum, c.count, ","), c.text) << c.sum << "/" << c.count;
  EXPECT_EQ(FormatMean(181, 4, "."), "45.3");
}

// Sets days from UltimoGiorno, so the number of day rows in the layout follows the real calendar,
// e.g. 29 for February 2012.
MonthStats Month(int year, int month) {
  MonthStats s;
  s.year = year;
  s.month = month;
  s.days = UltimoGiorno(year, month);
  return s;
}

// Gives every probe the same pair, so one low and one high value applies to the whole report.
Thresholds Limits(double low, double high) {
  Thresholds t;
  t.low.fill(low);
  t.high.fill(high);
  return t;
}

TEST(ComputeAlarmsTest, StrictComparisonsAndNoAlarmOnDaysWithoutData) {
  MonthStats s = Month(2011, 3);
  s.at(0, 1) = {10, 60, 700, 20};   // min equals the low threshold, max the high one: no alarm
  s.at(0, 2) = {9, 30, 400, 20};    // low alarm
  s.at(0, 3) = {20, 61, 800, 20};   // high alarm
  s.at(0, 4) = {5, 70, 800, 20};    // both
  s.at(2, 5) = {-20, -5, -250, 20};  // all negative: month max -5, not 0
  const MonthAlarms a = ComputeAlarms(s, Limits(10, 60));
  EXPECT_EQ(a.at(0, 1), 0u);
  EXPECT_EQ(a.at(0, 2), kLowAlarm);
  EXPECT_EQ(a.at(0, 3), kHighAlarm);
  EXPECT_EQ(a.at(0, 4), kLowAlarm | kHighAlarm);
  // flag[0] is the month's flags ORed over all days, so days 2 and 3 alone already give 3.
  EXPECT_EQ(a.flag[0], 3u);
  // The month extremes come only from days with data: 5 is day 4's min, 70 is day 4's max.
  EXPECT_EQ(a.monthMin[0], 5);
  EXPECT_EQ(a.monthMax[0], 70);
  EXPECT_TRUE(a.hasData[0]);
  EXPECT_EQ(a.monthMax[2], -5);
  EXPECT_EQ(a.flag[2], 1u);  // -20 < 10
  // SP has no data at all: no alarm whatever the thresholds, no month values.
  EXPECT_FALSE(a.hasData[1]);
  EXPECT_EQ(a.flag[1], 0u);

  // Thresholds only the start values of empty days would cross (250 > 200, -1 < 0).
  const MonthAlarms b = ComputeAlarms(Month(2011, 3), Limits(250, -1));
  for (int p = 0; p < kProbeCount; ++p) {
    EXPECT_EQ(b.flag[static_cast<std::size_t>(p)], 0u);
    EXPECT_FALSE(b.hasData[static_cast<std::size_t>(p)]);
  }
  EXPECT_EQ(AlarmFlagText(3), "3");
  EXPECT_EQ(AlarmFlagText(0), "0");
}

// The model keeps a pointer to s, so s must outlive the returned model and every layout made from
// it.
StatsReportModel Model(const MonthStats& s, const Thresholds& t) {
  StatsReportModel m;
  m.stats = &s;
  m.alarms = ComputeAlarms(s, t);
  m.controllerNumber = 1234;
  m.monthName = "Février";
  m.year = s.year;
  m.hotel = "Hotel";
  m.probeNames = {" ", " ", " ", " ", " "};
  m.separator = ",";
  return m;
}

// Positions must match to within 1e-9, so a changed layout constant fails here rather than in a
// later comparison.
const ReportOp* FindCell(const std::vector<ReportOp>& ops, double x, double y) {
  for (const ReportOp& op : ops) {
    if (op.kind == ReportOp::Kind::Cell && std::abs(op.x - x) < 1e-9 && std::abs(op.y - y) < 1e-9) return &op;
  }
  // The miss is recorded as a test failure. The function then returns a default static op, so
  // callers can still dereference the result.
  ADD_FAILURE() << "no cell at " << x << ", " << y;
  static const ReportOp none;
  return &none;
}

// The text colour in force for each cell, in order.
std::vector<std::pair<const ReportOp*, std::int32_t>> CellColours(const std::vector<ReportOp>& ops) {
  std::vector<std::pair<const ReportOp*, std::int32_t>> out;
  // A cell drawn before any TextColor op counts as colour 0.
  std::int32_t colour = 0;
  std::int32_t border = -1;
  for (const ReportOp& op : ops) {
    if (op.kind == ReportOp::Kind::TextColor) colour = op.a;
    if (op.kind == ReportOp::Kind::Border) border = op.a;
    if (op.kind == ReportOp::Kind::Cell) {
      EXPECT_NE(border, -1) << "no border before " << op.text;  // the writer resets it after each cell
      border = -1;
      out.emplace_back(&op, colour);
    }
  }
  return out;
}

// S1's 5 and 70 cross the limits 10 and 60, so those two cells are red. SP's 20 and 30 stay
// inside, so they are blue like every other cell.
TEST(LayoutStatsReportTest, RowsCellsAndRedOnlyOnAlarmedExtremes) {
  MonthStats s = Month(2012, 2);
  s.at(0, 1) = {5, 70, 1126, 25};  // S1 day 1: both alarms, mean 45.04
  s.at(1, 2) = {20, 30, 500, 20};  // SP day 2: none
  const StatsReportModel m = Model(s, Limits(10, 60));
  const auto ops = LayoutStatsReport(m);

  // Day rows at 125 + 20 (d - 1), the closing rule at 125 + 20 n.
  EXPECT_EQ(FindCell(ops, 10, 125)->text, "1");
  EXPECT_EQ(FindCell(ops, 10, 685)->text, "29");
  EXPECT_EQ(FindCell(ops, 10, 705)->text, " ");
  EXPECT_EQ(FindCell(ops, 570, 705)->w, 20);
  EXPECT_EQ(FindCell(ops, 15, 715)->text, "Rappel des seuils d'alarme");
  EXPECT_EQ(FindCell(ops, 30, 125)->text, "5");
  EXPECT_EQ(FindCell(ops, 65, 125)->text, "70");
  // 1126 / 25 = 45.04 rounds to 45.0 and is shown as "45,".
  EXPECT_EQ(FindCell(ops, 100, 125)->text, "45,");
  EXPECT_EQ(FindCell(ops, 100, 125)->w, 45);
  EXPECT_EQ(FindCell(ops, 555, 125)->text, "*");
  EXPECT_EQ(FindCell(ops, 555, 145)->text, " ");  // day 2: SP within its limits
  EXPECT_EQ(FindCell(ops, 30, 145)->text, " ");   // S1 without data
  // The recap: S1 5 and 70, SP 20 and 30, the others blank.
  EXPECT_EQ(FindCell(ops, 60, 750)->text, "5");
  EXPECT_EQ(FindCell(ops, 60, 765)->text, "70");
  // Recap columns are 100/3 points apart, one per probe starting at x 60. The exact fractional x
  // must match.
  EXPECT_EQ(FindCell(ops, 60 + 100.0 / 3, 750)->text, "20");
  EXPECT_EQ(FindCell(ops, 60 + 100.0 / 3, 765)->text, "30");
  EXPECT_EQ(FindCell(ops, 60 + 200.0 / 3, 765)->text, " ");

  int red = 0;
  for (const auto& [cell, colour] : CellColours(ops)) {
    if (colour == kReportRed) {
      ++red;
      EXPECT_TRUE((cell->x == 30 || cell->x == 65) && cell->y == 125) << cell->text << " at " << cell->x;
    } else {
      EXPECT_EQ(colour, kReportBlue) << cell->text;
    }
  }
  EXPECT_EQ(red, 2);
}

// With 31 days the closing rule sits at 745, and the last cell ends at 835, which is still inside
// the page.
TEST(LayoutStatsReportTest, AThirtyOneDayMonthEndsInsideThePage) {
  const MonthStats s = Month(2011, 3);
  const auto ops = LayoutStatsReport(Model(s, Limits(-200, 200)));
  double bottom = 0;
  for (const ReportOp& op : ops) {
    if (op.kind == ReportOp::Kind::Cell) bottom = std::max(bottom, op.y + op.h);
  }
  EXPECT_EQ(bottom, 835);
  EXPECT_EQ(FindCell(ops, 215, 820)->w, 11);
}

TEST(StatsReportNamesTest, TitleAndProposedName) {
  const MonthStats s = Month(2011, 3);
  StatsReportModel m = Model(s, Limits(0, 0));
  m.monthName = "Mars";
  EXPECT_EQ(StatsReportTitle(m), "PDF Document - 1234 - Mensuel - Mars - Hotel");
  EXPECT_EQ(ProposedStatsReportName(1234, "Mars", 2011, "Hotel"), "Velmor_Mensuel_1234_Mars_2011_Hotel.pdf");
  // The expected name shows '/' and the newline each replaced by '_', while the accented letter is
  // kept.
  EXPECT_EQ(ProposedStatsReportName(0, "Août", 2012, "Lac/Nord\n"), "Velmor_Mensuel_0_Août_2012_Lac_Nord_.pdf");
}

// --- through the real writer

using Notes = testing::RecordingNotifier;
using testing::Quoted;
using testing::RunCommand;

// A fixed creation time makes two writes of the same model byte-identical, which the replay test
// relies on.
PdfDateTime FixedTime() { return PdfDateTime{2024, 3, 7, 9, 5, 2}; }
std::filesystem::path Fonts() { return std::filesystem::path(TARN_SOURCE_DIR) / "data" / "Fonts"; }

std::string ReadAll(const std::filesystem::path& f) {
  return ::tarn::testing::FileBytes(f);
}

struct TextRun {
  std::string colour;  // "r g b"
  double x = 0, y = 0;  // the text's start, points from the bottom
  std::string text;
};

// The coloured text runs of the content: "q R G B rg", "BT", "/Fn size Tf",
// "x y Td", "(text) Tj".
std::vector<TextRun> Runs(const std::string& pdf) {
  std::vector<TextRun> out;
  const std::string marker = " rg \r\nBT\r\n";
  for (std::size_t at = pdf.find(marker); at != std::string::npos; at = pdf.find(marker, at + 1)) {
    const std::size_t q = pdf.rfind("q ", at);
    const std::size_t tf = pdf.find(" Tf\r\n", at);
    const std::size_t td = pdf.find(" Td\r\n(", tf);
    const std::size_t tj = pdf.find(") Tj", td);
    if (q == std::string::npos || tf == std::string::npos || td == std::string::npos || tj == std::string::npos) break;
    TextRun r;
    r.colour = pdf.substr(q + 2, at - q - 2);
    const std::string place = pdf.substr(tf + 5, td - tf - 5);  // "x y"
    const std::size_t blank = place.find(' ');
    r.x = std::stod(place.substr(0, blank));
    r.y = std::stod(place.substr(blank + 1));
    // Adding 6 skips the six characters of " Td\r\n(".
    r.text = pdf.substr(td + 6, tj - td - 6);
    out.push_back(r);
  }
  return out;
}

TEST(StatsReportPdfTest, TheWriterMakesASoundPageWithRedRunsNamesAndGeometry) {
  TempFolder dir;
  MonthStats s = Month(2012, 2);
  s.at(0, 1) = {5, 70, 1126, 25};
  s.at(3, 29) = {12, 14, 26, 2};
  StatsReportModel m = Model(s, Limits(10, 60));
  // The parentheses and slash test escaping in both the page text and the document info, which
  // pdfinfo reads back.
  m.hotel = "Hôtel (Lac)/Nord";
  m.probeNames = {" ", ReportProbeName("Chaudière principale", 1), " ", ReportProbeName("Ballon eau chaude1 sous-sol", 3),
                  ReportProbeName("S5", 4)};
  Notes notes;
  const auto file = dir / "report.pdf";
  ASSERT_TRUE(WriteStatsReport(m, file, Fonts(), notes, FixedTime));
  EXPECT_TRUE(notes.messages.empty());
  EXPECT_NE(RunCommand("qpdf --check " + Quoted(file)).output.find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = RunCommand("pdftotext -layout " + Quoted(file) + " -").output;
  EXPECT_NE(text.find("Statistiques du mois de Février 2012"), std::string::npos) << text;
  EXPECT_NE(text.find("HOTEL:Hôtel (Lac)/Nord"), std::string::npos);
  // The expectations show long probe names are cut short: "principale" loses its end, and
  // "sous-sol" does not appear at all.
  EXPECT_NE(text.find("Chaudière principa"), std::string::npos);
  EXPECT_EQ(text.find("Chaudière principal"), std::string::npos);
  EXPECT_NE(text.find("Ballon eau chaude1"), std::string::npos);
  EXPECT_EQ(text.find("sous-sol"), std::string::npos);
  EXPECT_NE(RunCommand("pdfinfo " + Quoted(file)).output.find("Hôtel (Lac)/Nord"), std::string::npos);

  const std::string pdf = ReadAll(file);
  std::vector<TextRun> red;
  for (const TextRun& r : Runs(pdf)) {
    // Red appears in the content stream as rg components printed with three decimals.
    if (r.colour == "1.000 0.000 0.000") red.push_back(r);
  }
  ASSERT_EQ(red.size(), 2u);
  // Day 1 row: baseline 842 - (125 + 10 + 3.6).
  EXPECT_EQ(red[0].text, "5");
  // PDF y counts from the bottom of an 842-point page. 125 is the row top, 10 is presumably half
  // the row height, and 3.6 sets the baseline.
  EXPECT_NEAR(red[0].y, 703.4, 0.01);
  EXPECT_GT(red[0].x, 30);
  EXPECT_LT(red[0].x, 65);
  EXPECT_EQ(red[1].text, "70");
  EXPECT_GT(red[1].x, 65);
  EXPECT_LT(red[1].x, 100);
  // 29 days: the closing rule's top side at 842 - 705 (the writer draws a cell
  // from its cell margin, 3 points left of x), the recap below it.
  EXPECT_NE(pdf.find("7.00 137.00 m 42.00 137.00 l S"), std::string::npos);
  EXPECT_NE(pdf.find("(Rappel des seuils d'alarme) Tj"), std::string::npos);
}

TEST(StatsReportPdfTest, ThirtyOneDaysPutTheLastRecapRuleAt820) {
  TempFolder dir;
  const MonthStats s = Month(2011, 12);
  Notes notes;
  const auto file = dir / "december.pdf";
  ASSERT_TRUE(WriteStatsReport(Model(s, Limits(-200, 200)), file, Fonts(), notes, FixedTime));
  const std::string pdf = ReadAll(file);
  // 97 = 842 − 745, which is the closing rule for 31 days (125 + 20 × 31).
  EXPECT_NE(pdf.find("7.00 97.00 m 42.00 97.00 l S"), std::string::npos);   // closing rule at 745
  // 22 = 842 − 820, which is the last recap row.
  EXPECT_NE(pdf.find("12.00 22.00 m 45.33 22.00 l S"), std::string::npos);  // last recap row at 820
  // The report must not spill onto a second page.
  EXPECT_EQ(RunCommand("pdfinfo " + Quoted(file)).output.find("Pages:          2"), std::string::npos);
}

// The report is drawn straight onto the writer; the list of operations must
// describe that same page, byte for byte.
TEST(StatsReportPdfTest, TheOperationListPlaysIntoTheSameFile) {
  TempFolder dir;
  MonthStats s = Month(2011, 3);
  for (int d = 1; d <= s.days; ++d) {
    // Mins 30+d+p cross the low limit 35 on early days. Maxes 50+d cross the high limit 70 after
    // day 20. Means are exactly 40+d. Together these give both colours and many rows.
    for (int p = 0; p < kProbeCount; ++p) s.at(p, d) = {30 + d + p, 50 + d, (40 + d) * 10LL, 10};
  }
  const StatsReportModel m = Model(s, Limits(35, 70));
  Notes notes;
  const auto direct = dir / "direct.pdf";
  ASSERT_TRUE(WriteStatsReport(m, direct, Fonts(), notes, FixedTime));

  const auto played = dir / "played.pdf";
  {
    // The setup calls here must match WriteStatsReport's own sequence, or the two files will not
    // match byte for byte.
    rkvPDF pdf(notes, {}, FixedTime);
    pdf.PDFTitle(StatsReportTitle(m));
    pdf.PDFFileName(played.string());
    pdf.PDFLoadAfm(Fonts().string());
    pdf.PDFSetLayoutMode(3);
    pdf.PDFFormatPage(std::int32_t{0});
    pdf.PDFOrientation(1);
    pdf.PDFSetUnit(0);
    pdf.PDFView(true);
    pdf.PDFBeginDoc();
    PlayReportOps(LayoutStatsReport(m, pdf.PDFGetPageWidth()), pdf);
    pdf.PDFEndPage();
    ASSERT_TRUE(pdf.PDFEndDoc());
  }
  const std::string a = ReadAll(direct), b = ReadAll(played);
  // The size floor stops two empty or failed files from passing as equal.
  EXPECT_GT(a.size(), 50000u);
  EXPECT_TRUE(a == b) << a.size() << " bytes against " << b.size();
}

TEST(StatsReportPdfTest, AnUnwritableTargetIsReportedAndLeavesNothing) {
  TempFolder dir;
  const MonthStats s = Month(2011, 3);
  Notes notes;
  // A folder that is not there (root may write anywhere, so no permission trick).
  EXPECT_FALSE(WriteStatsReport(Model(s, Limits(0, 0)), dir / "gone" / "r.pdf", Fonts(), notes, FixedTime));
  ASSERT_FALSE(notes.messages.empty());
  EXPECT_NE(notes.messages.back().text.find("Fichier PDF non g\u00E9n\u00E9r\u00E9."), std::string::npos);
  // The failed write must leave no partial file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace tarn

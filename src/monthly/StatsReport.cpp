/*
 * Builds the monthly statistics page: three header rows, a row per day with each probe's minimum,
 * maximum and mean, red where an alarm bit is set, a closing rule, and a recap of each probe's
 * lowest minimum and highest maximum. Layout draws through Page, which either records ReportOp
 * entries (LayoutStatsReport, replayed by PlayReportOps) or calls the writer directly
 * (WriteStatsReport), so both paths lay out the same page. Layout reads m.stats for the cell
 * values and m.alarms, as ComputeAlarms fills it, for the colours, the "*" column and the recap.
 */
#include "monthly/StatsReport.h"

#include <cstdlib>

#include "pdf/rkvPDF.h"

namespace tarn {

namespace {

// Font families and styles of the writer.
constexpr std::int32_t kHelvetica = 0;
constexpr std::int32_t kRegular = 0;
constexpr std::int32_t kBold = 2;
// Border codes.
constexpr std::int32_t kNoBorder = 0;
constexpr std::int32_t kFrame = 1;
constexpr std::int32_t kTopRule = 2;
constexpr std::int32_t kLeftRule = 4;

// Page geometry, points.
constexpr double kFirstRowY = 125;  // top of day 1
// The header rows at y 80, 95 and 110, each kHeaderHeight high, end at 125, the top of day 1; day
// 31 then starts at 725.
constexpr double kRowHeight = 20;
constexpr double kHeaderHeight = 15;
constexpr double kAlarmColumn = 555;
constexpr double kLastColumn = 590;
// Each probe group is three 35-point columns (Min, Max, Moy): probe 0 starts at 30, probe 4 at 450
// and ends at 555, where the alarm column begins.
constexpr double ProbeColumn(int p) { return 30 + 105.0 * p; }  // p = 0..4

// |n / d| rounded half away from zero, for d > 0.
long long RoundedQuotient(long long n, long long d) {
  // The sign of n is dropped and callers add it. Example: n = -7, d = 2 gives q 3 and r 1, and 2·1
  // ≥ 2 rounds up to 4.
  const long long a = std::llabs(n);
  const long long q = a / d;
  const long long r = a % d;
  return 2 * r >= d ? q + 1 : q;
}

// Where the layout goes: a list of operations (for a look at the page
// without a writer), or straight onto a writer's open page.
class Page {
 public:
  // Exactly one of ops_ and pdf_ is set, by the constructor used; each method forwards to the
  // writer when pdf_ is set and records an operation otherwise.
  explicit Page(std::vector<ReportOp>& ops) : ops_(&ops) {}
  explicit Page(rkvPDF& pdf) : pdf_(&pdf) {}
  void font(std::int32_t size, std::int32_t style) {
    if (pdf_) return pdf_->PDFSetFont(kHelvetica, size, style);
    add(ReportOp::Kind::Font, kHelvetica, size, style);
  }
  void colour(std::int32_t c) {
    if (pdf_) return pdf_->PDFSetTextColor(c);
    add(ReportOp::Kind::TextColor, c);
  }
  void align(std::int32_t a) {
    if (pdf_) return pdf_->PDFSetAlignement(a);
    add(ReportOp::Kind::Alignment, a);
  }
  void border(std::int32_t b) {
    if (pdf_) return pdf_->PDFSetBorder(b);
    add(ReportOp::Kind::Border, b);
  }
  void fill(bool f) {
    if (pdf_) return pdf_->PDFSetFill(f);
    add(ReportOp::Kind::Fill, f ? 1 : 0);
  }
  // The writer resets the border after every cell, so each cell sets its own.
  void cell(std::string text, double x, double y, double w, double h, std::int32_t b) {
    // In a recorded list this puts a Border op before every Cell op, and PlayReportOps replays
    // them in that order.
    border(b);
    if (pdf_) return pdf_->PDFCell(text, x, y, w, h, noLink_);
    ReportOp op;
    op.kind = ReportOp::Kind::Cell;
    op.text = std::move(text);
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    ops_->push_back(std::move(op));
  }

 private:
  void add(ReportOp::Kind kind, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
    ReportOp op;
    op.kind = kind;
    op.a = a;
    op.b = b;
    op.c = c;
    ops_->push_back(std::move(op));
  }
  std::vector<ReportOp>* ops_ = nullptr;
  rkvPDF* pdf_ = nullptr;
  const std::string noLink_;
};

void Layout(const StatsReportModel& m, double W, Page& page);

}  // namespace

std::string FormatMean(long long sum, long long count, std::string_view separator) {
  if (count <= 0) return " ";
  const bool negative = sum < 0;
  // Only means above 100 lose their tenth: sum 2015 over 20 (100.75) prints "101". A negative sum
  // never takes this branch.
  if (sum > 100 * count) return std::to_string(RoundedQuotient(sum, count));  // "##0"
  // Example: sum -45 over 20 makes 450/20 = 22.5 tenths, rounded to 23 and printed "-2,3" with a
  // "," separator; the sign is added only when the rounded tenths are not 0, so sum -1 over 30
  // prints "0," and not "-0,".
  const long long tenths = RoundedQuotient(10 * sum, count);                 // "##0.#"
  std::string out = negative && tenths != 0 ? "-" : "";
  out += std::to_string(tenths / 10);
  out += separator;
  // A whole mean keeps the separator with no digit after it: sum 40 over 20 gives 20 tenths and
  // "2,".
  if (tenths % 10 != 0) out += std::to_string(tenths % 10);
  return out;
}

MonthAlarms ComputeAlarms(const MonthStats& stats, const Thresholds& thresholds) {
  MonthAlarms a;
  for (int p = 0; p < kProbeCount; ++p) {
    const auto i = static_cast<std::size_t>(p);
    for (int d = 1; d <= stats.days; ++d) {
      const DayProbeStats& s = stats.at(p, d);
      // A day without valid samples gets no alarm bits and takes no part in the month's extremes.
      if (s.count <= 0) continue;
      if (!a.hasData[i] || s.min < a.monthMin[i]) a.monthMin[i] = s.min;
      if (!a.hasData[i] || s.max > a.monthMax[i]) a.monthMax[i] = s.max;
      a.hasData[i] = true;
      std::uint32_t bits = 0;
      // The comparisons are strict: with a low threshold of 2, a day minimum of 1 raises the low
      // alarm and a minimum of 2 does not.
      if (thresholds.low[i] > s.min) bits |= kLowAlarm;
      if (thresholds.high[i] < s.max) bits |= kHighAlarm;
      a.day[i][static_cast<std::size_t>(d - 1)] = bits;
      a.flag[i] |= bits;
    }
  }
  return a;
}

// Only the two lowest bits of the flag are written, so the text is one of "0" to "3".
std::string AlarmFlagText(std::uint32_t flag) { return std::to_string(flag & 3u); }

std::string StatsReportTitle(const StatsReportModel& m) {
  return "PDF Document - " + std::to_string(m.controllerNumber) + " - Mensuel - " + m.monthName + " - " + m.hotel;
}

std::string ProposedStatsReportName(std::int32_t controllerNumber, std::string_view monthName, int year,
                                    std::string_view hotel) {
  // Only the hotel passes through FileNamePart; the month name goes into the file name as given.
  return "Velmor_Mensuel_" + std::to_string(controllerNumber) + "_" + std::string(monthName) + "_" +
         std::to_string(year) + "_" + FileNamePart(hotel) + ".pdf";
}

std::vector<ReportOp> LayoutStatsReport(const StatsReportModel& model, double pageWidth) {
  std::vector<ReportOp> ops;
  ops.reserve(2048);  // a 31-day page with every value alarmed takes 1,916
  Page page(ops);
  Layout(model, pageWidth, page);
  return ops;
}

namespace {

void Layout(const StatsReportModel& m, double W, Page& page) {
  const MonthStats& stats = *m.stats;
  const int n = stats.days;

  page.font(12, kBold);
  page.colour(kReportBlue);
  page.align(0);
  page.border(kNoBorder);
  page.fill(false);

  // Titles: the first two centred, everything after them left-aligned.
  page.cell("HOTEL:" + m.hotel, 5, 5, W - 1, 25, kNoBorder);
  page.cell("Statistiques du mois de " + m.monthName + " " + std::to_string(m.year), 5, 30, W - 1, 25, kNoBorder);
  page.align(1);
  page.cell("RELEVE MENSUEL DES TEMPERATURES", 5, 60, W - 1, 25, kNoBorder);

  // Table header.
  page.font(10, kBold);
  page.cell("J.", 10, 80, 20, kHeaderHeight, kFrame);
  page.font(12, kBold);
  for (int p = 0; p < kProbeCount; ++p) {
    page.cell(kProbeLabels[static_cast<std::size_t>(p)], ProbeColumn(p), 80, 105, kHeaderHeight, kFrame);
  }
  page.cell("AL", kAlarmColumn, 80, 35, kHeaderHeight, kFrame);
  page.cell(" ", kLastColumn, 80, 35, kHeaderHeight, kFrame);

  page.font(5, kBold);
  page.cell("  ", 10, 95, 20, kHeaderHeight, kFrame);
  page.font(10, kBold);
  for (int p = 0; p < kProbeCount; ++p) {
    page.cell(m.probeNames[static_cast<std::size_t>(p)], ProbeColumn(p), 95, 105, kHeaderHeight, kFrame);
  }
  page.cell("  ", kAlarmColumn, 95, 35, kHeaderHeight, kFrame);
  page.cell(" ", kLastColumn, 95, 35, kHeaderHeight, kFrame);

  page.font(12, kBold);
  page.cell(" ", 10, 110, 50, kHeaderHeight, kLeftRule);
  for (int p = 0; p < kProbeCount; ++p) {
    const double g = ProbeColumn(p);
    page.cell("Min", g, 110, 35, kHeaderHeight, kLeftRule);
    page.cell("Max", g + 35, 110, 35, kHeaderHeight, kLeftRule);
    page.cell("Moy", g + 70, 110, 35, kHeaderHeight, kLeftRule);
  }
  page.cell(" ", kAlarmColumn, 110, 35, kHeaderHeight, kLeftRule);
  page.cell(" ", kLastColumn, 110, 35, kHeaderHeight, kLeftRule);

  // Day rows. The day cell and the mean cells are wider than their columns and
  // reach into the next one, as the page has always been drawn.
  page.font(12, kRegular);
  for (int d = 1; d <= n; ++d) {
    const double y = kFirstRowY + kRowHeight * (d - 1);
    page.cell(std::to_string(d), 10, y, 50, kRowHeight, kLeftRule);
    bool anyAlarm = false;
    for (int p = 0; p < kProbeCount; ++p) {
      const double g = ProbeColumn(p);
      const DayProbeStats& s = stats.at(p, d);
      const std::uint32_t bits = m.alarms.at(p, d);
      anyAlarm = anyAlarm || bits != 0;
      const bool data = s.count > 0;
      // An alarmed cell switches to red and the colour goes back to blue right after it, so the
      // mean cell and the next probe always start blue.
      if (bits & kLowAlarm) page.colour(kReportRed);
      page.cell(data ? std::to_string(s.min) : " ", g, y, 35, kRowHeight, kLeftRule);
      page.colour(kReportBlue);
      if (bits & kHighAlarm) page.colour(kReportRed);
      page.cell(data ? std::to_string(s.max) : " ", g + 35, y, 35, kRowHeight, kLeftRule);
      page.colour(kReportBlue);
      page.cell(data ? FormatMean(s.sum, s.count, m.separator) : " ", g + 70, y, 45, kRowHeight, kLeftRule);
    }
    // A "*" marks a day on which any probe has an alarm bit.
    page.cell(anyAlarm ? "*" : " ", kAlarmColumn, y, 25, kRowHeight, kLeftRule);
    page.cell(" ", kLastColumn, y, 35, kRowHeight, kLeftRule);
  }

  // Closing rule from 10 to 590.
  const double yE = kFirstRowY + kRowHeight * n;
  // Sixteen 35-point cells cover 10 to 570 and a 20-point cell 570 to 590; with n = 31 the rule
  // sits at yE = 745.
  for (int k = 0; k < 16; ++k) page.cell(" ", 10 + 35.0 * k, yE, 35, kRowHeight, kTopRule);
  page.cell(" ", 570, yE, 20, kRowHeight, kTopRule);
  page.border(kNoBorder);

  // Recap: the month's lowest minimum and highest maximum of each probe.
  const double third = 100.0 / 3;
  page.font(12, kBold);
  page.cell("Rappel des seuils d'alarme", 15, yE + 10, W - 1, 15, kNoBorder);
  for (int k = 0; k < kProbeCount; ++k) {
    // Five columns a third of 100 points wide from x 60, so probe 4 ends near 226.7, where each
    // row's trailing cell starts.
    page.cell(kProbeLabels[static_cast<std::size_t>(k)], 60 + 100.0 * k / 3, yE + 30, third, 15, kFrame);
  }
  for (const bool low : {true, false}) {
    const double y = yE + (low ? 45 : 60);
    page.font(12, kBold);
    page.cell(low ? "Min" : "Max", 15, y, 45, 15, low ? kFrame : kLeftRule);
    page.font(12, kRegular);
    for (int p = 0; p < kProbeCount; ++p) {
      const auto i = static_cast<std::size_t>(p);
      const std::string text =
          m.alarms.hasData[i] ? std::to_string(low ? m.alarms.monthMin[i] : m.alarms.monthMax[i]) : " ";
      page.cell(text, 60 + 100.0 * p / 3, y, third, 15, kLeftRule);
    }
    page.cell(" ", 60 + 500.0 / 3, y, low ? third : 100, 15, kLeftRule);
  }
  // Six top-rule cells from 15 reach 215, and the 11-point cell after them carries the rule on to
  // 226, under the last probe column.
  for (int k = 0; k <= 5; ++k) page.cell(" ", 15 + 100.0 * k / 3, yE + 75, third, 15, kTopRule);
  page.cell(" ", 215, yE + 75, 11, 15, kTopRule);
}

}  // namespace

void PlayReportOps(const std::vector<ReportOp>& ops, rkvPDF& pdf) {
  for (const ReportOp& op : ops) {
    switch (op.kind) {
      case ReportOp::Kind::Font: pdf.PDFSetFont(op.a, op.b, op.c); break;
      case ReportOp::Kind::TextColor: pdf.PDFSetTextColor(op.a); break;
      case ReportOp::Kind::Alignment: pdf.PDFSetAlignement(op.a); break;
      case ReportOp::Kind::Border: pdf.PDFSetBorder(op.a); break;
      case ReportOp::Kind::Fill: pdf.PDFSetFill(op.a != 0); break;
      case ReportOp::Kind::Cell: pdf.PDFCell(op.text, op.x, op.y, op.w, op.h, ""); break;
    }
  }
}

bool WriteStatsReport(const StatsReportModel& model, const std::filesystem::path& file,
                      const std::filesystem::path& fontsFolder, PdfNotifier& notifier, PdfClock clock) {
  rkvPDF pdf(notifier, {}, std::move(clock));
  pdf.PDFTitle(StatsReportTitle(model));
  pdf.PDFFileName(file.string());
  pdf.PDFLoadAfm(fontsFolder.string());
  pdf.PDFSetLayoutMode(3);
  pdf.PDFFormatPage(std::int32_t{0});  // A4
  pdf.PDFOrientation(1);               // portrait
  pdf.PDFSetUnit(0);                   // points
  pdf.PDFView(true);
  pdf.PDFBeginDoc();
  Page page(pdf);
  // The page width is read only after the format, orientation and unit are set and the document
  // begun, so Layout gets the A4 portrait width in points.
  Layout(model, pdf.PDFGetPageWidth(), page);
  pdf.PDFEndPage();
  // The result is the writer's own answer to ending the document; no check of the file is made
  // here.
  return pdf.PDFEndDoc();
}

}  // namespace tarn

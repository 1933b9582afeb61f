/*
 * Builds the history chart window on DayChartWindow: a chart with one curve per kHistoryCurves
 * entry, and a frame holding a colour button and caption per curve, the three zoom buttons and a
 * hidden Mark check box. applyDay() plots the day against hours and sets the ranges, and each
 * colour button flips one curve's visibility. A left press on the chart picks a zoom box into
 * box_, which the zoom buttons hand to ZoomIn or ZoomOut with the chart geometry and current
 * ranges. Load and zoom failures appear as critical messages titled by error number.
 */
#include "curves/frmCourbes2.h"

#include <QCheckBox>
#include <algorithm>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

#include "common/Fields.h"
#include "curves/CurveWindows.h"
#include "curves/plot/PlotWidget.h"
#include "link/Shared.h"
#include "platform/Lamp.h"
#include "platform/Messages.h"
#include "platform/Twips.h"

namespace tarn {

// The entry order is the curve index shared by the chart, buttons_, toggleCurve() and
// printLegend().
const std::array<HistoryCurve, 7> kHistoryCurves = {{
    {"cmdS1", "S1", 0x00FFFF00, 0x00FFFF80, 600},
    {"cmdSP", "SP", 0x000000FF, 0x000000FF, 1080},
    {"cmdS3", "S3", 0x0000FF00, 0x0000FF00, 1560},
    {"cmdS4", "S4", 0x0000FFFF, 0x0000FFFF, 2040},
    {"cmdS5", "S5", 0x00FF00FF, 0x00FF00FF, 2520},
    {"cmdD", "D", 0x000080FF, 0x000080FF, 2880},
    {"cmdCONS", "CONS", 0x00FF8080, 0x00FF8080, 3240},
}};

namespace {

// Design sizes, twips.
constexpr int kInnerWidth = 10965, kInnerHeight = 7185;
constexpr int kChartLeft = 120, kChartTop = 120, kChartWidth = 10695, kChartHeight = 5775;
constexpr int kFrameLeft = 45, kFrameTop = 6000, kFrameWidth = 10875, kFrameHeight = 1125;
constexpr std::uint32_t kBackColour = 0x00FFC0C0;  // red 192, green 192, blue 255
constexpr int kButtonTop = 240, kButtonWidth = 135, kButtonHeight = 195;
constexpr int kCaptionOffset = 120;  // a caption's left from its button's left
// Pixels at least between a caption's text and the next button, about what the
// design leaves after "S1" .. "S4"; it places "D" only 360 twips after "S5",
// where "S5" would touch it.
constexpr int kCaptionToButtonPx = 6;

// The colour of a curve as the chart takes it: the button's mask colour split
// from its decimal text.
std::uint32_t CurveColour(std::uint32_t mask) {
  // The mask goes to ColorToRGB as decimal text.
  std::int16_t r = 0, g = 0, b = 0;
  ColorToRGB(r, g, b, std::to_string(mask));
  // A negative red is taken as a failed split, and the mask is used unchanged.
  if (r < 0) return mask;
  // Repacked with red in the low byte, green next and blue above it.
  return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) |
         (static_cast<std::uint32_t>(b) << 16);
}

}  // namespace

frmCourbes2::frmCourbes2(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
                         QWidget* parent)
    : DayChartWindow("frmCourbes2", shared, messages, dialogs, printers, parent) {
  QWidget* area = &client();
  // Auto fill is needed for the palette's Window colour to paint the area.
  area->setAutoFillBackground(true);
  QPalette pal = area->palette();
  pal.setColor(QPalette::Window, ColourFromBgr(kBackColour));
  area->setPalette(pal);
  area->setMinimumSize(TwipsToPixels(kInnerWidth), TwipsToPixels(kInnerHeight));

  chart_ = new plot::PlotWidget(area);
  chart_->setObjectName(QStringLiteral("MSChart1"));
  chart_->setGeometry(TwipsRect(kChartLeft, kChartTop, kChartWidth, kChartHeight));
  plot::PlotModel& m = chart_->model();
  SetupHistoryChartAxes(m);
  m.backgroundColour = 0xFFFFFF;
  // Curves are added in table order, so curve k on the chart belongs to button k.
  for (const HistoryCurve& c : kHistoryCurves) {
    plot::Curve curve;
    curve.name = c.caption;
    curve.colour = CurveColour(c.mask);
    m.addCurve(std::move(curve));
  }
  QFont small = chart_->font();
  small.setPointSize(8);
  chart_->setFont(small);
  connect(chart_, &plot::PlotWidget::pressed, this, [this](Qt::MouseButton b, QPointF pos) {
    // Plot pixels are turned into twips, the unit that SelectZoomArea and chartGeometry() work in.
    SelectZoomArea(b, pos.x() * kTwipsPerPixel, pos.y() * kTwipsPerPixel);
  });

  frame1_ = new QFrame(area);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  frame1_->setGeometry(TwipsRect(kFrameLeft, kFrameTop, kFrameWidth, kFrameHeight));
  // Each button at its design place, or further right where the caption
  // before it would come closer than kCaptionToButtonPx.
  int minLeft = 0;
  for (std::size_t k = 0; k < kHistoryCurves.size(); ++k) {
    const HistoryCurve& c = kHistoryCurves[k];
    auto* b = new ColourButton(frame1_);
    b->setObjectName(QString::fromLatin1(c.button));
    const QRect place = TwipsRect(c.leftTwips, kButtonTop, kButtonWidth, kButtonHeight);
    // The button shifts right only by the shortfall. A design left of 100 px with minLeft 110
    // moves it 10 px; with minLeft 90, std::max gives 0 and it stays.
    b->setGeometry(place.translated(std::max(0, minLeft - place.left()), 0));
    b->setBackColour(c.back);
    b->setMaskColour(c.mask);
    // k is captured by value, so each button toggles its own curve.
    connect(b, &QAbstractButton::clicked, this, [this, k] { toggleCurve(static_cast<int>(k)); });
    buttons_[k] = b;
    auto* label = new QLabel(QString::fromLatin1(c.caption), frame1_);
    label->setObjectName(QStringLiteral("Label1_%1").arg(k));
    label->setTextFormat(Qt::PlainText);
    // The caption sits kCaptionOffset right of the button's actual, possibly shifted, left.
    label->setGeometry(b->x() + TwipsToPixels(kCaptionOffset), b->y(), 0, TwipsToPixels(kButtonHeight));
    FitLabel(*label);
    // The next minimum comes from the text's advance, not from the label's width.
    minLeft = label->x() + label->fontMetrics().horizontalAdvance(label->text()) + kCaptionToButtonPx;
  }
  // A member-function pointer per button lets one loop build all three zoom buttons.
  struct Zoom { const char* name; const char* text; int left; void (frmCourbes2::*slot)(); };
  const Zoom zooms[] = {{"cmdnozoom", "1:1", 4560, &frmCourbes2::cmdnozoom_Click},
                        {"cmdzoomin", "+", 5400, &frmCourbes2::cmdzoomin_Click},
                        {"cmdzoomout", "\u2212", 6240, &frmCourbes2::cmdzoomout_Click}};
  for (const Zoom& z : zooms) {
    auto* b = new QPushButton(QString::fromUtf8(z.text), frame1_);
    b->setObjectName(QString::fromLatin1(z.name));
    b->setGeometry(TwipsRect(z.left, 240, 735, 735));
    QFont f = b->font();
    f.setPointSize(14);
    f.setBold(true);
    b->setFont(f);
    // The pointer is copied out because zooms is a local array that is gone once the constructor
    // returns.
    auto slot = z.slot;
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
  }
  check1_ = new QCheckBox(QStringLiteral("Mark"), frame1_);
  check1_->setObjectName(QStringLiteral("Check1"));
  check1_->setGeometry(TwipsRect(7200, 240, 900, 255));
  // Kept hidden, yet its state still decides markers in applyDay() and toggleCurve().
  check1_->setVisible(false);

  resize(TwipsToPixels(kInnerWidth), TwipsToPixels(kInnerHeight) + menus().sizeHint().height());
}

ChartGeometry frmCourbes2::chartGeometry() const {
  const QRect g = chart_->geometry();
  // The chart rectangle in twips, with kChartTwipsPerPixel as both scale factors for the zoom
  // functions.
  return {static_cast<double>(g.x() * kTwipsPerPixel), static_cast<double>(g.y() * kTwipsPerPixel),
          static_cast<double>(g.width() * kTwipsPerPixel), static_cast<double>(g.height() * kTwipsPerPixel),
          kChartTwipsPerPixel, kChartTwipsPerPixel};
}

QWidget& frmCourbes2::strip() { return *frame1_; }

void frmCourbes2::showFailure(int number, const std::string& text) {
  // The text is the message; the number appears only in the title, through ErrorNumberTitle.
  messages_.criticalAbortRetryIgnore(QString::fromStdString(text), ErrorNumberTitle(number));
}

void frmCourbes2::reportLoadFailure(const DayFileError& error) { showFailure(error.number, error.text); }

// Derived from the button's current mask, the same way the curves were coloured at construction.
std::uint32_t frmCourbes2::curveColour(std::size_t k) const { return CurveColour(buttons_.at(k)->maskColour()); }

void frmCourbes2::applyDay(const DayFile& day) {
  plotDay(day, &DayFile::Hour);
  plot::PlotModel& m = chart_->model();
  // Markers on every curve follow the Mark box at each load.
  for (std::size_t k = 0; k < kHistoryCurves.size(); ++k) m.curve(k).markers = check1_->isChecked();
  // Hours 0..24 at the first load; later loads keep the zoomed hours.
  if (!loadedOnce_) m.setRange(plot::AxisId::X, 0, 24);
  loadedOnce_ = true;
  // The left axis resets to 0..kValueCeiling on each load, unlike the hour axis.
  m.setRange(plot::AxisId::Left, 0, plot::kValueCeiling);
  chart_->refresh();
}

void frmCourbes2::toggleCurve(int k) {
  // Indices at or past curvesPresent() are ignored, so the button of a curve the file lacks does
  // nothing.
  if (k < 0 || static_cast<std::size_t>(k) >= curvesPresent()) return;  // no such curve on the chart
  plot::Curve& c = chart_->model().curve(static_cast<std::size_t>(k));
  ColourButton* b = buttons_[static_cast<std::size_t>(k)];
  c.visible = !c.visible;
  c.markers = check1_->isChecked();
  // A hidden curve's button turns black. Showing it again restores the mask colour, not the design
  // back colour.
  b->setBackColour(c.visible ? b->maskColour() : 0x000000);
  chart_->refresh();
}

ChartRanges frmCourbes2::ranges() const {
  const plot::PlotModel& m = chart_->model();
  // Only the X and Left axes take part in zooming; the Right axis is left as it is.
  return {m.min(plot::AxisId::X), m.max(plot::AxisId::X), m.min(plot::AxisId::Left), m.max(plot::AxisId::Left)};
}

void frmCourbes2::setRanges(const ChartRanges& r) {
  chart_->model().setRange(plot::AxisId::X, r.Xmin, r.Xmax);
  chart_->model().setRange(plot::AxisId::Left, r.Ymin, r.Ymax);
}

void frmCourbes2::applyZoom(const ZoomResult& r) {
  if (r.status == ZoomResult::Status::Failed) {
    showFailure(r.errorNumber, r.errorText);
    return;
  }
  // Only Applied changes the ranges; any other status that is not Failed leaves the chart
  // unchanged.
  if (r.status != ZoomResult::Status::Applied) return;
  setRanges(r.ranges);
  chart_->refresh();
}

void frmCourbes2::cmdzoomin_Click() { applyZoom(ZoomIn(chartGeometry(), ranges(), box_, chart_->model())); }
void frmCourbes2::cmdzoomout_Click() { applyZoom(ZoomOut(chartGeometry(), ranges(), box_, chart_->model())); }

void frmCourbes2::cmdnozoom_Click() {
  // NoZoom derives the unzoomed ranges from the current ones. The box is cleared so the next zoom
  // needs a new pick.
  setRanges(NoZoom(ranges()));
  box_.clear();
  chart_->refresh();
}

void frmCourbes2::SelectZoomArea(Qt::MouseButton button, double X, double Y) {
  const ChartGeometry g = chartGeometry();
  // A press outside the chart's twip rectangle leaves the picked box and the overlay untouched.
  if (!InsideChart(g, X, Y)) return;
  box_.clear();
  chart_->refresh();
  // Any press inside clears the previous box first. A press other than left stops there, leaving
  // no box.
  if (button != Qt::LeftButton) return;
  PickSquare s = PickSquareAt(g, X, Y);
  chart_->setOverlaySquare(QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)));
  // When PickBoxAt finds no box, box_ stays cleared while the square is still drawn.
  if (std::optional<ZoomBox> b = PickBoxAt(X, Y)) box_ = *b;
}

std::vector<LegendEntry> frmCourbes2::printLegend() const {
  std::vector<LegendEntry> legend;
  // Only the curves present are listed, each in its chart colour.
  for (std::size_t k = 0; k < curvesPresent(); ++k)
    legend.push_back({QString::fromLatin1(kHistoryCurves[k].caption), chart_->model().curve(k).colour});
  return legend;
}

}  // namespace tarn

/*
 * Builds the toolbar under a graph and sets up the graph's curves and axes. SetupGraph fills the
 * model with the curves in field order and sets the axis ranges. The toolbar's buttons then act on
 * that model through graph_ and call refresh after each change. The pad picks the widget's mouse
 * mode and the command buttons toggle the grid or rescale axes. Each lamp shows or hides the curve
 * with its own index, so lamp i must match curve i of the model.
 */
#include "curves/GraphToolbar.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <QPushButton>

#include "curves/CurveWindows.h"
#include "curves/plot/PlotWidget.h"

namespace tarn {
namespace {

// The lamp columns, pixels.
constexpr int kLampTop = 5, kLampSide = 13;
constexpr int kCaptionTop = 3, kCaptionHeight = 17;
constexpr int kCaptionGap = 2;  // between a lamp and its caption
constexpr int kColumnGap = 2;   // between two columns

}  // namespace

void SetupGraph(plot::PlotModel& m, const char* temperatureCaption, const char* flowCaption) {
  // Earlier curves are cleared first, then curves are added in field order, so curve i matches
  // lamp i of the toolbar.
  m.clearCurves();
  for (std::size_t i = 0; i < kGraphCurves; ++i) {
    plot::Curve c;
    c.name = kGraphCurveNames[i];
    c.colour = kGraphCurveColours[i];
    c.axis = i < kProbeCount ? plot::AxisId::Left : plot::AxisId::Right;
    m.addCurve(std::move(c));
  }
  plot::Axis& x = m.axis(plot::AxisId::X);
  x.format = plot::LabelFormat::HourMinute;
  // x runs from 0 to 1, the span DayFile::Day covers over a day's rows.
  m.setRange(plot::AxisId::X, 0, 1);
  m.axis(plot::AxisId::Left).caption = temperatureCaption;
  m.setRange(plot::AxisId::Left, 0, 100);
  plot::Axis& right = m.axis(plot::AxisId::Right);
  right.caption = flowCaption;
  right.visible = true;
  right.decimals = 1;
  m.setRange(plot::AxisId::Right, 0, 10);
}

GraphToolbar::GraphToolbar(plot::PlotWidget& graph, PadRelease release, const std::array<const char*, kGraphCurves>& captions,
                           int lampsLeft, QWidget* parent)
    : QFrame(parent), graph_(graph), release_(release), lampsLeft_(lampsLeft) {
  setObjectName(QStringLiteral("Frame1"));
  // The track-mode pad, three by two; the last two keys have no mode.
  struct PadKey {
    const char* text;
    const char* tip;
  };
  static constexpr PadKey kPad[6] = {{"P", "Déplacer"}, {"L", "Loupe"}, {"\u2194", "Zoom horizontal"},
                                     {"\u2195", "Zoom vertical"}, {"", ""}, {"", ""}};
  for (int n = 0; n < 6; ++n) {
    const PadKey& key = kPad[n];
    auto* b = new QPushButton(QString::fromUtf8(key.text), this);
    b->setObjectName(QStringLiteral("CWBtnPadControl_%1").arg(n));
    b->setToolTip(QString::fromUtf8(key.tip));
    b->setCheckable(true);
    // Column n % 3 and row n / 3: key 4, for example, sits at (25, 27).
    b->setGeometry(2 + (n % 3) * 23, 3 + (n / 3) * 24, 22, 22);
    connect(b, &QPushButton::clicked, this, [this, n](bool on) { SelectTrackMode(n, on); });
    pad_[static_cast<std::size_t>(n)] = b;
  }
  QFont small = font();
  small.setPointSize(7);
  // The grid switch above the two auto-scale buttons, right of the pad.
  struct Command {
    const char* name;
    const char* text;
    const char* tip;       // "" for none
    int left, top, width;  // pixels; all 22 high
    bool checkable;
    bool small;  // in the 7-point font
    void (*click)(GraphToolbar&, bool on);
  };
  static constexpr Command kCommands[3] = {
      {"CWButton1", "Griglia OFF", "", 74, 3, 72, true, false, [](GraphToolbar& t, bool on) { t.ToggleGrid(on); }},
      {"CWButton2", "auto Y", "Echelle automatique des valeurs", 74, 27, 35, false, true,
       [](GraphToolbar& t, bool) { t.AutoScaleYAxes(); }},
      {"CWButton3", "auto X", "Echelle automatique du temps", 111, 27, 35, false, true,
       [](GraphToolbar& t, bool) { t.AutoScaleXAxis(); }},
  };
  std::array<QPushButton*, 3> commands{};
  for (std::size_t k = 0; k < 3; ++k) {
    const Command& c = kCommands[k];
    auto* b = new QPushButton(QString::fromUtf8(c.text), this);
    b->setObjectName(QString::fromLatin1(c.name));
    if (*c.tip != '\0') b->setToolTip(QString::fromUtf8(c.tip));
    b->setCheckable(c.checkable);
    b->setGeometry(c.left, c.top, c.width, 22);
    if (c.small) b->setFont(small);
    // The lambda captures the table's function pointer by value.
    connect(b, &QPushButton::clicked, this, [this, click = c.click](bool on) { click(*this, on); });
    commands[k] = b;
  }
  grid_ = commands[0];  // its text follows the switch
  for (int i = 0; i < static_cast<int>(kGraphCurves); ++i) {
    auto* lamp = new ColourButton(this);
    lamp->setObjectName(QStringLiteral("CWButton4_%1").arg(i));
    lamp->setCheckable(true);
    lamp->setChecked(true);
    lamp->setBackColour(kGraphCurveColours[static_cast<std::size_t>(i)]);
    lamp->setMaskColour(kGraphCurveColours[static_cast<std::size_t>(i)]);
    // Every lamp starts at lampsLeft; layColumns below moves each one to its own column.
    lamp->setGeometry(lampsLeft, kLampTop, kLampSide, kLampSide);
    connect(lamp, &QAbstractButton::clicked, this, [this, i](bool on) { TogglePlot(i, on); });
    lamps_[static_cast<std::size_t>(i)] = lamp;
    auto* label = new QLabel(QString::fromLatin1(captions[static_cast<std::size_t>(i)]), this);
    label->setObjectName(QStringLiteral("Label1_%1").arg(i));
    label->setTextFormat(Qt::PlainText);
    label->setFont(small);
    captions_[static_cast<std::size_t>(i)] = label;
  }
  layColumns({});
}

void GraphToolbar::layColumns(const std::array<int, kGraphCurves>& contentWidths) {
  int left = lampsLeft_;
  for (std::size_t i = 0; i < kGraphCurves; ++i) {
    QLabel* caption = captions_[i];
    const QFontMetrics fm(caption->font());
    const int captionWidth = fm.horizontalAdvance(caption->text()) + 1;
    // Example: a caption 20 pixels wide with no content gives 13 + 2 + 21 = 36 pixels, plus the
    // 2-pixel gap, for 38. The next column starts that far to the right.
    const int width = std::max(kLampSide + kCaptionGap + captionWidth, contentWidths[i]) + kColumnGap;
    columnLeft_[i] = left;
    columnWidth_[i] = width;
    lamps_[i]->move(left, kLampTop);
    caption->setGeometry(left + kLampSide + kCaptionGap, kCaptionTop, captionWidth,
                         std::max(kCaptionHeight, fm.height()));
    left += width;
  }
}

void GraphToolbar::SelectTrackMode(int n, bool pressed) {
  // Pressing a key unchecks the other five. setChecked emits no clicked signal, so this does not
  // call back into SelectTrackMode.
  if (pressed)
    for (int k = 0; k < 6; ++k)
      if (k != n) pad_[static_cast<std::size_t>(k)]->setChecked(false);
  static constexpr plot::MouseMode kModes[4] = {plot::MouseMode::Pan, plot::MouseMode::RubberBand,
                                                 plot::MouseMode::ZoomX, plot::MouseMode::ZoomY};
  // On the day graph, releasing any key ends the interaction; with KeepMode, releasing keys 0 to 3
  // sets their mode again.
  if (!pressed && release_ == PadRelease::NoInteraction) {
    graph_.setMouseMode(plot::MouseMode::None);
    return;
  }
  // Keys 4 and 5 have no mode and leave the current one unchanged.
  if (n >= 0 && n < 4) graph_.setMouseMode(kModes[n]);
}

void GraphToolbar::ToggleGrid(bool on) {
  // Only the x and left axes get the grid; the right axis keeps its own setting.
  graph_.model().axis(plot::AxisId::X).grid = on;
  graph_.model().axis(plot::AxisId::Left).grid = on;
  grid_->setText(on ? QStringLiteral("Griglia ON") : QStringLiteral("Griglia OFF"));
  graph_.refresh();
}

void GraphToolbar::AutoScaleYAxes() {
  // Both value axes are rescaled before a single refresh.
  graph_.model().rescale(plot::AxisId::Left);
  graph_.model().rescale(plot::AxisId::Right);
  graph_.refresh();
}

void GraphToolbar::AutoScaleXAxis() {
  graph_.model().rescale(plot::AxisId::X);
  graph_.refresh();
}

void GraphToolbar::TogglePlot(int i, bool lit) {
  // An index outside the model's curves is ignored, so a lamp without a curve does nothing.
  if (i < 0 || static_cast<std::size_t>(i) >= graph_.model().curveCount()) return;
  graph_.model().curve(static_cast<std::size_t>(i)).visible = lit;
  graph_.refresh();
}

void GraphToolbar::setConsumptionShown(bool shown) {
  lamps_[6]->setVisible(shown);
  captions_[kConsumptionCurve]->setVisible(shown);
}

}  // namespace tarn

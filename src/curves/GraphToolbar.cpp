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
  m.clearCurves();
  static constexpr const char* kNames[7] = {"S1", "SP", "S3", "S4", "S5", "D", "C"};
  for (std::size_t i = 0; i < 7; ++i) {
    plot::Curve c;
    c.name = kNames[i];
    c.colour = kGraphCurveColours[i];
    c.axis = i < 5 ? plot::AxisId::Left : plot::AxisId::Right;
    m.addCurve(std::move(c));
  }
  plot::Axis& x = m.axis(plot::AxisId::X);
  x.format = plot::LabelFormat::HourMinute;
  m.setRange(plot::AxisId::X, 0, 1);
  m.axis(plot::AxisId::Left).caption = temperatureCaption;
  m.setRange(plot::AxisId::Left, 0, 100);
  plot::Axis& right = m.axis(plot::AxisId::Right);
  right.caption = flowCaption;
  right.visible = true;
  right.decimals = 1;
  m.setRange(plot::AxisId::Right, 0, 10);
}

GraphToolbar::GraphToolbar(plot::PlotWidget& graph, PadRelease release, const std::array<const char*, 7>& captions,
                           int lampsLeft, QWidget* parent)
    : QFrame(parent), graph_(graph), release_(release), lampsLeft_(lampsLeft) {
  setObjectName(QStringLiteral("Frame1"));
  static constexpr const char* kPadTexts[6] = {"P", "L", "\u2194", "\u2195", "", ""};
  static constexpr const char* kPadTips[6] = {"Déplacer", "Loupe", "Zoom horizontal", "Zoom vertical", "", ""};
  for (int n = 0; n < 6; ++n) {
    auto* b = new QPushButton(QString::fromUtf8(kPadTexts[n]), this);
    b->setObjectName(QStringLiteral("CWBtnPadControl_%1").arg(n));
    b->setToolTip(QString::fromUtf8(kPadTips[n]));
    b->setCheckable(true);
    b->setGeometry(2 + (n % 3) * 23, 3 + (n / 3) * 24, 22, 22);
    connect(b, &QPushButton::clicked, this, [this, n](bool on) { SelectTrackMode(n, on); });
    pad_[static_cast<std::size_t>(n)] = b;
  }
  grid_ = new QPushButton(QStringLiteral("Griglia OFF"), this);
  grid_->setObjectName(QStringLiteral("CWButton1"));
  grid_->setCheckable(true);
  grid_->setGeometry(74, 3, 72, 22);
  connect(grid_, &QPushButton::clicked, this, [this](bool on) { ToggleGrid(on); });
  auto* scaleY = new QPushButton(QStringLiteral("auto Y"), this);
  scaleY->setObjectName(QStringLiteral("CWButton2"));
  scaleY->setToolTip(QStringLiteral("Echelle automatique des valeurs"));
  scaleY->setGeometry(74, 27, 35, 22);
  connect(scaleY, &QPushButton::clicked, this, [this] { AutoScaleYAxes(); });
  auto* scaleX = new QPushButton(QStringLiteral("auto X"), this);
  scaleX->setObjectName(QStringLiteral("CWButton3"));
  scaleX->setToolTip(QStringLiteral("Echelle automatique du temps"));
  scaleX->setGeometry(111, 27, 35, 22);
  connect(scaleX, &QPushButton::clicked, this, [this] { AutoScaleXAxis(); });
  QFont small = font();
  small.setPointSize(7);
  scaleY->setFont(small);
  scaleX->setFont(small);
  for (int i = 0; i < 7; ++i) {
    auto* lamp = new ColourButton(this);
    lamp->setObjectName(QStringLiteral("CWButton4_%1").arg(i));
    lamp->setCheckable(true);
    lamp->setChecked(true);
    lamp->setBackColour(kGraphCurveColours[static_cast<std::size_t>(i)]);
    lamp->setMaskColour(kGraphCurveColours[static_cast<std::size_t>(i)]);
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

void GraphToolbar::layColumns(const std::array<int, 7>& contentWidths) {
  int left = lampsLeft_;
  for (std::size_t i = 0; i < 7; ++i) {
    QLabel* caption = captions_[i];
    const QFontMetrics fm(caption->font());
    const int captionWidth = fm.horizontalAdvance(caption->text()) + 1;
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
  if (pressed)
    for (int k = 0; k < 6; ++k)
      if (k != n) pad_[static_cast<std::size_t>(k)]->setChecked(false);
  static constexpr plot::MouseMode kModes[4] = {plot::MouseMode::Pan, plot::MouseMode::RubberBand,
                                                 plot::MouseMode::ZoomX, plot::MouseMode::ZoomY};
  if (!pressed && release_ == PadRelease::NoInteraction) {
    graph_.setMouseMode(plot::MouseMode::None);
    return;
  }
  if (n >= 0 && n < 4) graph_.setMouseMode(kModes[n]);
}

void GraphToolbar::ToggleGrid(bool on) {
  graph_.model().axis(plot::AxisId::X).grid = on;
  graph_.model().axis(plot::AxisId::Left).grid = on;
  grid_->setText(on ? QStringLiteral("Griglia ON") : QStringLiteral("Griglia OFF"));
  graph_.refresh();
}

void GraphToolbar::AutoScaleYAxes() {
  graph_.model().rescale(plot::AxisId::Left);
  graph_.model().rescale(plot::AxisId::Right);
  graph_.refresh();
}

void GraphToolbar::AutoScaleXAxis() {
  graph_.model().rescale(plot::AxisId::X);
  graph_.refresh();
}

void GraphToolbar::TogglePlot(int i, bool lit) {
  if (i < 0 || static_cast<std::size_t>(i) >= graph_.model().curveCount()) return;
  graph_.model().curve(static_cast<std::size_t>(i)).visible = lit;
  graph_.refresh();
}

void GraphToolbar::setConsumptionShown(bool shown) {
  lamps_[6]->setVisible(shown);
  captions_[6]->setVisible(shown);
}

}  // namespace tarn

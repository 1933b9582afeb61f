#include "curves/plot/PlotWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "curves/TickLabels.h"

namespace tarn::plot {
namespace {

// A widget of fixed size with one red curve across the chart and a gap.
struct Chart {
  PlotWidget w;
  Chart() {
    w.resize(400, 300);
    PlotModel& m = w.model();
    m.setRange(AxisId::X, 0, 10);
    m.setRange(AxisId::Left, 0, 10);
    Curve c;
    c.colour = 0x0000FF;  // red
    c.points = {{0, 5}, {4, 5}, {5, kGap}, {6, 5}, {10, 5}};
    m.addCurve(c);
  }
  QImage shot() { return w.picture(); }
  QPoint at(double x, double y) {
    return w.toPixel(QRectF(w.rect()), x, y).toPoint();
  }
};

bool RedNear(const QImage& img, QPoint p) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      QColor c = img.pixelColor(p + QPoint(dx, dy));
      if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
    }
  return false;
}

TEST(PlotWidget, DrawsCurvesBreaksAtGapsAndHonoursVisibility) {
  Chart c;
  QImage img = c.shot();
  EXPECT_TRUE(RedNear(img, c.at(2, 5)));
  EXPECT_TRUE(RedNear(img, c.at(8, 5)));
  EXPECT_FALSE(RedNear(img, c.at(5, 5)));  // the gap
  // The plot area is black by default, and takes its colour.
  EXPECT_EQ(img.pixelColor(c.at(2, 8)), QColor(Qt::black));
  c.w.model().plotAreaColour = 0xFFFFFF;
  EXPECT_EQ(c.shot().pixelColor(c.at(2, 8)), QColor(Qt::white));
  c.w.model().curve(0).visible = false;
  EXPECT_FALSE(RedNear(c.shot(), c.at(2, 5)));
}

TEST(PlotWidget, RangeAndRightAxisMapping) {
  Chart c;
  Curve r;
  r.axis = AxisId::Right;
  r.colour = 0x00FF00;
  r.points = {{0, 50}, {10, 50}};
  c.w.model().addCurve(r);
  c.w.model().setRange(AxisId::Right, 0, 100);
  c.w.model().axis(AxisId::Right).visible = true;
  QRectF area = c.w.plotArea(QRectF(c.w.rect()));
  QPointF mid = c.w.toPixel(QRectF(c.w.rect()), 5, 50, AxisId::Right);
  EXPECT_NEAR(mid.y(), area.center().y(), 0.5);
  Point v = c.w.valueAt(area.center(), AxisId::Right);
  EXPECT_NEAR(v.x, 5, 1e-9);
  EXPECT_NEAR(v.y, 50, 1e-9);
  QImage img = c.shot();
  QPoint g = mid.toPoint();
  EXPECT_GT(img.pixelColor(g).green(), 200);
}

TEST(PlotWidget, RenderIntoAnyTargetStretches) {
  Chart c;
  QImage big(1200, 500, QImage::Format_RGB32);
  big.fill(Qt::white);
  {
    QPainter p(&big);
    c.w.render(p, QRectF(100, 50, 1000, 400));
  }
  QPointF inside = c.w.toPixel(QRectF(100, 50, 1000, 400), 2, 5);
  EXPECT_TRUE(RedNear(big, inside.toPoint()));
  EXPECT_EQ(big.pixelColor(20, 20), QColor(Qt::white));  // outside the target untouched
}

TEST(PlotWidget, OverlaySquareStandsOutAndStaysUntilRefresh) {
  Chart c;
  c.w.show();
  c.w.setOverlaySquare(QRect(QPoint(100, 100), QPoint(150, 150)));
  // On the black plot area the square's sides are white.
  QImage img = c.w.grab().toImage();
  EXPECT_EQ(img.pixelColor(125, 125), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(100, 125), QColor(Qt::white));
  EXPECT_EQ(img.pixelColor(125, 150), QColor(Qt::white));
  // On a white plot area they turn black; a repaint keeps the square.
  c.w.model().plotAreaColour = 0xFFFFFF;
  c.w.repaint();
  img = c.w.grab().toImage();
  EXPECT_EQ(img.pixelColor(100, 125), QColor(Qt::black));
  EXPECT_EQ(img.pixelColor(125, 125), QColor(Qt::white));
  c.w.refresh();
  EXPECT_FALSE(c.w.overlaySquare());
  img = c.w.grab().toImage();
  EXPECT_EQ(img.pixelColor(100, 125), QColor(Qt::white));
  // picture() never holds the square.
  c.w.setOverlaySquare(QRect(QPoint(100, 100), QPoint(150, 150)));
  EXPECT_EQ(c.w.picture().pixelColor(100, 125), QColor(Qt::white));
}

TEST(PlotWidget, DraggedBoxStandsOutFromThePlotArea) {
  Chart c;
  c.w.show();
  c.w.setMouseMode(MouseMode::RubberBand);
  const QPoint a = c.at(2, 8), b = c.at(6, 6);
  QTest::mousePress(&c.w, Qt::LeftButton, {}, a);
  QTest::mouseMove(&c.w, b);
  const QImage img = c.w.grab().toImage();
  // Somewhere along the box's top side (dashed) a pixel is white.
  int white = 0;
  for (int x = a.x(); x <= b.x(); ++x) white += img.pixelColor(x, a.y()) == QColor(Qt::white);
  EXPECT_GT(white, 0);
  QTest::mouseRelease(&c.w, Qt::LeftButton, {}, b);
}

TEST(PlotWidget, PressIsReportedAndModesChangeRanges) {
  Chart c;
  c.w.show();
  QSignalSpy pressed(&c.w, &PlotWidget::pressed);
  QTest::mouseClick(&c.w, Qt::RightButton, {}, QPoint(120, 90));
  ASSERT_EQ(pressed.count(), 1);
  EXPECT_EQ(pressed.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
  EXPECT_EQ(pressed.at(0).at(1).toPointF(), QPointF(120, 90));

  // Mode None: a drag changes nothing.
  QTest::mousePress(&c.w, Qt::LeftButton, {}, c.at(2, 2));
  QTest::mouseMove(&c.w, c.at(6, 6));
  QTest::mouseRelease(&c.w, Qt::LeftButton, {}, c.at(6, 6));
  EXPECT_EQ(c.w.model().max(AxisId::X), 10);

  // X zoom: only the x range follows the box.
  c.w.setMouseMode(MouseMode::ZoomX);
  QPoint a = c.at(2, 2), b = c.at(6, 6);
  QTest::mousePress(&c.w, Qt::LeftButton, {}, a);
  QTest::mouseMove(&c.w, b);
  QTest::mouseRelease(&c.w, Qt::LeftButton, {}, b);
  EXPECT_NEAR(c.w.model().min(AxisId::X), 2, 0.1);
  EXPECT_NEAR(c.w.model().max(AxisId::X), 6, 0.1);
  EXPECT_EQ(c.w.model().max(AxisId::Left), 10);

  // Pan: a drag to the right moves the range to the left.
  c.w.setMouseMode(MouseMode::Pan);
  double before = c.w.model().min(AxisId::X);
  QTest::mousePress(&c.w, Qt::LeftButton, {}, QPoint(200, 150));
  QTest::mouseMove(&c.w, QPoint(250, 150));
  QTest::mouseRelease(&c.w, Qt::LeftButton, {}, QPoint(250, 150));
  EXPECT_LT(c.w.model().min(AxisId::X), before);
  EXPECT_EQ(c.w.model().max(AxisId::Left), 10);
}

// Every tick stands clear of its label on every axis, so that a tick never
// reads as a minus sign ("10.0" as "-10.0"): at least four background pixels
// between a tick's outer end and the nearest pixel of its label's text.
TEST(PlotWidget, TicksStandClearOfTheirLabels) {
  PlotWidget w;
  w.resize(480, 320);
  PlotModel& m = w.model();
  m.setRange(AxisId::X, -10, 10);
  m.setRange(AxisId::Left, -10, 10);
  Axis& right = m.axis(AxisId::Right);
  right.visible = true;
  right.decimals = 1;
  m.setRange(AxisId::Right, -1, 1);
  const QImage img = w.picture();
  const QRectF area = w.plotArea(QRectF(w.rect()));
  const QColor background = img.pixelColor(0, img.height() - 1);
  auto ink = [&](int x, int y) { return img.valid(x, y) && img.pixelColor(x, y) != background; };
  constexpr int kBand = 4;     // rows (columns) either side of a tick that its label's text covers
  constexpr int kMinGap = kLabelClearancePx;  // background pixels at least
  constexpr int kReach = 30;   // how far out a label is looked for
  struct Axis1 {
    const char* name;
    AxisId id;
    int dx, dy;  // outward, one pixel
  };
  const Axis1 axes[] = {{"left", AxisId::Left, -1, 0}, {"right", AxisId::Right, 1, 0}, {"x", AxisId::X, 0, 1}};
  for (const Axis1& a : axes) {
    int checked = 0;
    for (double v : m.ticks(a.id)) {
      const QPointF at = a.id == AxisId::X ? w.toPixel(QRectF(w.rect()), v, 0)
                                           : w.toPixel(QRectF(w.rect()), 0, v, a.id);
      // From the plot area's edge outward along the tick: the tick's pixels...
      int x = a.id == AxisId::X ? qRound(at.x()) : qRound(a.dx < 0 ? area.left() : area.right());
      int y = a.id == AxisId::X ? qRound(area.bottom()) : qRound(at.y());
      if (a.id == AxisId::X && (x <= area.left() + kBand || x >= area.right() - kBand)) continue;
      if (a.id != AxisId::X && (y <= area.top() + kBand || y >= area.bottom() - kBand)) continue;
      // The tick may lie on the next row (column) of the rounded one.
      auto run = [&](int side) {
        int n = 0;
        while (ink(x + a.dx * (n + 1) + a.dy * side, y + a.dy * (n + 1) + a.dx * side)) ++n;
        return n;
      };
      int along = 0, length = run(0);
      for (int side : {-1, 1})
        if (run(side) > length) along = side, length = run(side);
      x += a.dx * length + a.dy * along;
      y += a.dy * length + a.dx * along;
      // ...then the background up to the first pixel of the label.
      int gap = -1;
      for (int step = 1; step <= kReach && gap < 0; ++step)
        for (int side = -kBand; side <= kBand; ++side)
          if (ink(x + a.dx * step + a.dy * side, y + a.dy * step + a.dx * side)) {
            gap = step - 1;
            break;
          }
      ASSERT_GE(gap, 0) << a.name << " axis, tick " << v << ": no label found";
      EXPECT_GE(gap, kMinGap) << a.name << " axis, tick " << v;
      ++checked;
    }
    EXPECT_GE(checked, 3) << a.name;
  }
}

// Ten vertical zooms of a 4-pixel box, as a hand would drag them on the live
// curves: every zoom leaves both value axes with labels that differ, and once
// the next box would be too narrow for that, the axes keep their range.
TEST(PlotWidget, RepeatedSmallZoomsNeverRepeatALabel) {
  PlotWidget w;
  w.resize(640, 480);
  w.show();
  PlotModel& m = w.model();
  m.setRange(AxisId::Left, 0, 100);
  Axis& right = m.axis(AxisId::Right);
  right.visible = true;
  right.decimals = 1;
  m.setRange(AxisId::Right, 0, 10);
  w.setMouseMode(MouseMode::ZoomY);
  const QPoint top(320, 238), bottom(320, 242);
  bool stopped = false;
  for (int zoom = 1; zoom <= 10; ++zoom) {
    const double before = m.max(AxisId::Left) - m.min(AxisId::Left);
    QTest::mousePress(&w, Qt::LeftButton, {}, top);
    QTest::mouseMove(&w, bottom);
    QTest::mouseRelease(&w, Qt::LeftButton, {}, bottom);
    stopped = stopped || m.max(AxisId::Left) - m.min(AxisId::Left) == before;
    for (AxisId id : {AxisId::Left, AxisId::Right}) {
      EXPECT_EQ(testing::RepeatedTickLabels(m, id), std::vector<std::string>{}) << "zoom " << zoom;
      EXPECT_TRUE(SpanReadable(m.min(id), m.max(id))) << "zoom " << zoom;
      EXPECT_GE(m.ticks(id).size(), 2u) << "zoom " << zoom;
    }
  }
  EXPECT_TRUE(stopped);
}

// Tick labels carry the locale's decimal separator, as every number shown;
// the model's own texts (and so files and PDF content) keep the point.
TEST(PlotWidget, TickLabelsUseTheLocaleDecimalSeparator) {
  struct Case {
    QLocale locale;
    const char* half;
  };
  const Case cases[] = {{QLocale::c(), "0.5"},
                        {QLocale(QLocale::French, QLocale::France), "0,5"},
                        {QLocale(QLocale::German, QLocale::Germany), "0,5"},
                        {QLocale(QLocale::English, QLocale::UnitedStates), "0.5"}};
  for (const Case& c : cases) {
    QLocale::setDefault(c.locale);
    PlotWidget w;
    w.model().setRange(AxisId::Left, -1, 1);  // ticks every 0.5
    EXPECT_EQ(w.tickText(AxisId::Left, 0.5), QString::fromLatin1(c.half)) << c.locale.name().toStdString();
    EXPECT_EQ(w.model().tickLabel(AxisId::Left, 0.5), "0.5");
    // A locale given to the widget itself wins.
    w.setLocale(QLocale::c());
    EXPECT_EQ(w.tickText(AxisId::Left, 0.5), QStringLiteral("0.5"));
  }
  QLocale::setDefault(QLocale::c());
}

TEST(PlotWidget, LongCurvesAreThinnedToTheSamePicture) {
  // A zigzag of 86400 points across 400 pixels covers each column top to bottom.
  Chart c;
  std::vector<Point> pts;
  for (int i = 0; i < 86400; ++i) pts.push_back({i * 10.0 / 86400, (i % 2) ? 9.0 : 1.0});
  c.w.model().setPoints(0, pts);
  QImage img = c.shot();
  EXPECT_TRUE(RedNear(img, c.at(5, 1)));
  EXPECT_TRUE(RedNear(img, c.at(5, 5)));
  EXPECT_TRUE(RedNear(img, c.at(5, 9)));
}

}  // namespace
}  // namespace tarn::plot

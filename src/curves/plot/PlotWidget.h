#pragma once
// The one chart widget of the program: paints a PlotModel with QPainter, on
// screen (paintEvent) or into any painter (render: printing, pictures). The
// mouse modes pan or zoom the model's ranges; every press is reported with
// its position (pick), so a window may run its own zoom rules. An overlay
// square drawn over the chart stays through repaints until refresh(); it and
// the dragged box are drawn in the colour that stands out from the plot area.

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "curves/plot/PlotModel.h"

class QPainter;

namespace tarn::plot {

// Pixels at least between a tick and the ink of its label, on every side.
inline constexpr int kLabelClearancePx = 4;

enum class MouseMode : std::uint8_t {
  None,        // no interaction but the press report
  Pan,         // drag moves every range
  RubberBand,  // drag a box: x and both value axes take its ranges
  ZoomX,       // drag a box: only the x range
  ZoomY,       // drag a box: only the value ranges
};

class PlotWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PlotWidget(QWidget* parent = nullptr);

  PlotModel& model() { return model_; }
  const PlotModel& model() const { return model_; }

  void setMouseMode(MouseMode mode) { mode_ = mode; }
  MouseMode mouseMode() const { return mode_; }

  // A square in widget pixels drawn over the chart with a thin pen in the
  // colour that stands out from the plot area (white on the black one).
  void setOverlaySquare(QRect square);
  std::optional<QRect> overlaySquare() const { return overlay_; }
  // Redraws the chart from the model and wipes the overlay square.
  void refresh();

  // Paints the whole chart (background, title, plot area, axes, curves) into
  // `target` of `painter`; the overlay square is not part of it.
  void render(QPainter& painter, const QRectF& target) const;
  // The widget as a picture of its own size (what printing and copies take).
  QImage picture() const;

  // Where the plot area lies inside a chart painted into `target`.
  QRectF plotArea(const QRectF& target) const;
  // Pixel of a value inside a chart painted into `target`.
  QPointF toPixel(const QRectF& target, double x, double y, AxisId yAxis = AxisId::Left) const;
  // Value at a pixel of the widget: x and the y of that value axis.
  Point valueAt(QPointF pixel, AxisId yAxis = AxisId::Left) const;
  // A tick's label as shown, with the decimal separator of the widget's
  // locale (the one in force when it was given none).
  QString tickText(AxisId id, double v) const;

  QSize sizeHint() const override { return {640, 400}; }
  QSize minimumSizeHint() const override { return {120, 80}; }

 signals:
  // Every mouse press on the chart, position in widget pixels.
  void pressed(Qt::MouseButton button, QPointF position);
  // The ranges changed through the mouse.
  void rangesChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Margins {
    double left, top, right, bottom;
  };
  Margins margins(const QRectF& target, const QFont& font) const;
  bool rightAxisUsed() const;
  void drawFrame(QPainter& p, const QRectF& area) const;
  void drawCurves(QPainter& p, const QRectF& area) const;
  void drawAxes(QPainter& p, const QRectF& target, const QRectF& area) const;

  PlotModel model_;
  MouseMode mode_ = MouseMode::None;
  std::optional<QRect> overlay_;
  std::optional<QPointF> dragStart_;
  QPointF dragLast_;
  std::optional<QRect> band_;  // the box being dragged
};

}  // namespace tarn::plot

#pragma once
// The zoom rules of the history chart, as pure functions of the chart's place
// and size in its window (twips), the twips per pixel and the axis ranges the
// chart reports. The window only feeds them and applies the result; the
// monthly chart uses the same box and geometry types.

#include <cstdint>
#include <optional>
#include <string>

#include "curves/plot/PlotModel.h"  // kValueCeiling

namespace tarn {

// Twips per logical pixel on both axes (as the main window counts them).
inline constexpr double kChartTwipsPerPixel = 15;

// The chart's position and size inside its window, in twips, with the twips per
// pixel (each a whole number).
struct ChartGeometry {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  double tppX = kChartTwipsPerPixel, tppY = kChartTwipsPerPixel;
};

// Ranges of the hour (X) and value (Y) axes.
struct ChartRanges {
  double Xmin = 0, Xmax = 24, Ymin = 0, Ymax = plot::kValueCeiling;
};

// The picked box, twips relative to the chart; -1 in all four means no box.
struct ZoomBox {
  std::int16_t X1 = -1, X2 = -1, Y1 = -1, Y2 = -1;
  // A zoom acts only when all four are 0 or more.
  bool usable() const { return X1 >= 0 && X2 >= 0 && Y1 >= 0 && Y2 >= 0; }
  void clear() { X1 = X2 = Y1 = Y2 = -1; }
  bool operator==(const ZoomBox&) const = default;
};

// Half side of the picked square, twips.
inline constexpr double kPickHalfSide = 1000;

// A click (X, Y twips from the chart's corner) counts when
// Top < Y < Top + 0.9 Height and Left < X < Left + 0.9 Width.
bool InsideChart(const ChartGeometry& g, double X, double Y);

// The square drawn around a pick, in pixels from the chart's corner: each
// corner 1000 twips from the click, divided by the twips per pixel and rounded.
struct PickSquare {
  int left = 0, top = 0, right = 0, bottom = 0;
};
PickSquare PickSquareAt(const ChartGeometry& g, double X, double Y);

// The box of a pick: X, X + 1000, Y - 1000, Y, rounded (halves to even); a
// value outside 16 bits gives no box.
std::optional<ZoomBox> PickBoxAt(double X, double Y);

// What a zoom button did: applied (ranges changed), nothing (no usable box),
// or failed (the arithmetic cannot be done: a chart whose height equals its
// top or whose width equals its left) with the failure's number and text.
struct ZoomResult {
  enum class Status { Applied, NoBox, Failed } status = Status::NoBox;
  ChartRanges ranges;
  int errorNumber = 0;
  std::string errorText;
};

// The history chart's axes: "Heures" 0..24 labelled every hour, and
// "Temperatures" 0..200 every 20 degrees.
void SetupHistoryChartAxes(plot::PlotModel& chart);

// The ranges a zoom sets: `after`, except that an axis of `chart` (X and
// Left) whose new range the tick rule refuses (PlotModel::readable: fewer
// than two labels, or two that read the same) keeps its range from `before`.
// A range may come in either order. Every zoom button of the charts ends
// through it.
ChartRanges KeepReadable(const plot::PlotModel& chart, const ChartRanges& before, const ChartRanges& after);

// What every zoom button does first: the data units per pixel from the ranges
// in force, or why the zoom cannot go on (no usable box: NoBox; a chart whose
// height equals its top or whose width equals its left: Failed). `out` then
// holds the result to give back, the ranges unchanged.
struct ZoomStart {
  double xPer = 0, yPer = 0;
};
std::optional<ZoomStart> StartZoom(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box,
                                   ZoomResult& out);

// Zoom in: from the ranges before the zoom and the box; an axis already as
// narrow as its labels allow stays.
ZoomResult ZoomIn(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, const plot::PlotModel& chart);
// Zoom out: every bound from its own value (x1.5 maxima, x0.5 minima, clamped).
ZoomResult ZoomOut(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, const plot::PlotModel& chart);
// No zoom: values 0..200, hours unchanged.
ChartRanges NoZoom(const ChartRanges& r);

}  // namespace tarn

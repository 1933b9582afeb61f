#pragma once
// The monthly chart's zoom: the pick of a box by a click, and the three zoom
// buttons, as pure functions of the chart's place and size in its window
// (twips), the twips per pixel, the axis ranges, the month length D and the Y
// maximum of the curves on display (FitYMaximum). The window only feeds them
// and applies the result. Qt-free; the box and geometry types are the history
// chart's.

#include <optional>

#include "curves/ChartZoom.h"
#include "monthly/MonthChart.h"  // kDayLabelSteps

namespace tarn::monthchart {

// What a click on the chart does.
struct ZoomPick {
  enum class Action {
    Nothing,  // outside the plot zone: box, chart and screen stay
    Cleared,  // another button inside: no box, the chart redrawn
    Picked,   // the left button inside: a new box and its square
  } action = Action::Nothing;
  PickSquare square;  // Picked: the square to draw, pixels from the chart's corner
  ZoomBox box;        // the box after the click
  bool overflow = false;  // Picked, but a box field lies beyond 16 bits: no box
};

inline constexpr int kLeftButton = 1;

// The monthly chart's axes: "Jour" labelled a day apart while the labels fit
// (else 2, 5 or 10 days: the window says how many fit), "Température", both
// with one decimal.
void SetupMonthChartAxes(plot::PlotModel& chart);

// A click of `button` (1 = left) at (X, Y) twips from the chart's corner.
ZoomPick SelectZoomArea(const ChartGeometry& g, int button, double X, double Y, const ZoomBox& box);

// Zoom in: both ranges from the box's edges (Y max x1.5 up to 200, Y min x0.5
// down to 0, X max x1.5 up to D + 1, X min x0.5 down to 0), then Y max :=
// fitYMax. NoBox (nothing changes) without a usable box, or when the chart's
// width equals its left or its height its top.
// An axis of `chart` that the tick rule refuses its new range keeps its own
// (KeepReadable).
ZoomResult ZoomIn(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, int days,
                  double fitYMax, const plot::PlotModel& chart);

// Zoom out: X max widened (2.5 b, then b, 2 b, 3 b, ... until past the old
// X max + 1, or D + 1; b the box's right edge; b <= 0 gives D + 1 at once),
// X min narrowed (0.3 of the box's left edge, then shrinking by 1.3 until below
// the old X min - 1, or 0 at 0.1), Y max x1.5 up to 200 then fitYMax, Y min
// x0.5 down to 0. NoBox without a usable box or when the width equals the left.
ZoomResult ZoomOut(const ChartGeometry& g, const ChartRanges& r, const ZoomBox& box, int days,
                   double fitYMax, const plot::PlotModel& chart);

// No zoom: X 0..D + 1, Y 0..fitYMax.
ChartRanges NoZoom(int days, double fitYMax);

// The range the plot draws for an axis whose computed minimum and maximum may
// be in either order or equal: sorted, an empty one widened by 1 above.
struct DrawnRange {
  double min = 0, max = 1;
};
DrawnRange DrawnRangeOf(double min, double max);

}  // namespace tarn::monthchart

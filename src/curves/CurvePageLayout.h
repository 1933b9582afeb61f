#pragma once
// The printed curve page, in twips of the printer's drawing area: the logo in
// the top-left corner at its own size, the graph stretched to the full width
// and to the height less 1000 twips, from the logo box's height down, and the
// legend band right under it at its own size. Own sizes are pixels x 15 twips.

namespace tarn {

struct TwipRect {
  double left = 0, top = 0, width = 0, height = 0;
  double bottom() const { return top + height; }
};

inline constexpr int kLogoWidthPx = 50, kLogoHeightPx = 39;      // logo bitmap
inline constexpr int kLegendWidthPx = 231, kLegendHeightPx = 18;  // legend band bitmap
inline constexpr double kGraphTopTwips = 645;     // the logo box's height: where the graph starts
inline constexpr double kPageReserveTwips = 1000; // height kept free under the graph and band

struct CurvePage {
  TwipRect logo, graph, legend;
  bool fits = false;  // false when the drawing area is too small for a graph
};

// PrintPictureFitWidth's arithmetic: the picture at (0, y), W x (H - 1000).
TwipRect FitWidth(double areaWidth, double areaHeight, double y);

CurvePage CurvePageLayout(double areaWidthTwips, double areaHeightTwips);

}  // namespace tarn

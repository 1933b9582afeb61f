/*
 * Lays out the curve page in twips: the logo at the corner, the graph across the whole width from
 * kGraphTopTwips, the legend under the graph. `fits` is false when the graph gets no width or
 * height.
 */
#include "curves/CurvePageLayout.h"

#include "curves/ChartZoom.h"

namespace tarn {

TwipRect FitWidth(double areaWidth, double areaHeight, double y) {
  return {0, y, areaWidth, areaHeight - kPageReserveTwips};
}

CurvePage CurvePageLayout(double areaWidthTwips, double areaHeightTwips) {
  CurvePage page;
  page.logo = {0, 0, kLogoWidthPx * kChartTwipsPerPixel, kLogoHeightPx * kChartTwipsPerPixel};
  page.graph = FitWidth(areaWidthTwips, areaHeightTwips, kGraphTopTwips);
  page.legend = {0, page.graph.bottom(), kLegendWidthPx * kChartTwipsPerPixel,
                 kLegendHeightPx * kChartTwipsPerPixel};
  page.fits = page.graph.width > 0 && page.graph.height > 0;
  return page;
}

}  // namespace tarn

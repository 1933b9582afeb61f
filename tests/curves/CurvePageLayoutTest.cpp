/*
 * Checks CurvePageLayout on three page sizes: the logo sits at the top left corner, the graph
 * starts 645 twips down, spans the full width and is 1000 twips shorter than the page, and the
 * legend band sits just below the graph. A page too short or with no width does not fit.
 */
#include "curves/CurvePageLayout.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(CurvePageLayout, LogoGraphAndBandOnTheDrawingArea) {
  struct Case { double w, h; } cases[] = {{15840, 11520}, {16838, 11906}, {3000, 2000}};
  for (const Case& c : cases) {
    CurvePage p = CurvePageLayout(c.w, c.h);
    EXPECT_TRUE(p.fits);
    EXPECT_EQ(p.logo.left, 0);
    EXPECT_EQ(p.logo.top, 0);
    EXPECT_EQ(p.logo.width, 750);   // 50 px
    EXPECT_EQ(p.logo.height, 585);  // 39 px
    EXPECT_EQ(p.graph.top, 645);
    EXPECT_EQ(p.graph.width, c.w);
    EXPECT_EQ(p.graph.height, c.h - 1000);
    // The band starts where the graph ends; on a 15840 x 11520 page that is 645 + 10520 = 11165,
    // so it ends at 11165 + 270 = 11435, which is 11520 - 85.
    EXPECT_EQ(p.legend.top, 645 + c.h - 1000);
    EXPECT_EQ(p.legend.width, 3465);
    EXPECT_EQ(p.legend.height, 270);
    // Everything stays on the page: the band ends 85 twips above its bottom.
    EXPECT_EQ(p.legend.bottom(), c.h - 85);
  }
  EXPECT_FALSE(CurvePageLayout(5000, 900).fits);
  EXPECT_FALSE(CurvePageLayout(0, 9000).fits);
  TwipRect r = FitWidth(10000, 8000, 300);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.bottom(), 7300);
}

}  // namespace
}  // namespace tarn

#pragma once
// "  Historique": one day of a history file as up to seven curves (S1, SP,
// S3, S4, S5, flow D, consumption CONS) against the hour of the day, with a
// colour button per curve that hides and shows it, a zoom box picked with the
// left button and the three zoom buttons, and printing of the chart's page.
// The file is asked for on the first show and from "&Ouvrir ..."; a
// cancelled open box closes the window.

#include <array>

#include "curves/ChartZoom.h"
#include "curves/DayChartWindow.h"

class QCheckBox;
class QFrame;

namespace tarn {

class ColourButton;

// The seven curves of the history chart.
struct HistoryCurve {
  const char* button;     // object name of its toggle
  const char* caption;    // its label
  std::uint32_t back;     // design colour of the button, 0x00BBGGRR
  std::uint32_t mask;     // the curve colour
  int leftTwips;          // the button's left inside Frame1
};
extern const std::array<HistoryCurve, 7> kHistoryCurves;

class frmCourbes2 : public DayChartWindow {
  Q_OBJECT
 public:
  frmCourbes2(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
              QWidget* parent = nullptr);

  // Asks for a day file and loads it onto the chart; true when the load ran to
  // its end. After a failed load the chart shows no curve and no title, and
  // "&Imprimer ..." is off until a day is loaded.
  bool LoadLogChart() { return loadDay(); }
  // The toggle of curve k (0..6).
  void toggleCurve(int k);
  void cmdzoomin_Click();
  void cmdzoomout_Click();
  void cmdnozoom_Click();
  // The chart's mouse press: X, Y in twips from the chart's corner.
  void SelectZoomArea(Qt::MouseButton button, double X, double Y);

  const ZoomBox& zoomBox() const { return box_; }
  plot::PlotWidget& chart() { return *chart_; }
  ChartGeometry chartGeometry() const;

 protected:
  plot::PlotWidget& dayChart() override { return *chart_; }
  QWidget& strip() override;
  void applyDay(const DayFile& day) override;
  void reportLoadFailure(const DayFileError& error) override;
  std::uint32_t curveColour(std::size_t k) const override;
  std::vector<LegendEntry> printLegend() const override;

 private:
  void showFailure(int number, const std::string& text);
  ChartRanges ranges() const;
  void setRanges(const ChartRanges& r);
  void applyZoom(const ZoomResult& r);

  plot::PlotWidget* chart_;
  QFrame* frame1_;
  std::array<ColourButton*, 7> buttons_{};
  QCheckBox* check1_;
  bool loadedOnce_ = false;
  ZoomBox box_;
};

}  // namespace tarn

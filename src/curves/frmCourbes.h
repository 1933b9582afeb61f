#pragma once
// "  Historique" (day graph): one day of a history file on the live curves'
// graph and toolbar, printed on the current printer as a landscape page with
// the logo, the graph stretched to the page width and the legend band.
// Nothing in the main menu opens it; it is built and tested all the same.

#include "curves/DayChartWindow.h"

namespace tarn {

class GraphToolbar;

class frmCourbes : public DayChartWindow {
  Q_OBJECT
 public:
  frmCourbes(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
             QWidget* parent = nullptr);

  // Asks for a day file and plots it; true when the load ran to its end.
  // After a failed load the graph shows no curve and no caption, and
  // "&Imprimer ..." is off until a day is loaded.
  bool LoadLogGraph() { return loadDay(); }

  plot::PlotWidget& graph() { return *graph_; }
  GraphToolbar& toolbar() { return *toolbar_; }

 protected:
  plot::PlotWidget& dayChart() override { return *graph_; }
  QWidget& strip() override;
  void applyDay(const DayFile& day) override;
  void reportLoadFailure(const DayFileError& error) override;
  std::uint32_t curveColour(std::size_t k) const override;
  std::vector<LegendEntry> printLegend() const override;

 private:
  plot::PlotWidget* graph_;
  GraphToolbar* toolbar_;
};

}  // namespace tarn

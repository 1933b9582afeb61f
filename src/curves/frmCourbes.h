#pragma once
// "  Historique" (day graph): one day of a history file on the live curves'
// graph and toolbar, printed on the current printer as a landscape page with
// the logo, the graph stretched to the page width and the legend band.
// Nothing in the main menu opens it; it is built and tested all the same.

#include <QDialog>
#include <filesystem>
#include <functional>

#include "curves/DayFile.h"

namespace tarn {

struct Shared;
class Messages;
class FileDialogs;
class PrinterService;
class GraphToolbar;
namespace plot {
class PlotWidget;
}

class frmCourbes : public QDialog {
  Q_OBJECT
 public:
  frmCourbes(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
             QWidget* parent = nullptr);

  // Asks for a day file and plots it; true when the load ran to its end. A
  // failed load leaves the graph and its caption as they were.
  bool LoadLogGraph();
  void mnuApri_Click() { LoadLogGraph(); }
  void mnuStampa_Click();
  void mnuUscita_Click() { close(); }

  void setPrinterChoice(std::function<bool()> choose) { choosePrinter_ = std::move(choose); }

  bool historyLoaded() const { return historyLoaded_; }
  plot::PlotWidget& graph() { return *graph_; }
  GraphToolbar& toolbar() { return *toolbar_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyDay(const DayFile& day);

  Shared& shared_;
  Messages& messages_;
  FileDialogs& dialogs_;
  PrinterService& printers_;
  std::function<bool()> choosePrinter_;
  QWidget* client_;
  plot::PlotWidget* graph_;
  GraphToolbar* toolbar_;
  bool historyLoaded_ = false;
  bool shownOnce_ = false;
  std::size_t present_ = 0;
};

}  // namespace tarn

#pragma once
// What the two history windows ("  Historique": the history chart and the day
// graph) have in common: the menus "&Fichier" and "&Configuration ...", the
// day file asked for on the first show and from "&Ouvrir ..." (a cancelled
// open box closes the window), the file read whole before anything reaches
// the chart, the day's curves put on the chart, and "&Imprimer ..." with the
// printer choice and the printed page. Each window adds its own chart set-up,
// strip of controls under the chart and failure box.

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "curves/CurveWindows.h"
#include "curves/DayFile.h"

class QAction;
class QMenuBar;

namespace tarn {

struct Shared;
class Messages;
class FileDialogs;
class PrinterService;
namespace plot {
class PlotWidget;
}

class DayChartWindow : public QDialog {
  Q_OBJECT
 public:
  void mnuApri_Click() { loadDay(); }
  void mnuStampa_Click();
  void mnuUscita_Click() { close(); }

  // How the printer is chosen; by default frmPrinter, modally. Tests replace it.
  void setPrinterChoice(std::function<bool()> choose) { choosePrinter_ = std::move(choose); }

  bool historyLoaded() const { return historyLoaded_; }
  const std::filesystem::path& historyFileName() const { return fileName_; }
  // Curves the last load put on the chart (6 or 7; 0 before).
  std::size_t curvesPresent() const { return present_; }

 protected:
  DayChartWindow(const char* objectName, Shared& shared, Messages& messages, FileDialogs& dialogs,
                 PrinterService& printers, QWidget* parent);

  // Asks for a day file and loads it onto the chart; true when the load ran to
  // its end. A failed load leaves nothing of an earlier day on the chart (no
  // curve, no title) and "&Imprimer ..." off: only a loaded day is printed.
  bool loadDay();
  // Puts the day's curves on the chart (title, points at x(i) for row i, curve
  // colours); curves the file lacks are emptied.
  void plotDay(const DayFile& day, double (*x)(std::size_t row));

  // The window's own parts.
  virtual plot::PlotWidget& dayChart() = 0;
  virtual QWidget& strip() = 0;  // the controls under the chart
  virtual void applyDay(const DayFile& day) = 0;
  virtual void reportLoadFailure(const DayFileError& error) = 0;
  virtual std::uint32_t curveColour(std::size_t k) const = 0;
  virtual std::vector<LegendEntry> printLegend() const = 0;

  // The area under the menus that holds the chart and the strip.
  QWidget& client() { return *client_; }
  QMenuBar& menus() { return *menus_; }

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  Shared& shared_;
  Messages& messages_;
  FileDialogs& dialogs_;
  PrinterService& printers_;

 private:
  // Empties the chart of every curve and its title, and turns printing off.
  void clearDay();

  std::function<bool()> choosePrinter_;
  QMenuBar* menus_;
  QAction* print_;
  QWidget* client_;
  bool historyLoaded_ = false;
  bool shownOnce_ = false;
  std::size_t present_ = 0;
  std::filesystem::path fileName_;
};

}  // namespace tarn

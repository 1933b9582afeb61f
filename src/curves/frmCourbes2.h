#pragma once
// "  Historique": one day of a history file as up to seven curves (S1, SP,
// S3, S4, S5, flow D, consumption CONS) against the hour of the day, with a
// colour button per curve that hides and shows it, a zoom box picked with the
// left button and the three zoom buttons, and printing of the chart's page.
// The file is asked for on the first show and from "&Ouvrir ..."; a
// cancelled open box closes the window.

#include <QDialog>
#include <array>
#include <filesystem>
#include <functional>

#include "curves/ChartZoom.h"
#include "curves/DayFile.h"

class QCheckBox;
class QFrame;
class QLabel;
class QMenuBar;
class QPushButton;

namespace tarn {

struct Shared;
class Messages;
class FileDialogs;
class PrinterService;
class ColourButton;
namespace plot {
class PlotWidget;
}

// The seven curves of the history chart.
struct HistoryCurve {
  const char* button;     // object name of its toggle
  const char* caption;    // its label
  std::uint32_t back;     // design colour of the button, 0x00BBGGRR
  std::uint32_t mask;     // the curve colour
  int leftTwips;          // the button's left inside Frame1
};
extern const std::array<HistoryCurve, 7> kHistoryCurves;

class frmCourbes2 : public QDialog {
  Q_OBJECT
 public:
  frmCourbes2(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
              QWidget* parent = nullptr);

  // Asks for a day file and loads it onto the chart; true when the load ran to
  // its end. A failed load leaves the chart and its title as they were.
  bool LoadLogChart();
  // The toggle of curve k (0..6).
  void toggleCurve(int k);
  void cmdzoomin_Click();
  void cmdzoomout_Click();
  void cmdnozoom_Click();
  void mnuApri_Click() { LoadLogChart(); }
  void mnuStampa_Click();
  void mnuUscita_Click() { close(); }
  // The chart's mouse press: X, Y in twips from the chart's corner.
  void SelectZoomArea(Qt::MouseButton button, double X, double Y);

  // How the printer is chosen; by default frmPrinter, modally. Tests replace it.
  void setPrinterChoice(std::function<bool()> choose) { choosePrinter_ = std::move(choose); }

  bool historyLoaded() const { return historyLoaded_; }
  const ZoomBox& zoomBox() const { return box_; }
  const std::filesystem::path& historyFileName() const { return fileName_; }
  plot::PlotWidget& chart() { return *chart_; }
  ChartGeometry chartGeometry() const;
  // Curves the last load put on the chart (6 or 7; 0 before).
  std::size_t curvesPresent() const { return present_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyDay(const DayFile& day);
  void showFailure(int number, const std::string& text);
  ChartRanges ranges() const;
  void setRanges(const ChartRanges& r);
  void applyZoom(const ZoomResult& r);

  Shared& shared_;
  Messages& messages_;
  FileDialogs& dialogs_;
  PrinterService& printers_;
  std::function<bool()> choosePrinter_;
  QWidget* client_;
  plot::PlotWidget* chart_;
  QFrame* frame1_;
  std::array<ColourButton*, 7> buttons_{};
  QCheckBox* check1_;
  bool historyLoaded_ = false;
  bool shownOnce_ = false;
  bool loadedOnce_ = false;
  std::size_t present_ = 0;
  std::filesystem::path fileName_;
  ZoomBox box_;
};

}  // namespace tarn

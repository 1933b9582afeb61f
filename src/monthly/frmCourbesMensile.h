#pragma once
// frmCourbesMensile, "Historique mensuel": one month of hourly probe
// temperatures as an XY chart, with a strip of probe toggles, the three zoom
// buttons and the PDF button. Shown modally, without an owner, maximised. The
// month's data, the Y rules, the zoom arithmetic and the PDF page are in the
// Qt-free MonthChart*.h; this window feeds them and shows their results.

#include <QDialog>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "curves/ChartZoom.h"
#include "monthly/MonthChart.h"
#include "pdf/IntelJPEGLibrary.h"

class QAction;
class QImage;
class QCheckBox;
class QLabel;
class QPushButton;

namespace tarn {

struct Shared;
class SettingsStore;
class Messages;
class FileDialogs;
class DocumentOpener;

namespace plot {
class PlotWidget;
}

class frmCourbesMensile : public QDialog {
  Q_OBJECT
 public:
  frmCourbesMensile(Shared& shared, SettingsStore& settings, Messages& messages,
                    FileDialogs& dialogs, DocumentOpener& opener, QWidget* parent = nullptr);
  ~frmCourbesMensile() override;

  // The colours of the probe buttons (0x00BBGGRR): the curve colour, and the
  // button colour at start.
  static constexpr std::array<std::uint32_t, kProbeCount> kMaskColours = {
      0xFFFF80, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF00FF};
  static constexpr std::array<std::uint32_t, kProbeCount> kStartColours = {
      0xFFFF00, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF00FF};

  // The handlers, public for the tests that drive them like the user does.
  void LoadMonthChart();
  void mnuApri_Click() { LoadMonthChart(); }
  void ProbeToggle(int p);  // cmdS1_Click .. cmdS5_Click
  void Check1_Click();
  void SelectZoomArea(int button, double X, double Y);  // twips from the chart's corner
  void cmdzoomin_Click();
  void cmdzoomout_Click();
  void cmdnozoom_Click();
  void CmdPDF_Click();

  // What tests read back.
  bool monthLoaded() const { return monthLoaded_; }
  bool activated() const { return activated_; }
  const ZoomBox& zoomBox() const { return box_; }
  const ChartRanges& ranges() const { return ranges_; }  // as computed (may be unsorted)
  double overallMax() const { return overallMax_; }
  const std::array<double, kProbeCount>& probeMax() const { return probeMax_; }
  bool curveShown(int p) const { return shown_.at(static_cast<std::size_t>(p)); }
  const std::filesystem::path& currentFile() const { return currentFile_; }
  const MonthChart& chart() const { return chart_; }
  plot::PlotWidget* plot() const { return plot_; }
  // The chart's place in the window (twips, 15 per pixel) as the zoom takes it.
  ChartGeometry chartGeometry() const;

  // The JPEG encoder of the chart PDF (tests make it fail).
  void setJpegEncoderForTests(mIntelJPEGLibrary::EncoderFactory factory) {
    encoderFactory_ = std::move(factory);
  }
  // The home folder proposed when FolderGraph is empty (tests).
  void setHomeFolderForTests(std::filesystem::path home) { home_ = std::move(home); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Form_Load();
  void Form_Activate();
  void buildWindow();
  void applyMonth();
  void clearMonth();
  void applyRanges();
  void applyFit();
  void fitDayLabels();  // how many day labels fit: one a day while they do
  void setButtonColour(int p, std::uint32_t colour);
  void showLoadMessages(const MonthChart& chart);
  void errorBox(int number, const QString& text);
  bool writePdf(const QImage& window);  // the window's rendering

  Shared& shared_;
  SettingsStore& settings_;
  Messages& messages_;
  FileDialogs& dialogs_;
  DocumentOpener& opener_;
  mIntelJPEGLibrary::EncoderFactory encoderFactory_;
  std::filesystem::path home_;

  plot::PlotWidget* plot_ = nullptr;
  QWidget* frame1_ = nullptr;
  std::array<QPushButton*, kProbeCount> buttons_{};
  std::array<QLabel*, kProbeCount> labels_{};
  QPushButton* cmdzoomin_ = nullptr;
  QPushButton* cmdzoomout_ = nullptr;
  QPushButton* cmdnozoom_ = nullptr;
  QPushButton* cmdPDF_ = nullptr;
  QCheckBox* check1_ = nullptr;

  // The window's fields.
  bool activated_ = false;
  bool monthLoaded_ = false;
  bool hasMonth_ = false;  // a month's curves are on the chart
  std::filesystem::path currentFile_;
  ZoomBox box_;
  std::string hotelName_;
  std::string chartYear_;
  int chartMonth_ = 0;
  std::string chartLogFolder_;
  double overallMax_ = 0;
  std::array<double, kProbeCount> probeMax_{};
  std::array<bool, kProbeCount> shown_{true, true, true, true, true};
  ChartRanges ranges_{0, 1, 0, plot::kValueCeiling};
  MonthChart chart_;
};

}  // namespace tarn

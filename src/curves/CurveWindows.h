#pragma once
// What the history windows share: the open box of a day file, the colour
// buttons and lamps of the curves, the legend band and the logo of the printed
// page, the page itself, and the texts of the failure boxes.

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <QLabel>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/HistoryFile.h"  // kIncompleteFileText
#include "platform/PrinterService.h"  // PrintResult, PrintFailedText
#include "platform/TwipsRect.h"  // TwipsRect: the windows' design rectangles

namespace tarn {

class FileDialogs;
namespace plot {
class PlotWidget;
}

// On a resize: the chart keeps its left and top margins and fills the client
// area's width, the strip of buttons stays right under it. A client too small
// for both leaves them as they are.
void FitChartAboveStrip(const QWidget& client, QWidget& chart, QWidget& strip);

// Keeps a label's top-left corner and makes it large enough for `text` (its
// own text when empty) in its font; a label already large enough stays as it is.
void FitLabel(QLabel& label, const QString& text = {});

// The open box of a history file ("Log Files (*.log)", *.LOG too). Nothing
// when the user cancels.
std::optional<std::filesystem::path> ChooseLogFile(FileDialogs& dialogs);

// "Error Number" + the number with its leading blank ("Error Number 53").
QString ErrorNumberTitle(int number);

// Chart captions: this text directly followed by the day file's header.
inline const char* const kChartTitlePrefix = "VELMOR -  Tarn Control n\xC2\xB0";

// A flat push button painted in its back colour (0x00BBGGRR); the curve
// colour is kept beside it as its mask colour. Checkable ones are the lamps:
// lit in the on-colour, dark when unchecked.
class ColourButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ColourButton(QWidget* parent = nullptr);
  void setBackColour(std::uint32_t bgr);
  std::uint32_t backColour() const { return back_; }
  void setMaskColour(std::uint32_t bgr) { mask_ = bgr; }
  std::uint32_t maskColour() const { return mask_; }
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint32_t back_ = 0;
  std::uint32_t mask_ = 0;
};

struct LegendEntry {
  QString name;
  std::uint32_t colour;  // 0x00BBGGRR
};
// The legend band of the printed page (231 x 18 pixels): a square in each
// curve colour followed by its name.
QImage LegendBand(const std::vector<LegendEntry>& entries);

// The logo of the printed page (50 x 39 pixels), Logo.png beside the program.
QImage CurveLogo();

// Prints the page of a chart on the current printer, landscape: the logo top
// left, the chart stretched to the page width with a white plot area, the
// legend band under it. The plot area is black again afterwards on every path.
// Not ok, with the reason, when the job could not start (a printer gone since
// it was chosen) or the print system refused it.
PrintResult PrintCurvePage(PrinterService& printers, plot::PlotWidget& chart, const QImage& logo,
                    const QImage& legend);

}  // namespace tarn

/*
 * Builds the day-graph window on the DayChartWindow base: a plot with the curves' toolbar below
 * it, sized from design twips. It supplies the hooks the base calls when a day file loads, fails
 * or is printed. applyDay() hands the file to plotDay(), then decides from the curve count whether
 * consumption is shown, and rescales all three axes.
 */
#include "curves/frmCourbes.h"

#include <QMenuBar>

#include "common/Numbers.h"
#include "curves/CurveWindows.h"
#include "curves/GraphToolbar.h"
#include "curves/plot/PlotWidget.h"
#include "platform/Messages.h"
#include "platform/Twips.h"

namespace tarn {
namespace {

// Toolbar captions with CONS as the last name; printLegend() reuses them.
constexpr std::array<const char*, kGraphCurves> kHistoryButtonCaptions = GraphCurveNames("CONS");

}  // namespace

frmCourbes::frmCourbes(Shared& shared, Messages& messages, FileDialogs& dialogs, PrinterService& printers,
                       QWidget* parent)
    : DayChartWindow("frmCourbes", shared, messages, dialogs, printers, parent) {
  QWidget* area = &client();
  area->setMinimumSize(TwipsToPixels(10785), TwipsToPixels(6855));
  graph_ = new plot::PlotWidget(area);
  graph_->setObjectName(QStringLiteral("CWGraph1"));
  graph_->setGeometry(TwipsRect(0, 30, 10785, 6045));
  SetupGraph(graph_->model(), "Temperature \xC2\xB0" "C", kFlowCaption);
  toolbar_ = new GraphToolbar(*graph_, GraphToolbar::PadRelease::NoInteraction, kHistoryButtonCaptions, 152, area);
  toolbar_->setGeometry(TwipsRect(0, 6090, 7515, 765));
  // The menu bar's height is added so the client area keeps its design size.
  resize(TwipsToPixels(10785), TwipsToPixels(6855) + menus().sizeHint().height());
}

QWidget& frmCourbes::strip() { return *toolbar_; }

void frmCourbes::reportLoadFailure(const DayFileError& error) {
  messages_.information(QString::fromStdString(ErrorNumberText(error.number, error.text)));
}

std::uint32_t frmCourbes::curveColour(std::size_t k) const {
  return toolbar_->lamp(static_cast<int>(k))->maskColour();
}

void frmCourbes::applyDay(const DayFile& day) {
  plotDay(day, &DayFile::Day);
  plot::PlotModel& m = graph_->model();
  graph_->setMouseMode(plot::MouseMode::Pan);
  // Seven curves mean the file carried consumption. Fewer curves hide its lamp and switch the
  // right axis caption to flow only.
  const bool consumption = curvesPresent() >= 7;
  toolbar_->setConsumptionShown(consumption);
  m.axis(plot::AxisId::Right).caption = consumption ? kFlowCaption : kFlowOnlyCaption;
  m.rescale(plot::AxisId::X);
  m.rescale(plot::AxisId::Left);
  m.rescale(plot::AxisId::Right);
  graph_->refresh();
}

std::vector<LegendEntry> frmCourbes::printLegend() const {
  std::vector<LegendEntry> legend;
  // The legend always lists seven entries with fixed colours, whatever the loaded file held.
  for (std::size_t k = 0; k < 7; ++k)
    legend.push_back({QString::fromLatin1(kHistoryButtonCaptions[k]), kGraphCurveColours[k]});
  return legend;
}

}  // namespace tarn

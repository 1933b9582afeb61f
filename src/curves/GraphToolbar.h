#pragma once
// The toolbar under the graph of the live curves and of the day graph: the
// mode pad (pan, magnifier, horizontal zoom, vertical zoom, two without a
// mode), the grid button, the two one-time rescales and a lamp per curve that
// shows or hides it. Every button acts on `clicked`, never on a programmatic
// change of its state.

#include <QFrame>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/HistoryFile.h"

class QLabel;
class QPushButton;

namespace tarn {

class ColourButton;
namespace plot {
class PlotWidget;
class PlotModel;
}

// The curves of a graph, in the order of a sample's fields: the probes, then
// the flow and the consumption.
inline constexpr std::size_t kGraphCurves = kProbeCount + 2;
inline constexpr std::size_t kFlowCurve = kProbeCount;
inline constexpr std::size_t kConsumptionCurve = kProbeCount + 1;

// The curves' names: the probes' labels, "D" for the flow, then `consumption`.
constexpr std::array<const char*, kGraphCurves> GraphCurveNames(const char* consumption) {
  std::array<const char*, kGraphCurves> names{};
  for (std::size_t i = 0; i < kProbeCount; ++i) names[i] = kProbeLabels[i];
  names[kFlowCurve] = "D";
  names[kConsumptionCurve] = consumption;
  return names;
}
// The names of the curves in the plot and under the live curves' lamps.
inline constexpr std::array<const char*, kGraphCurves> kGraphCurveNames = GraphCurveNames("C");

// Lamp on-colours of the seven curves, 0x00BBGGRR.
inline constexpr std::array<std::uint32_t, kGraphCurves> kGraphCurveColours = {
    0x00FFFF00, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF00FF, 0x000080FF, 0x00FF8080};

// Captions of the right axis: flow with consumption, and flow alone.
inline constexpr const char* kFlowCaption = " D\xC3\xA9" "bit (m3/h) - Consommation [m3]";
inline constexpr const char* kFlowOnlyCaption = "D\xC3\xA9" "bit (m3/h)";

// The seven curves on a graph: temperatures on the left axis, flow and
// consumption on the right one, time of day ("h:nn") along x.
void SetupGraph(plot::PlotModel& model, const char* temperatureCaption, const char* flowCaption);

class GraphToolbar : public QFrame {
  Q_OBJECT
 public:
  // What releasing a pad button does: keep that button's mode (live curves)
  // or end every mouse interaction (day graph).
  enum class PadRelease { KeepMode, NoInteraction };

  GraphToolbar(plot::PlotWidget& graph, PadRelease release, const std::array<const char*, kGraphCurves>& captions,
               int lampsLeft, QWidget* parent = nullptr);

  void SelectTrackMode(int n, bool pressed);
  void ToggleGrid(bool on);
  void AutoScaleYAxes();
  void AutoScaleXAxis();
  void TogglePlot(int i, bool lit);
  // Shows or hides the consumption's lamp and caption (generation 1 has none).
  void setConsumptionShown(bool shown);

  // Lays the seven lamp columns side by side from the lamps' left: column i is
  // wide enough for its lamp and caption, and for `contentWidths[i]` pixels of
  // what the window shows under them (its value label; 0 for nothing).
  void layColumns(const std::array<int, kGraphCurves>& contentWidths);
  // Where column i lies in the toolbar: its left and width.
  int columnLeft(int i) const { return columnLeft_.at(static_cast<std::size_t>(i)); }
  int columnWidth(int i) const { return columnWidth_.at(static_cast<std::size_t>(i)); }

  ColourButton* lamp(int i) const { return lamps_.at(static_cast<std::size_t>(i)); }
  QLabel* caption(int i) const { return captions_.at(static_cast<std::size_t>(i)); }
  QPushButton* pad(int n) const { return pad_.at(static_cast<std::size_t>(n)); }

 private:
  plot::PlotWidget& graph_;
  PadRelease release_;
  std::array<QPushButton*, 6> pad_{};
  std::array<ColourButton*, kGraphCurves> lamps_{};
  std::array<QLabel*, kGraphCurves> captions_{};
  std::array<int, kGraphCurves> columnLeft_{};
  std::array<int, kGraphCurves> columnWidth_{};
  int lampsLeft_;
  QPushButton* grid_;
};

}  // namespace tarn

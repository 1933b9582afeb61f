#pragma once
// " Courbes": today's curves of the probes, the flow and the consumption. On
// its first show it preloads the day from the controller's history (the
// synoptic's refresh paused meanwhile), then appends the synoptic's latest
// sample every 2 s; the hold button freezes the graph and keeps new samples
// aside. The rules live in LiveCurvesEngine; this window shows them.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

#include "curves/GraphToolbar.h"  // kGraphCurves
#include "curves/LiveCurvesEngine.h"

class QLabel;
class QPushButton;
class QTimeEdit;
class QTimer;
class QFrame;

namespace tarn {

struct Shared;
class RequestEvents;
class RequestWaiter;
class GraphToolbar;
namespace plot {
class PlotWidget;
}

inline constexpr int kLiveTickMs = 2000;  // live tick

// The local clock of the computer.
ClockReading SystemClock();

class frmRunTimeCourbes : public QDialog {
  Q_OBJECT
 public:
  // `setSynopticRefresh` switches the synoptic window's 500 ms refresh
  // (off during the preload, on afterwards and when this window closes).
  frmRunTimeCourbes(Shared& shared, RequestEvents& events, std::function<void(bool)> setSynopticRefresh,
                    std::function<ClockReading()> clock = SystemClock, QWidget* parent = nullptr);
  ~frmRunTimeCourbes() override;

  void Timer1_Timer();
  void ToggleHold();
  void ApplyXLimit1();  // right edit: the time axis maximum
  void ApplyXLimit2();  // left edit: the time axis minimum
  void mnuUscita_Click();

  LiveCurvesEngine& engine() { return *engine_; }
  plot::PlotWidget& graph() { return *graph_; }
  GraphToolbar& toolbar() { return *toolbar_; }
  QTimer& timer() { return *timer_; }
  // True once the preload has ended (or the window closed during it).
  bool preloadOver() const { return preloadOver_; }
  // True once the window has said that the link was lost.
  bool linkLostShown() const { return linkLostShown_; }

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void runPreload();
  void appendPoint(double x, const LiveRow& row);
  void showValues();
  void showLinkLost();
  void finishWindow();

  Shared& shared_;
  std::function<ClockReading()> clock_;
  RequestWaiter* waiter_;
  std::unique_ptr<LiveCurvesEngine> engine_;
  QWidget* client_;
  plot::PlotWidget* graph_;
  GraphToolbar* toolbar_;
  QFrame* frame2_;
  QFrame* frame3_;
  QLabel* text1_;
  QPushButton* hold_;
  QTimeEdit* limitMax_;  // CWNumEdit1
  QTimeEdit* limitMin_;  // CWNumEdit2
  std::array<QLabel*, kGraphCurves> values_{};
  QTimer* timer_;
  bool shownOnce_ = false;
  bool preloadOver_ = false;
  bool closeAfterWait_ = false;
  bool linkLostShown_ = false;
};

}  // namespace tarn

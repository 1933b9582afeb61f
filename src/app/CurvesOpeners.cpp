/*
 * Registers the history chart's opener and builds the live curves' opener; each, when run, builds
 * its window on the stack and blocks in RunModal, so a window lives only for one opening.
 */
#include "app/CurvesOpeners.h"

#include "curves/frmCourbes2.h"
#include "curves/frmRunTimeCourbes.h"
#include "panel/frmPannello.h"
#include "platform/PrinterService.h"
#include "platform/RunModal.h"

namespace tarn {

void InstallCurvesOpeners(frmPannello& window, PrinterService& printers) {
  window.setWindowOpener(frmPannello::MenuWindow::HistoryChart, [&window, &printers] {
    frmCourbes2 chart(window.shared(), window.messages(), window.fileDialogs(), printers, &window);
    RunModal(chart);
  });
}

std::function<void()> MakeLiveCurvesOpener(frmPannello& window, std::function<void(bool)> setSynopticRefresh,
                                           QWidget* parent) {
  // A null parent falls back to the main window; the opener keeps a reference to `window`, so it
  // must not outlive it.
  QWidget* owner = parent != nullptr ? parent : &window;
  return [&window, owner, setSynopticRefresh = std::move(setSynopticRefresh)] {
    frmRunTimeCourbes live(window.shared(), window.requestEvents(), setSynopticRefresh, SystemClock, owner);
    RunModal(live);
  };
}

}  // namespace tarn

#include "app/MonthChartOpeners.h"

#include <memory>

#include "monthly/frmCourbesMensile.h"
#include "panel/frmPannello.h"
#include "platform/DocumentOpener.h"
#include "platform/RunModal.h"

namespace tarn {

void InstallMonthChartOpeners(frmPannello& window) {
  // As long as the panel: a viewer's answer may come after the chart has closed.
  auto opener = std::make_shared<QtDocumentOpener>();
  window.setWindowOpener(frmPannello::MenuWindow::Edition, [&window, opener] {
    frmCourbesMensile chart(window.shared(), window.settings(), window.messages(),
                            window.fileDialogs(), *opener);
    RunModal(chart);
  });
}

}  // namespace tarn

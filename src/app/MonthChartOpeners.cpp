#include "app/MonthChartOpeners.h"

#include "monthly/frmCourbesMensile.h"
#include "panel/frmPannello.h"
#include "platform/DocumentOpener.h"
#include "platform/RunModal.h"

namespace tarn {

void InstallMonthChartOpeners(frmPannello& window) {
  window.setWindowOpener(frmPannello::MenuWindow::Edition, [&window] {
    QtDocumentOpener opener;
    frmCourbesMensile chart(window.shared(), window.settings(), window.messages(),
                            window.fileDialogs(), opener);
    RunModal(chart);
  });
}

}  // namespace tarn

/*
 * Registers the openers of the event viewer, the data-flash view and the configuration display;
 * each builds its window on the stack over the main window and blocks in RunModal until it closes.
 */
#include "app/RecordsViewOpeners.h"

#include "panel/frmPannello.h"
#include "platform/ProgramFolder.h"
#include "platform/RunModal.h"
#include "records/frmEvenement.h"
#include "records/frmReadConfig.h"
#include "records/frmShowDataFlash.h"

namespace tarn {

void InstallRecordsViewOpeners(frmPannello& window, PrinterService& printers) {
  window.setWindowOpener(frmPannello::MenuWindow::EventViewer, [&window, &printers] {
    frmEvenement viewer(window.messages(), window.fileDialogs(), ProgramFolder(), printers, &window);
    RunModal(viewer);
  });
  window.setWindowOpener(frmPannello::MenuWindow::DataFlash, [&window] {
    frmShowDataFlash flash(window.shared(), window.requestEvents(), window.messages(), &window);
    RunModal(flash);
  });
  window.setWindowOpener(frmPannello::MenuWindow::Configuration, [&window] {
    frmReadConfig config(window.shared(), window.requestEvents(), window.messages(), ProgramFolder(), &window);
    // The load step runs before the window is shown, and none of the other two openers calls one.
    config.Form_Load();
    RunModal(config);
  });
}

}  // namespace tarn

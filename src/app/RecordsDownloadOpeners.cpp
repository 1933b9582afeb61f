/*
 * Registers the history and event download openers; each builds its windows on the stack and runs
 * them modally over the main window.
 */
#include "app/RecordsDownloadOpeners.h"

#include "panel/frmPannello.h"
#include "platform/RunModal.h"
#include "records/frmDownLEvenement.h"
#include "records/frmScaricaLog.h"
#include "records/frmTabLog.h"

namespace tarn {

void InstallRecordsDownloadOpeners(frmPannello& window) {
  window.setWindowOpener(frmPannello::MenuWindow::HistoryDownload, [&window] {
    {
      frmTabLog table(window.shared(), window.requestEvents(), window.messages(), &window);
      RunModal(table);
    }
    frmScaricaLog download(window.shared(), window.requestEvents(), window.settings(), window.messages(),
                           window.fileDialogs(), &window);
    RunModal(download);
  });
  window.setWindowOpener(frmPannello::MenuWindow::EventDownload, [&window] {
    frmDownLEvenement events(window.shared(), window.requestEvents(), window.messages(), &window);
    RunModal(events);
  });
}

}  // namespace tarn

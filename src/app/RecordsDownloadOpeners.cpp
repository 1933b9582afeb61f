#include "app/RecordsDownloadOpeners.h"

#include "panel/frmPannello.h"
#include "records/frmDownLEvenement.h"
#include "records/frmScaricaLog.h"
#include "records/frmTabLog.h"

namespace tarn {

void InstallRecordsDownloadOpeners(frmPannello& window) {
  window.setWindowOpener(frmPannello::MenuWindow::HistoryDownload, [&window] {
    {
      frmTabLog table(window.shared(), window.requestEvents(), window.messages(), &window);
      table.exec();
    }
    frmScaricaLog download(window.shared(), window.requestEvents(), window.settings(), window.messages(),
                           window.fileDialogs(), &window);
    download.exec();
  });
  window.setWindowOpener(frmPannello::MenuWindow::EventDownload, [&window] {
    frmDownLEvenement events(window.shared(), window.requestEvents(), window.messages(), &window);
    events.exec();
  });
}

}  // namespace tarn

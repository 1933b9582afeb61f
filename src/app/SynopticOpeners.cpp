#include "app/SynopticOpeners.h"

#include <QPointer>

#include "panel/frmPannello.h"
#include "synoptic/frmParam.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// The one synoptic window; it deletes itself when closed.
QPointer<frmTemperatureCas1> gSynoptic;

}  // namespace

frmTemperatureCas1* OpenSynopticWindow() { return gSynoptic.data(); }

void InstallSynopticOpeners(frmPannello& window, const std::filesystem::path& programFolder,
                            std::function<void(frmTemperatureCas1&)> configure) {
  // The main window has waited for the identification; this returns at once.
  window.setWindowOpener(frmPannello::MenuWindow::Supervision, [&window, programFolder, configure] {
    if (gSynoptic) {
      // Already open: to the front, caption and picture of its creation.
      gSynoptic->showNormal();
      gSynoptic->raise();
      gSynoptic->activateWindow();
      return;
    }
    // A child of the main window, so that it closes with it.
    auto* synoptic = new frmTemperatureCas1(window.shared(), window.requestEvents(), window.messages(), programFolder, &window);
    synoptic->setAttribute(Qt::WA_DeleteOnClose);
    gSynoptic = synoptic;
    if (configure) configure(*synoptic);
    synoptic->Form_Load();
    if (gSynoptic) synoptic->show();
  });
  window.setWindowOpener(frmPannello::MenuWindow::Parameters, [&window] {
    frmParam parameters(window.settings(), window.messages(), &window);
    parameters.exec();
  });
}

}  // namespace tarn

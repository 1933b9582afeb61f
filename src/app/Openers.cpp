#include "app/Openers.h"

#include <memory>
#include <utility>

#include "app/CurvesOpeners.h"
#include "app/MonthChartOpeners.h"
#include "app/MonthlyOpeners.h"
#include "app/RecordsDownloadOpeners.h"
#include "app/RecordsViewOpeners.h"
#include "app/SynopticOpeners.h"

#include "panel/frmNTarnControl.h"
#include "panel/frmPannello.h"
#include "platform/ControllerDatabase.h"
#include "platform/PrinterService.h"
#include "platform/ProgramFolder.h"
#include "platform/RunModal.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {

void InstallWindowOpeners(frmPannello& window, const OpenerOptions& options) {
  const std::filesystem::path database =
      options.databaseFile.empty() ? ControllerDatabaseFile() : options.databaseFile;
  auto connectAtStart = std::make_shared<bool>(options.connectAtStart);

  window.setWindowOpener(frmPannello::MenuWindow::Registry, [&window, database, connectAtStart] {
    auto probe = [&window](int n) { return window.portCatalog().probe(n); };
    frmNTarnControl registry(window.shared(), window.settings(), window.messages(), window.session(),
                             window.requestEvents(), probe, database, &window);
    if (std::exchange(*connectAtStart, false) && registry.connectAtStart()) return;
    RunModal(registry);
  });

  // The event printout goes to the program's current printer.
  InstallRecordsViewOpeners(window, ProgramPrinters());
  // The synoptic's "&Afficher ..." opens the live curves, which pause its refresh.
  // The pictures come from the program's data, the installation choice goes
  // into the registry's database.
  InstallSynopticOpeners(window, ProgramFolder(), database, [&window](frmTemperatureCas1& synoptic) {
    synoptic.setLiveCurvesOpener(MakeLiveCurvesOpener(
        window, [&synoptic](bool on) { synoptic.setRefreshTimerActive(on); }, &synoptic));
  });
  InstallRecordsDownloadOpeners(window);
  InstallCurvesOpeners(window, ProgramPrinters());
  InstallMonthlyOpeners(window);
  InstallMonthChartOpeners(window);
}

}  // namespace tarn

#include "app/Openers.h"

#include <memory>
#include <utility>

#include "panel/frmNTarnControl.h"
#include "panel/frmPannello.h"
#include "platform/ControllerDatabase.h"
#include "platform/ProgramFolder.h"

namespace tarn {

void InstallWindowOpeners(frmPannello& window, const OpenerOptions& options) {
  const std::filesystem::path database =
      options.databaseFile.empty() ? ProgramFolder() / kControllerDatabaseFile : options.databaseFile;
  auto connectAtStart = std::make_shared<bool>(options.connectAtStart);

  window.setWindowOpener(frmPannello::MenuWindow::Registry, [&window, database, connectAtStart] {
    auto probe = [&window](int n) { return window.portCatalog().probe(n); };
    frmNTarnControl registry(window.shared(), window.settings(), window.messages(), window.session(),
                             window.requestEvents(), probe, database, &window);
    if (std::exchange(*connectAtStart, false)) {
      registry.cmdConnetti_Click();
      if (registry.result() == QDialog::Accepted) return;
    }
    registry.exec();
  });
}

}  // namespace tarn

/*
 * Registers the month selection dialog as the creation window; the opener runs it modally and
 * hands its fexit back to the menu.
 */
#include "app/MonthlyOpeners.h"

#include <memory>

#include "monthly/frmSelectMese.h"
#include "panel/frmPannello.h"
#include "platform/DocumentOpener.h"
#include "platform/RunModal.h"

namespace tarn {

void InstallMonthlyOpeners(frmPannello& window) {
  // Captured by the opener, so the document opener outlives each dialog.
  auto opener = std::make_shared<QtDocumentOpener>();
  window.setCreationWindow([&window, opener] {
    frmSelectMese dialog(window.shared(), window.settings(), window.messages(), window.fileDialogs(), *opener,
                         &window);
    RunModal(dialog);
    return dialog.fexit();
  });
}

}  // namespace tarn

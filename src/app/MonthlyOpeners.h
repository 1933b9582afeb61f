#pragma once
// The monthly statistics windows in the main window's menu.

namespace tarn {

class frmPannello;

// "CREATION": the month selection dialog; the menu reads its fexit.
void InstallMonthlyOpeners(frmPannello& window);

}  // namespace tarn

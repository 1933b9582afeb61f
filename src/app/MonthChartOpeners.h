#pragma once
// The monthly chart's entry in the main window's menu: "EDITION".

namespace tarn {

class frmPannello;

// Installs the opener of "EDITION": frmCourbesMensile, modal, without an owner.
void InstallMonthChartOpeners(frmPannello& window);

}  // namespace tarn

#pragma once
// The curve windows in the main window's menus: "Editer historique" opens the
// history chart modally. The live curves are opened from the synoptic's
// "&Afficher ..." through MakeLiveCurvesOpener.

#include <functional>

#include "platform/PrinterService.h"  // ProgramPrinters()

class QWidget;

namespace tarn {

class frmPannello;

void InstallCurvesOpeners(frmPannello& window, PrinterService& printers);

// The opener of the live curves: shows frmRunTimeCourbes modally over
// `parent` (the main window when null); `setSynopticRefresh` switches the synoptic's 500 ms refresh
// (frmSinottico::setRefreshTimerActive).
std::function<void()> MakeLiveCurvesOpener(frmPannello& window, std::function<void(bool)> setSynopticRefresh,
                                           QWidget* parent = nullptr);

}  // namespace tarn

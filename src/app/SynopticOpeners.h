#pragma once
// The main window's entries of the synoptic folder: "&Supervision" opens the
// installation synoptic modeless (once; later only raised), "PARAMETRES" the
// alarm thresholds, modally.

#include <filesystem>
#include <functional>

namespace tarn {

class frmPannello;
class frmTemperatureCas1;

// `configure` is called for each synoptic window when it is created, before its
// load steps (the live curves install their opener there).
void InstallSynopticOpeners(frmPannello& window, const std::filesystem::path& programFolder,
                            std::function<void(frmTemperatureCas1&)> configure = {});

// The open synoptic window, or nullptr.
frmTemperatureCas1* OpenSynopticWindow();

}  // namespace tarn

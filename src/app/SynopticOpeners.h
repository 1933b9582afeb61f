#pragma once
// The main window's entries of the synoptic folder: "&Supervision" opens the
// installation synoptic modeless (once; later only raised), "PARAMETRES" the
// alarm thresholds, modally.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <filesystem>
#include <functional>

namespace tarn {

class frmPannello;
class frmTemperatureCas1;

// The pictures come from `programFolder`, the installation choice from and
// into `databaseFile` (the program's: ControllerDatabaseFile()). `configure`
// is called for each synoptic window when it is created, before its load
// steps (the live curves install their opener there).
void InstallSynopticOpeners(frmPannello& window, const std::filesystem::path& programFolder,
                            const std::filesystem::path& databaseFile,
                            std::function<void(frmTemperatureCas1&)> configure = {});

// The open synoptic window, or nullptr: set when a window is created, cleared
// when it closes, when it is destroyed, or when its native window is.
frmTemperatureCas1* OpenSynopticWindow();

// Where the synoptic's frame of `size` opens: beside the main window's frame,
// on its right where `screen` has room, else on its left, else on the side
// with more room; its top level with the main window's; always inside the
// screen as far as the size allows.
QPoint BesideMainWindow(const QRect& mainFrame, const QSize& size, const QRect& screen);

}  // namespace tarn

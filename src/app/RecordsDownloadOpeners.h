#pragma once
// The main window's menu entries of the history and event downloads.

namespace tarn {

class frmPannello;

// "Télécharger &historique ...": frmTabLog reads the day table, then
// frmScaricaLog downloads the chosen days. "Télécharger &Evènements ...":
// frmDownLEvenement writes the event file chosen in the main window's save box.
// The main window switches its display timer off around both.
void InstallRecordsDownloadOpeners(frmPannello& window);

}  // namespace tarn

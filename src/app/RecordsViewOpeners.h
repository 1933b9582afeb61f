#pragma once
// The menu entries of the event viewer, the data-flash view and the
// configuration display: "E&diter Evènements", "&Data Flash ...",
// "Affichage &Config ...".

namespace tarn {

class frmPannello;
class PrinterService;

// The event viewer's printout goes to the current printer of `printers`.
void InstallRecordsViewOpeners(frmPannello& window, PrinterService& printers);

}  // namespace tarn

#pragma once
// The menu entries of the event viewer, the data-flash view and the
// configuration display: "E&diter Evènements", "&Data Flash ...",
// "Affichage &Config ...".

#include <functional>
#include <memory>

class QPrinter;

namespace tarn {

class frmPannello;

// `printer` gives the printer of the event viewer's printout (nullptr: none
// installed); empty: the system's default printer.
void InstallRecordsViewOpeners(frmPannello& window, std::function<std::unique_ptr<QPrinter>()> printer = {});

}  // namespace tarn

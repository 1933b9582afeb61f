#pragma once
// "  Printer": the list of installed printers. Choosing a name in the list
// makes that printer current at once (also when the user then cancels);
// "Imprimer" answers DialogResult True, "&Annuler" and the close box False.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace tarn {

struct Shared;
class Messages;
class PrinterService;

class frmPrinter : public QDialog {
  Q_OBJECT
 public:
  frmPrinter(Shared& shared, PrinterService& printers, QWidget* parent = nullptr);

  // Shows the dialog modally and returns DialogResult. With no printer
  // installed there is no dialog: "Aucune imprimante installée", False.
  static bool Choose(Shared& shared, PrinterService& printers, Messages& messages, QWidget* parent);

  void List1_Click();
  void cmdStampa_Click();
  void cmdAnnulla_Click();

 private:
  void FillPrinterList();

  Shared& shared_;
  PrinterService& printers_;
  QListWidget* list_;
};

}  // namespace tarn

/*
 * Lets the user pick the printer through a modal list dialog, with the answer passed back in
 * Shared::DialogResult rather than the dialog's own result. Choose() resets the flag, declines to
 * open when PrinterService lists no printers, and otherwise runs the dialog. Each selection in the
 * list sets the current printer immediately; the two buttons only set the flag and close.
 */
#include "curves/CurveWindows.h"
#include "curves/frmPrinter.h"

#include <QListWidget>
#include <QPushButton>

#include "link/Shared.h"
#include "platform/Messages.h"
#include "platform/PrinterService.h"
#include "platform/RunModal.h"
#include "platform/Twips.h"

namespace tarn {
namespace {

}  // namespace

frmPrinter::frmPrinter(Shared& shared, PrinterService& printers, QWidget* parent)
    : QDialog(parent), shared_(shared), printers_(printers) {
  setObjectName(QStringLiteral("frmPrinter"));
  setWindowTitle(QStringLiteral("  Printer"));
  setFixedSize(TwipsToPixels(4695), TwipsToPixels(2910));
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("List1"));
  list_->setGeometry(TwipsRect(90, 60, 4515, 2205));
  auto* print = new QPushButton(QStringLiteral("Imprimer"), this);
  print->setObjectName(QStringLiteral("cmdStampa"));
  print->setGeometry(TwipsRect(2370, 2400, 1185, 375));
  auto* cancel = new QPushButton(QStringLiteral("&Annuler"), this);
  cancel->setObjectName(QStringLiteral("cmdAnnulla"));
  cancel->setGeometry(TwipsRect(990, 2370, 1185, 375));
  connect(print, &QPushButton::clicked, this, &frmPrinter::cmdStampa_Click);
  connect(cancel, &QPushButton::clicked, this, &frmPrinter::cmdAnnulla_Click);

  // Reset before anything else, so any close other than Imprimer answers false.
  shared_.DialogResult = false;
  // The list is filled before its signals are connected, so the first row's selection is applied
  // once, by FillPrinterList(), and not again through currentRowChanged.
  FillPrinterList();
  connect(list_, &QListWidget::currentRowChanged, this, [this] { List1_Click(); });
  connect(list_, &QListWidget::itemClicked, this, [this] { List1_Click(); });
}

void frmPrinter::FillPrinterList() {
  for (const QString& name : printers_.printerNames()) {
    auto* item = new QListWidgetItem(name, list_);
    // Names come from the system: shown as plain text, never as markup.
    item->setData(Qt::ToolTipRole, name);
  }
  // The first printer becomes current as soon as the dialog opens. An empty list leaves the
  // current printer as it was.
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    List1_Click();
  }
}

void frmPrinter::List1_Click() {
  QListWidgetItem* item = list_->currentItem();
  // Nothing is selected, so there is nothing to apply.
  if (item == nullptr) return;
  // The first printer of that exact name; none: the current one stays.
  printers_.setCurrentPrinter(item->text());
}

void frmPrinter::cmdStampa_Click() {
  shared_.DialogResult = true;
  accept();
}

void frmPrinter::cmdAnnulla_Click() {
  shared_.DialogResult = false;
  reject();
}

bool frmPrinter::Choose(Shared& shared, PrinterService& printers, Messages& messages, QWidget* parent) {
  // Cleared here as well, so the no-printer path answers false even if an earlier dialog left the
  // flag true.
  shared.DialogResult = false;
  if (printers.printerNames().isEmpty()) {
    messages.show(MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Aucune imprimante installée"), {});
    return false;
  }
  frmPrinter dialog(shared, printers, parent);
  RunModal(dialog);
  // RunModal's own result is not used; only the flag set by the buttons counts.
  return shared.DialogResult;
}

}  // namespace tarn

/*
 * Modal dialog that edits Shared::SuperUserLevel: the constructor fills the text box with the
 * current level and wires Ok to Command1_Click and Annuler to reject. Command1_Click reads and
 * range-checks the typed level and stores it in Shared. When the check box is cleared it also
 * writes the level to the settings under SupUseLev. A failed write only warns, and the new level
 * stays in effect for the run.
 */
#include "panel/frmSuperUserChange.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "panel/Registry.h"
#include "platform/Messages.h"
#include "platform/SettingsStore.h"

namespace tarn {

frmSuperUserChange::frmSuperUserChange(Shared& shared, SettingsStore& settings, Messages& messages,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      shared_(shared), settings_(settings), messages_(messages),
      txtLevel_(new QLineEdit(this)), check1_(new QCheckBox(QStringLiteral("Only for this time"), this)) {
  setObjectName(QStringLiteral("frmSuperUserChange"));
  setWindowTitle(QStringLiteral("  Super User Level"));
  setModal(true);

  txtLevel_->setObjectName(QStringLiteral("txtLevel"));
  txtLevel_->setText(QString::number(shared_.SuperUserLevel));
  check1_->setObjectName(QStringLiteral("Check1"));
  // Ticked by default, so a change lasts only for this run unless the operator clears the box.
  check1_->setChecked(true);
  auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
  ok->setObjectName(QStringLiteral("Command1"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("&Annuler"), this);
  cancel->setObjectName(QStringLiteral("cmmdAnnulla"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Level"), this), 0, 0);
  grid->addWidget(txtLevel_, 0, 1);
  grid->addWidget(check1_, 1, 0, 1, 2);
  grid->addWidget(ok, 2, 0);
  grid->addWidget(cancel, 2, 1);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  connect(ok, &QPushButton::clicked, this, &frmSuperUserChange::Command1_Click);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmSuperUserChange::Command1_Click() {
  const double level = RoundHalfEven(LeadingNumber(txtLevel_->text().toStdString()));
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
  // well instead of reaching the cast.
  if (!(level >= 0 && level <= 255)) {
    // A level is one byte: a number outside 0..255 would wrap into another level.
    messages_.critical(QStringLiteral("Niveau non valide (0 \u00E0 255)"), windowTitle().trimmed());
    // Focus and selection return to the box so the operator can retype at once; the dialog stays
    // open.
    txtLevel_->setFocus();
    txtLevel_->selectAll();
    return;
  }
  // The value is already checked to lie in 0..255, so the cast to one byte keeps it exactly.
  shared_.SuperUserLevel = static_cast<std::uint8_t>(level);
  if (!check1_->isChecked()) {
    if (!settings_.set("SupUseLev", std::to_string(static_cast<int>(level)))) {
      messages_.critical(QStringLiteral("Le niveau n'a pas pu \u00EAtre enregistr\u00E9 dans les param\u00E8tres.\n"
                                        "Il vaut jusqu'\u00E0 la fin du programme."),
                         windowTitle().trimmed());
    }
  }
  accept();
}

}  // namespace tarn

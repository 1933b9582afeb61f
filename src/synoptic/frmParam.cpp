/*
 * A modal grid dialog for each probe's name, min and max threshold, plus a hotel name, all read
 * from and written back to the settings store. The constructor builds the widgets and then runs
 * Form_Load. Form_Load asks OpenThresholds for the texts and the red marks. On "Valider",
 * FirstFailingThreshold either names one box to clear, or ThresholdsSavePlan yields the key/text
 * pairs to write. mark and isMarked share a "marked" dynamic property, so tests can read a box's
 * state without comparing palettes.
 */
#include "synoptic/frmParam.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/HistoryFile.h"  // kProbeLabels
#include "platform/Messages.h"
#include "platform/SettingsStore.h"
#include "synoptic/SynopticChoice.h"

namespace tarn {
namespace {

constexpr std::array<const char*, kProbeCount> kRowLabelNames = {"LabS1", "LabSP", "LabS3", "LabS4", "LabS5"};

// Each caption gets a fixed object name and plain text format, so a probe label is never read as
// rich text.
QLabel* Caption(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

QColor frmParam::markColour() { return QColor(255, 0, 0); }  // 255 in 0x00BBGGRR

frmParam::frmParam(SettingsStore& settings, Messages& messages, QWidget* parent)
    : QDialog(parent), settings_(settings), messages_(messages) {
  setObjectName(QStringLiteral("frmParam"));
  setWindowTitle(QStringLiteral("PARAMETRES ANOMALIES"));
  setModal(true);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Caption("lab1", QStringLiteral("Valeurs de seuil des anomalies"), this), 0, 0, 1, 4);
  grid->addWidget(Caption("LabName", QStringLiteral("Nom Sonde"), this), 1, 1);
  grid->addWidget(Caption("LabMin", QStringLiteral("Min"), this), 1, 2);
  grid->addWidget(Caption("Labmax", QStringLiteral("Max"), this), 1, 3);
  auto box = [this](const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    return edit;
  };
  for (int i = 0; i < kProbeCount; ++i) {
    // Probe rows start at grid row 2, below the title row and the header row.
    grid->addWidget(Caption(kRowLabelNames[i], QString::fromLatin1(kProbeLabels[i]), this), 2 + i, 0);
    names_[i] = box(QStringLiteral("txtSName%1").arg(i));
    min_[i] = box(QStringLiteral("txtSMin%1").arg(i));
    max_[i] = box(QStringLiteral("txtSMax%1").arg(i));
    grid->addWidget(names_[i], 2 + i, 1);
    grid->addWidget(min_[i], 2 + i, 2);
    grid->addWidget(max_[i], 2 + i, 3);
    // Editing a threshold, or the window emptying it, takes its mark away.
    for (QLineEdit* edit : {min_[i], max_[i]}) {
      connect(edit, &QLineEdit::textChanged, this, [this, edit] { mark(edit, false); });
    }
  }
  grid->addWidget(Caption("labNomeHotel", QStringLiteral("Nom de l'h\u00F4tel:"), this), 7, 0);
  hotel_ = box(QStringLiteral("txtNomeHotel"));
  grid->addWidget(hotel_, 7, 1, 1, 3);

  ok_ = new QPushButton(QStringLiteral("Valider"), this);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  // With auto-default off on both buttons, Enter in a box does not press one of them.
  ok_->setAutoDefault(false);
  connect(ok_, &QPushButton::clicked, this, &frmParam::cmdOK_Click);
  auto* cancel = new QPushButton(QStringLiteral("Annuler"), this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &frmParam::cmdCancel_Click);
  grid->addWidget(ok_, 8, 2);
  grid->addWidget(cancel, 8, 3);

  Form_Load();
}

// Base colours a line edit and Button colours the push button, so one call serves both.
void frmParam::mark(QWidget* box, bool red) {
  // A box without a mark has the palette's own colour again.
  if (!red) {
    box->setPalette(QPalette());
    box->setProperty("marked", false);
    return;
  }
  QPalette p = box->palette();
  p.setColor(QPalette::Base, markColour());
  p.setColor(QPalette::Button, markColour());
  box->setPalette(p);
  box->setAutoFillBackground(true);
  box->setProperty("marked", true);
}

// A box never marked has no such property, and the invalid value converts to false.
bool frmParam::isMarked(const QWidget* box) const { return box->property("marked").toBool(); }

void frmParam::settingsRefused() {
  const SynopticFailure f = SettingsRefused(settings_.fileName());
  messages_.criticalAbortRetryIgnore(QString::fromStdString(f.Description),
                                     QStringLiteral("Error Number ") + QString::number(f.Number));
}

void frmParam::Form_Load() {
  const ThresholdsOpening opening =
      OpenThresholds([this](std::string_view key) { return settings_.get(key); });
  const ThresholdsForm& f = opening.Form;
  hotel_->setText(QString::fromStdString(f.Hotel));
  // The thresholds are filled before the marks are set, because setText emits textChanged and
  // would wipe a mark already painted.
  for (int i = 0; i < kProbeCount; ++i) {
    min_[i]->setText(QString::fromStdString(f.Min[i]));
    max_[i]->setText(QString::fromStdString(f.Max[i]));
  }
  // A flag key that cannot be created is reported; the opening goes on, so no
  // box is left empty for "Valider" to save over a stored value.
  bool refused = false;
  for (const std::string& key : opening.FlagsToCreate) {
    // Every flag key is tried even after a refusal, and the refusal is reported once after the
    // loop.
    if (!settings_.set(key, "0")) refused = true;
  }
  if (refused) settingsRefused();
  for (int i = 0; i < kProbeCount; ++i) {
    if (f.MinRed[i]) mark(min_[i], true);
    if (f.MaxRed[i]) mark(max_[i], true);
    // Name boxes have no textChanged handler, so filling them last disturbs nothing.
    names_[i]->setText(QString::fromStdString(f.Names[i]));
  }
}

ThresholdsForm frmParam::form() const {
  ThresholdsForm f;
  f.Hotel = hotel_->text().toStdString();
  for (int i = 0; i < kProbeCount; ++i) {
    f.Names[i] = names_[i]->text().toStdString();
    f.Min[i] = min_[i]->text().toStdString();
    f.Max[i] = max_[i]->text().toStdString();
  }
  return f;
}

void frmParam::cmdOK_Click() {
  const ThresholdsForm f = form();
  if (const auto bad = FirstFailingThreshold(f)) {
    (bad->High ? max_ : min_)[bad->Row]->clear();
    mark(ok_, true);
    messages_.show(MessageIcon::Critical, MessageButtons::Ok, QStringLiteral("Check data (v\u00E9rifier les donn\u00E9es)"),
                   QStringLiteral("Error"));
    return;
  }
  // The keys are written in plan order and the loop stops at the first one refused; keys written
  // before it keep their new values.
  for (const auto& [key, text] : ThresholdsSavePlan(f)) {
    if (!settings_.set(key, text)) {
      settingsRefused();
      return;
    }
  }
  // Only a fully saved form takes the red mark off "Valider".
  mark(ok_, false);
  messages_.show(MessageIcon::Information, MessageButtons::Ok, QStringLiteral("Save Data (enregistrer des donn\u00E9es)"),
                 QStringLiteral("Info"));
}

}  // namespace tarn

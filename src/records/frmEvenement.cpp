/*
 * Builds the modal event viewer and drives it. On the first show it loads the message tables and
 * asks for an .evn file, then shows one record at a time from browser_, which holds the loaded
 * file and the current position. LoadEventFile hands each read file to the browser. ShowEvent
 * turns the shown record into an EventView, using the tables and the locale's decimal separator,
 * and copies its strings into read-only boxes. The arrow buttons move the browser and redraw, and
 * printing sends the whole loaded file to the current printer.
 */
#include "records/frmEvenement.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/FileDialogs.h"
#include "platform/LocaleNumbers.h"
#include "platform/Messages.h"
#include "platform/Utf8Text.h"
#include "records/EventFile.h"
#include "records/EventPrint.h"

namespace tarn {

frmEvenement::frmEvenement(Messages& messages, FileDialogs& dialogs, std::filesystem::path programFolder,
                           PrinterService& printers, QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      dialogs_(dialogs),
      programFolder_(std::move(programFolder)),
      printers_(printers) {
  setObjectName(QStringLiteral("frmEvenement"));
  setWindowTitle(QStringLiteral("Editer Ev\u00E8nements"));
  setModal(true);

  // Each field is a read-only line edit named after its field, so it can be found by object name.
  auto box = [this](const char* name, int chars) {
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromLatin1(name));
    t->setReadOnly(true);
    // Width fits `chars` digits plus 12 px of frame, e.g. with a 7 px '0' and chars 4 the box is
    // at least 7*4+12 = 40 px wide.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12);
    return t;
  };
  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // No button is auto-default, so Enter in the dialog does not press one of them.
    b->setAutoDefault(false);
    return b;
  };
  txtEvenNum_ = box("txtEvenNum", 4);
  txtData_ = box("txtData", 9);
  txtOra_ = box("txtOra", 6);
  txtDefaut_ = box("txtDefaut", 25);
  // A fixed-pitch font keeps the columns of the fault text aligned.
  txtDefaut_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  static const char* const kProbes[kProbeCount] = {"txtS1", "txtSP", "txtS3", "txtS4", "txtS5"};
  // kProbes gives the object names in the same order ShowEvent fills txtS_, so box i always
  // receives probe i.
  for (int i = 0; i < kProbeCount; ++i) txtS_[i] = box(kProbes[i], 5);
  txtFase_ = box("txtFase", 4);
  txtConsom_ = box("txtConsom", 8);
  Text1_ = new QPlainTextEdit(this);
  Text1_->setObjectName(QStringLiteral("Text1"));
  Text1_->setReadOnly(true);
  lblNTarn_ = new QLabel(this);
  lblNTarn_->setObjectName(QStringLiteral("lblNTarn"));
  lblNTarn_->setTextFormat(Qt::PlainText);

  auto* cmdOuvrir = button("cmdOuvrir", QStringLiteral("&Ouvrir"));
  auto* cmdDW = button("cmdDW", QStringLiteral("<"));
  auto* cmdUP = button("cmdUP", QStringLiteral(">"));
  auto* command1 = button("Command1", QStringLiteral("&Imprime"));
  auto* cmmdAnnulla = button("cmmdAnnulla", QStringLiteral("&Annuler"));
  connect(cmdOuvrir, &QPushButton::clicked, this, [this] { cmdOuvrir_Click(); });
  connect(cmdUP, &QPushButton::clicked, this, [this] { cmdUP_Click(); });
  connect(cmdDW, &QPushButton::clicked, this, [this] { cmdDW_Click(); });
  connect(command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(cmmdAnnulla, &QPushButton::clicked, this, [this] { cmmdAnnulla_Click(); });

  auto* grid = new QGridLayout;
  auto label = [this](const QString& text) {
    auto* l = new QLabel(text, this);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  grid->addWidget(label(QStringLiteral("N\u00B0")), 0, 0);
  grid->addWidget(txtEvenNum_, 1, 0);
  grid->addWidget(label(QStringLiteral("Date")), 0, 1);
  grid->addWidget(txtData_, 1, 1);
  grid->addWidget(label(QStringLiteral("Heure")), 0, 2);
  grid->addWidget(txtOra_, 1, 2);
  // The fault label and box span three columns, 3 to 5, because the fault text is the widest
  // field.
  grid->addWidget(label(QStringLiteral("Defaut")), 0, 3, 1, 3);
  grid->addWidget(txtDefaut_, 1, 3, 1, 3);
  // Probe labels and boxes take rows 2 and 3, one column per probe, below the
  // number/date/time/fault rows.
  for (int i = 0; i < kProbeCount; ++i) {
    grid->addWidget(label(QString::fromLatin1(kProbeLabels[i])), 2, i);
    grid->addWidget(txtS_[i], 3, i);
  }
  grid->addWidget(label(QStringLiteral("Phase")), 4, 0);
  grid->addWidget(txtFase_, 5, 0);
  grid->addWidget(label(QStringLiteral("Consommation")), 4, 1);
  grid->addWidget(txtConsom_, 5, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdOuvrir);
  buttons->addWidget(cmdDW);
  buttons->addWidget(cmdUP);
  buttons->addStretch();
  buttons->addWidget(command1);
  buttons->addWidget(cmmdAnnulla);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblNTarn_);
  layout->addLayout(grid);
  // Stretch factor 1 gives the explanation pane all the extra height when the dialog is resized.
  layout->addWidget(Text1_, 1);
  layout->addLayout(buttons);
  resize(560, 460);
}

frmEvenement::~frmEvenement() = default;

void frmEvenement::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Once, on the first show: later activations (after every box) load nothing.
  if (activated_) return;
  activated_ = true;
  // A zero-delay timer runs Form_Activate after the show has finished, so the window is on screen
  // before the open box appears over it.
  QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

// The separator comes from the dialog's locale, and both the screen and the printout use it, so
// they show numbers alike.
char frmEvenement::decimal() const { return DecimalSeparator(locale()); }

void frmEvenement::Form_Activate() {
  std::vector<std::string> problems;
  // The tables are rebuilt from the program folder; each problem found while loading them gets its
  // own information box, and loading still goes on.
  tables_ = LoadMessageTables(programFolder_, problems);
  for (const std::string& p : problems) messages_.information(FromUtf8(p));
  std::filesystem::path path;
  // A cancelled or empty choice on the first show closes the dialog through reject, since there is
  // nothing to show.
  if (!ChooseEventFile(path)) {
    reject();
    return;
  }
  LoadEventFile(path);
}

bool frmEvenement::ChooseEventFile(std::filesystem::path& path) {
  const auto chosen = dialogs_.openFile(QString(), QString(), QStringLiteral("Evenement Files (*.evn)|*.evn"));
  if (!chosen || chosen->isEmpty()) return false;
  path = std::filesystem::path(chosen->toStdString());
  return true;
}

void frmEvenement::LoadEventFile(const std::filesystem::path& path) {
  EventFile file;
  std::string error;
  // A file that cannot be read shows nothing, not even what an earlier file showed.
  const bool ok = tarn::LoadEventFile(path, file, error);
  // The browser always receives the result, even on failure, so a failed read replaces the earlier
  // file.
  browser_.load(std::move(file));
  ShowEvent();
  // The header line comes from the browser's file, so it is the one just loaded, or what a failed
  // read left in it.
  lblNTarn_->setText(FromUtf8(browser_.file().header));
  // The error box comes after the redraw, so the cleared window is behind it.
  if (!ok) messages_.information(FromUtf8(error));
}

void frmEvenement::ShowEvent() {
  const EventFileRecord* r = browser_.shown();
  // With no record, a default EventView is used, which blanks every box and the pane.
  const EventView v = r != nullptr ? tarn::ShowEvent(*r, tables_, decimal()) : EventView{};
  txtEvenNum_->setText(FromUtf8(v.txtEvenNum));
  txtData_->setText(FromUtf8(v.txtData));
  txtOra_->setText(FromUtf8(v.txtOra));
  txtDefaut_->setText(FromUtf8(v.txtDefaut));
  // The order here must match kProbes, because index i in this array is written to txtS_[i].
  const std::string* probes[kProbeCount] = {&v.txtS1, &v.txtSP, &v.txtS3, &v.txtS4, &v.txtS5};
  for (int i = 0; i < kProbeCount; ++i) txtS_[i]->setText(FromUtf8(*probes[i]));
  txtFase_->setText(FromUtf8(v.txtFase));
  txtConsom_->setText(FromUtf8(v.txtConsom));
  Text1_->setPlainText(PaneText(v.Text1));
}

void frmEvenement::cmdOuvrir_Click() {
  std::filesystem::path path;
  if (!ChooseEventFile(path)) return;  // the file shown stays
  LoadEventFile(path);
}

void frmEvenement::cmdUP_Click() {
  // The browser reports whether it moved; at the end of the file nothing is redrawn.
  if (browser_.up()) ShowEvent();
}

void frmEvenement::cmdDW_Click() {
  if (browser_.down()) ShowEvent();
}

void frmEvenement::Command1_Click() {
  // An empty name for the current printer is taken to mean that no printer is installed, and
  // nothing is printed.
  if (printers_.currentPrinter().isEmpty()) {
    messages_.information(QStringLiteral("Aucune imprimante install\u00E9e"));
    return;
  }
  // The model is built from the whole loaded file and the current tables, so the printout does not
  // depend on which record is shown.
  const PrintResult printed = PrintEvents(printers_, EventPrintModel(browser_.file(), tables_, decimal()));
  // Only a failure gets a critical box, whose text comes from the reported reason; success is
  // silent.
  if (!printed.ok) messages_.show(MessageIcon::Critical, MessageButtons::Ok, PrintFailedText(printed.reason), {});
}

void frmEvenement::cmmdAnnulla_Click() { reject(); }

}  // namespace tarn

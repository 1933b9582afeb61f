/*
 * Builds the modal About dialog. A large bold title sits above a read-only text box with the
 * version and fixed service lines, and an OK button below them accepts the dialog. Every widget is
 * a child of the dialog, and the vertical layout sets their sizes.
 */
#include "panel/frmAbout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Version.h"

namespace tarn {

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setModal(true);

  auto* picture1 = new QLabel(QStringLiteral("TARN SCOPE"), this);
  picture1->setObjectName(QStringLiteral("Picture1"));
  QFont big = picture1->font();
  big.setPointSize(18);
  big.setBold(true);
  picture1->setFont(big);
  picture1->setAlignment(Qt::AlignCenter);

  auto* txtAbout = new QPlainTextEdit(this);
  txtAbout->setObjectName(QStringLiteral("txtAbout"));
  txtAbout->setReadOnly(true);
  QFont arial(QStringLiteral("Arial"));
  arial.setStyleHint(QFont::SansSerif);
  txtAbout->setFont(arial);
  // The text's `%1` is replaced with VersionText(), read as Latin-1. Every line ends in "\r\n".
  txtAbout->setPlainText(QStringLiteral(
      "TARN SCOPE %1\r\n"
      "Supervision des r\u00E9gulateurs Tarn Control\r\n"
      "Production d'eau chaude sanitaire\r\n"
      "\r\n"
      "Service technique : voir la plaque du r\u00E9gulateur\r\n").arg(QString::fromLatin1(VersionText())));
  // With both scroll bars off, the 380×110 minimum size is what keeps the five lines in view.
  // Nothing shows that text runs past the edge.
  txtAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtAbout->setMinimumSize(380, 110);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  // OK accepts the dialog; closing the window by any other route rejects it as usual for a
  // QDialog.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(picture1);
  layout->addWidget(txtAbout);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

}  // namespace tarn

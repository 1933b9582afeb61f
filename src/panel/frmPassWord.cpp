/*
 * A modal, fixed-size password box: the typed text reaches the caller only through
 * Shared::PasswordText, written when Return is pressed; the field is then emptied and the dialog
 * accepted.
 */
#include "panel/frmPassWord.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace tarn {

frmPassWord::frmPassWord(Shared& shared, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      shared_(shared), text1_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("frmPassWord"));
  setWindowTitle(QStringLiteral("  PassWord"));
  setModal(true);
  // Emptied first, so closing the box without Return leaves no text from an earlier prompt to be
  // matched.
  shared_.PasswordText.clear();

  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setEchoMode(QLineEdit::Password);
  text1_->setMinimumWidth(200);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text1_);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(text1_, &QLineEdit::returnPressed, this, [this] {
    shared_.PasswordText = text1_->text().toStdString();
    text1_->clear();
    accept();
  });
}

}  // namespace tarn

#include "monthly/frmSpecialMsgBox.h"

#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <stdexcept>

#include "platform/Twips.h"

namespace tarn {

namespace {

// Design measures, twips.
constexpr int kClientWidth = 4770;
constexpr int kClientHeight = 9285;

QRect Twips(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

frmSpecialMsgBox::frmSpecialMsgBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSpecialMsgBox"));
  setModal(true);
  setFixedSize(TwipsToPixels(kClientWidth), TwipsToPixels(kClientHeight));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  box_ = new QTextEdit(this);
  box_->setObjectName(QStringLiteral("RichTextBox1"));
  box_->setReadOnly(true);
  box_->setAcceptRichText(false);
  // One line per message line (a path, nine blanks and its verdict), scrolled
  // sideways rather than broken at a blank.
  box_->setLineWrapMode(QTextEdit::NoWrap);
  box_->setGeometry(Twips(120, 120, 4575, 8535));

  save_ = new QPushButton(QStringLiteral("OK"), this);
  save_->setObjectName(QStringLiteral("cmdSave"));
  save_->setGeometry(Twips(120, 8760, 1215, 375));
  save_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  cancel_->setGeometry(Twips(3480, 8760, 1215, 375));
  cancel_->setAutoDefault(false);
  setTabOrder(box_, save_);
  setTabOrder(save_, cancel_);

  connect(save_, &QPushButton::clicked, this, &frmSpecialMsgBox::cmdSave_Click);
  connect(cancel_, &QPushButton::clicked, this, &frmSpecialMsgBox::cmdCancel_Click);
}

void frmSpecialMsgBox::ClearMsg() {
  box_->clear();
  index_ = 0;
  size_ = 0;
  exitPush_ = kNotClosed;
}

void frmSpecialMsgBox::setTitleMsg(const QString& title) {
  title_ = title;
  setWindowTitle(title);
}

void frmSpecialMsgBox::setSizeMsg(int n) {
  records_.assign(static_cast<std::size_t>(std::max(n, 0)), MessageRecord{});
  size_ = std::max(n, 0);
}

void frmSpecialMsgBox::AddMsg(const QString& text, std::int32_t colour, bool bold) {
  if (index_ < 1 || index_ > size_) {
    throw std::out_of_range("Subscript out of range: message " + std::to_string(index_) + " of " +
                            std::to_string(size_));
  }
  records_[static_cast<std::size_t>(index_ - 1)] = MessageRecord{text, colour, bold};

  QTextCharFormat format;
  if (colour == 255) {
    format.setForeground(QColor(255, 0, 0));
  } else if (colour == 65280) {
    format.setForeground(QColor(0, 255, 0));
  } else {
    format.setForeground(box_->palette().text());
  }
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  QTextCursor cursor(box_->document());
  cursor.movePosition(QTextCursor::End);
  // Plain text only: a line end of the message becomes a new paragraph.
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  cursor.insertText(plain, format);
  ++index_;
}

void frmSpecialMsgBox::RefreshRich() { box_->viewport()->update(); }

void frmSpecialMsgBox::cmdSave_Click() {
  exitPush_ = kOk;
  QDialog::accept();
}

void frmSpecialMsgBox::cmdCancel_Click() {
  exitPush_ = kCancel;
  QDialog::reject();
}

void frmSpecialMsgBox::reject() {
  // Escape and the close box answer as "Cancel".
  exitPush_ = kCancel;
  QDialog::reject();
}

}  // namespace tarn

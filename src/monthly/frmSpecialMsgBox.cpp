#include "monthly/frmSpecialMsgBox.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/Twips.h"

namespace tarn {

namespace {

// Design measures, twips.
constexpr int kBoxWidth = 4770;
constexpr int kBoxHeight = 9285;
// The list's margins, kept on a resize: 120 from the left and top edges, 75
// from the right edge, 630 above the bottom edge for the buttons.
constexpr int kListLeft = 120;
constexpr int kListTop = 120;
constexpr int kListRight = 75;
constexpr int kListBottom = 630;
// The buttons' tops 525 above the bottom edge; "OK" 120 from the left edge,
// "Cancel" starting 1290 left of the right edge.
constexpr int kButtonsFromBottom = 525;
constexpr int kOkLeft = 120;
constexpr int kCancelFromRight = 1290;
constexpr int kButtonWidth = 1215;

}  // namespace

frmSpecialMsgBox::frmSpecialMsgBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSpecialMsgBox"));
  setModal(true);
  // The size of the design; RefreshRich widens it to the longest line, and the
  // user may resize it down to the two buttons side by side.
  resize(TwipsToPixels(kBoxWidth), TwipsToPixels(kBoxHeight));
  setMinimumSize(TwipsToPixels(kOkLeft + kButtonWidth + kCancelFromRight),
                 TwipsToPixels(kListTop + kListBottom) + 60);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  box_ = new QTextEdit(this);
  box_->setObjectName(QStringLiteral("RichTextBox1"));
  box_->setReadOnly(true);
  box_->setAcceptRichText(false);
  // One line per message line (a path, nine blanks and its verdict), scrolled
  // sideways rather than broken at a blank.
  box_->setLineWrapMode(QTextEdit::NoWrap);

  save_ = new QPushButton(QStringLiteral("OK"), this);
  save_->setObjectName(QStringLiteral("cmdSave"));
  save_->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(375));
  save_->setAutoDefault(false);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  cancel_->resize(TwipsToPixels(kButtonWidth), TwipsToPixels(375));
  cancel_->setAutoDefault(false);
  setTabOrder(box_, save_);
  setTabOrder(save_, cancel_);

  connect(save_, &QPushButton::clicked, this, &frmSpecialMsgBox::cmdSave_Click);
  connect(cancel_, &QPushButton::clicked, this, &frmSpecialMsgBox::cmdCancel_Click);
  placeControls();
}

void frmSpecialMsgBox::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeControls();
}

void frmSpecialMsgBox::placeControls() {
  const int w = width();
  const int h = height();
  const int left = TwipsToPixels(kListLeft);
  const int top = TwipsToPixels(kListTop);
  box_->setGeometry(left, top, std::max(0, w - left - TwipsToPixels(kListRight)),
                    std::max(0, h - top - TwipsToPixels(kListBottom)));
  const int buttonsTop = h - TwipsToPixels(kButtonsFromBottom);
  save_->move(TwipsToPixels(kOkLeft), buttonsTop);
  cancel_->move(w - TwipsToPixels(kCancelFromRight), buttonsTop);
}

void frmSpecialMsgBox::fitToLongestLine() {
  // Without wrapping the document is as wide as its longest line (its margins
  // included); the list adds its frame and room for the vertical scroll bar.
  const int text = static_cast<int>(std::ceil(box_->document()->size().width()));
  const int list = text + 2 * box_->frameWidth() + box_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box_);
  int width = std::max(TwipsToPixels(kBoxWidth), TwipsToPixels(kListLeft + kListRight) + list);
  int height = this->height();
  const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
  if (screen != nullptr) {
    const QRect available = screen->availableGeometry();
    width = std::min(width, available.width());
    height = std::min(height, available.height());
  }
  resize(std::max(width, minimumWidth()), std::max(height, minimumHeight()));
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

void frmSpecialMsgBox::RefreshRich() {
  fitToLongestLine();
  box_->viewport()->update();
}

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

/*
 * Maps the program's icon and button sets onto a QMessageBox, shows it modally through RunModal,
 * and turns the clicked button back into a MessageAnswer. The text is set as plain text, so any
 * markup in a message shows as typed, and an empty title falls back to the application's display
 * name. Each button set with several buttons also picks a default, an escape button and the answer
 * to give when the box ends without a standard button.
 */
#include "platform/QtMessages.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "platform/RunModal.h"

namespace tarn {

namespace {

// MessageIcon::None gives NoIcon, as does any value the switch does not name.
QMessageBox::Icon ToQt(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtMessages::show(MessageIcon icon, MessageButtons buttons, const QString& text,
                               const QString& title) {
  QMessageBox box(parent_.data());
  box.setIcon(ToQt(icon));
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setWindowTitle(title.isEmpty() ? QGuiApplication::applicationDisplayName() : title);
  // The answer when no standard button was clicked: Ok for the single Ok button, otherwise the
  // escape button's answer, such as No for YesNo.
  MessageAnswer closed = MessageAnswer::Ok;
  switch (buttons) {
    case MessageButtons::Ok:
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case MessageButtons::AbortRetryIgnore:
      box.setStandardButtons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
      box.setDefaultButton(QMessageBox::Abort);
      box.setEscapeButton(QMessageBox::Ignore);
      closed = MessageAnswer::Ignore;
      break;
    case MessageButtons::YesNo:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box.setDefaultButton(QMessageBox::Yes);
      box.setEscapeButton(QMessageBox::No);
      closed = MessageAnswer::No;
      break;
    case MessageButtons::RetryCancel:
      box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Retry);
      box.setEscapeButton(QMessageBox::Cancel);
      closed = MessageAnswer::Cancel;
      break;
  }
  RunModal(box);
  // A box that ends with no standard button clicked falls through to default and returns `closed`.
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return MessageAnswer::Ok;
    case QMessageBox::Abort: return MessageAnswer::Abort;
    case QMessageBox::Retry: return MessageAnswer::Retry;
    case QMessageBox::Ignore: return MessageAnswer::Ignore;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: break;
  }
  return closed;
}

}  // namespace tarn

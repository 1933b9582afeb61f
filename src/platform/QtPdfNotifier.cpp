/*
 * Passes the PDF writer's messages on to Messages, turning their std::string text and title into
 * QString. Only the Critical icon carries over; any other icon shows none.
 */
#include "platform/QtPdfNotifier.h"

#include <QString>

namespace tarn {

namespace {

MessageIcon IconOf(const PdfMessage& m) {
  return m.icon == PdfMessage::Icon::Critical ? MessageIcon::Critical : MessageIcon::None;
}

}  // namespace

void QtPdfNotifier::showMessage(const PdfMessage& message) {
  messages_.show(IconOf(message), MessageButtons::Ok, QString::fromStdString(message.text),
                 QString::fromStdString(message.title));
}

// Any answer but Retry gives false.
bool QtPdfNotifier::askRetry(const PdfMessage& message) {
  return messages_.show(IconOf(message), MessageButtons::RetryCancel, QString::fromStdString(message.text),
                        QString::fromStdString(message.title)) == MessageAnswer::Retry;
}

}  // namespace tarn

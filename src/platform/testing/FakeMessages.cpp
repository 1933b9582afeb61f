/*
 * Records each box after checking its text and title for language, then answers from the queue or,
 * once the queue is empty, with the box's first button.
 */
#include "platform/testing/FakeMessages.h"

#include <QStringList>

#include "support/BoxLanguage.h"

namespace tarn {

MessageAnswer FakeMessages::show(MessageIcon icon, MessageButtons buttons, const QString& text,
                                 const QString& title) {
  testing::ExpectFrenchBox(text.toStdString(), "a message box (FakeMessages)");
  testing::ExpectFrenchBox(title.toStdString(), "a message box's title (FakeMessages)");
  boxes.push_back({icon, buttons, text, title});
  if (!answers.empty()) {
    const MessageAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // With no queued answer the button set picks the answer: YesNo gives Yes, RetryCancel gives
  // Retry, AbortRetryIgnore gives Abort, and Ok falls through to Ok.
  switch (buttons) {
    case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
    case MessageButtons::YesNo: return MessageAnswer::Yes;
    case MessageButtons::RetryCancel: return MessageAnswer::Retry;
    case MessageButtons::Ok: break;
  }
  return MessageAnswer::Ok;
}

QStringList FakeMessages::texts() const {
  QStringList out;
  for (const Box& b : boxes) out << b.text;
  return out;
}

}  // namespace tarn

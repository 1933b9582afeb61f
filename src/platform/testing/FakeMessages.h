#pragma once
// Messages for tests: records every box and answers from a queue. Every box
// of a test goes through a sink of this kind, which checks its language
// (tests/support/BoxLanguage.h): under CI a text or title with an English
// word fails the test that showed it.

#include <deque>
#include <vector>

#include "platform/Messages.h"

namespace tarn {

class FakeMessages : public Messages {
 public:
  struct Box {
    MessageIcon icon;
    MessageButtons buttons;
    QString text;
    QString title;
  };

  // Answers given in order; when none is left a box answers its first button
  // (Ok, Abort, Yes, Retry).
  std::deque<MessageAnswer> answers;
  std::vector<Box> boxes;

  MessageAnswer show(MessageIcon icon, MessageButtons buttons, const QString& text,
                     const QString& title) override;

  // The texts shown so far, in order.
  QStringList texts() const;
};

}  // namespace tarn

#pragma once
// Message boxes as the windows ask for them. The text is always shown as plain
// text: it may come from a file, the board or the user. A box without a title
// of its own shows the application's title.

#include <QString>

namespace tarn {

enum class MessageIcon { None, Information, Warning, Critical, Question };
enum class MessageButtons { Ok, AbortRetryIgnore, YesNo, RetryCancel };
enum class MessageAnswer { Ok, Abort, Retry, Ignore, Yes, No, Cancel };

class Messages {
 public:
  virtual ~Messages() = default;

  // Shows one modal box and returns the button pressed. A box closed without a
  // button (Escape, the close box) answers Ok, Ignore, No or Cancel.
  virtual MessageAnswer show(MessageIcon icon, MessageButtons buttons, const QString& text,
                             const QString& title) = 0;

  void information(const QString& text, const QString& title = {}) {
    show(MessageIcon::Information, MessageButtons::Ok, text, title);
  }
  void critical(const QString& text, const QString& title = {}) {
    show(MessageIcon::Critical, MessageButtons::Ok, text, title);
  }
  // A box with no icon and an OK button ("Echec Connexion").
  void plain(const QString& text, const QString& title = {}) {
    show(MessageIcon::None, MessageButtons::Ok, text, title);
  }
  MessageAnswer criticalAbortRetryIgnore(const QString& text, const QString& title) {
    return show(MessageIcon::Critical, MessageButtons::AbortRetryIgnore, text, title);
  }
  // True when the user answers Retry.
  bool criticalRetryCancel(const QString& text, const QString& title = {}) {
    return show(MessageIcon::Critical, MessageButtons::RetryCancel, text, title) == MessageAnswer::Retry;
  }
  // True when the user answers Yes.
  bool question(const QString& text, const QString& title = {}) {
    return show(MessageIcon::Question, MessageButtons::YesNo, text, title) == MessageAnswer::Yes;
  }
};

}  // namespace tarn

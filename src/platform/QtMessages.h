#pragma once
// Messages shown with QMessageBox, modal over a parent window.

#include <QPointer>
#include <QWidget>

#include "platform/Messages.h"

namespace tarn {

class QtMessages : public Messages {
 public:
  explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
  MessageAnswer show(MessageIcon icon, MessageButtons buttons, const QString& text,
                     const QString& title) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace tarn

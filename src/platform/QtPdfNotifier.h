#pragma once
// The PDF writer's messages shown as message boxes through Messages.

#include "pdf/PdfNotifier.h"
#include "platform/Messages.h"

namespace tarn {

class QtPdfNotifier : public PdfNotifier {
 public:
  explicit QtPdfNotifier(Messages& messages) : messages_(messages) {}
  // A box with an OK button and the message's icon (critical or none).
  void showMessage(const PdfMessage& message) override;
  // A critical box with Retry and Cancel; true on Retry. Closing the box is Cancel.
  bool askRetry(const PdfMessage& message) override;

 private:
  Messages& messages_;
};

}  // namespace tarn

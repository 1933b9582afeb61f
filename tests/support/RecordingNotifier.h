#pragma once
// A PDF writer's notifier that records every message it is given, for the
// tests of every folder that writes a PDF. `retryAnswers` says how many
// askRetry calls answer "retry"; `onRetry` runs at each of them. Like
// FakeMessages it checks the language of each box (support/BoxLanguage.h).

#include <functional>
#include <vector>

#include "pdf/rkvPDF.h"
#include "support/BoxLanguage.h"

namespace tarn::testing {

struct RecordingNotifier : PdfNotifier {
  std::vector<PdfMessage> messages;
  int retryAnswers = 0;
  std::function<void()> onRetry;
  void showMessage(const PdfMessage& m) override {
    check(m);
    messages.push_back(m);
  }
  bool askRetry(const PdfMessage& m) override {
    check(m);
    messages.push_back(m);
    if (onRetry) onRetry();
    if (retryAnswers > 0) {
      --retryAnswers;
      return true;
    }
    return false;
  }
  static void check(const PdfMessage& m) {
    ExpectFrenchBox(m.text, "the PDF writer's box (RecordingNotifier)");
    ExpectFrenchBox(m.title, "the PDF writer's box title (RecordingNotifier)");
  }
};

}  // namespace tarn::testing

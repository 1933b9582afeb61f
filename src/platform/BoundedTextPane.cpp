#include "platform/BoundedTextPane.h"

#include <QTextCursor>
#include <algorithm>
#include <QTextDocument>

namespace tarn {

BoundedTextPane::BoundedTextPane(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // The oldest lines go as new ones come; no undo history grows behind them.
  setMaximumBlockCount(kMaxLines);
  document()->setUndoRedoEnabled(false);
}

void BoundedTextPane::appendText(QStringView text) {
  if (text.isEmpty()) return;
  started_ = true;
  // Only the last kMaxLines lines of a long piece can stay: the rest is not
  // laid out at all.
  constexpr qsizetype kMaxKept = qsizetype{kMaxLines} * (kMaxLineChars + 1);
  QString shown;
  shown.reserve(std::min(text.size() + text.size() / kMaxLineChars + 1, kMaxKept + 1));
  bool replaced = false;  // the piece alone fills the pane
  for (const QChar c : text) {
    if (c == u'\n') {
      shown += c;
      lineChars_ = 0;
    } else {
      if (lineChars_ == kMaxLineChars) {
        shown += u'\n';
        lineChars_ = 0;
      }
      shown += c;
      ++lineChars_;
    }
    if (shown.size() > 2 * kMaxKept) {
      // Keep the tail from a line's start.
      const qsizetype cut = shown.indexOf(u'\n', shown.size() - kMaxKept);
      shown.remove(0, cut + 1);
      replaced = true;
    }
  }
  if (replaced) {
    // The old lines would all have gone: start again from the last line start.
    setPlainText(QString());
  }
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(shown);
  setTextCursor(end);
}

void BoundedTextPane::appendLine(QStringView line) {
  QString text;
  if (started_) text += u'\n';
  text += line;
  started_ = true;
  appendText(text);
}

}  // namespace tarn

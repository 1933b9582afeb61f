#pragma once
// A read-only text pane fed from the line (the modem's answers, a download's
// echo): it keeps the last kMaxLines lines and breaks a line that has no end
// after kMaxLineChars characters, so that what it holds, and the cost of each
// new character, stay the same however long the line has been sending. Every
// pane that shows text from the line is one of these.

#include <QPlainTextEdit>
#include <QStringView>

namespace tarn {

class BoundedTextPane : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxLines = 1000;      // lines kept; the oldest go first
  static constexpr int kMaxLineChars = 256;   // a line without an end is broken here

  explicit BoundedTextPane(QWidget* parent = nullptr);

  // Appends text as it came: '\n' ends a line. Shows the end.
  void appendText(QStringView text);
  // Appends a line of its own, below what is shown.
  void appendLine(QStringView line);

 private:
  int lineChars_ = 0;     // characters of the last line so far
  bool started_ = false;  // something was appended (an empty line too)
};

}  // namespace tarn

// A pane fed from the line around BoundedTextPane.
#include <QPlainTextEdit>

void ProbePlainTextEdit(QPlainTextEdit* pane, const QString& text) { pane->appendPlainText(text); }

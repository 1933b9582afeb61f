// A pane fed from the line around BoundedTextPane.
#include <QTextEdit>

void ProbeTextEdit(QTextEdit* pane, const QString& text) { pane->append(text); }

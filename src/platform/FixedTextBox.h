#pragma once
// The read-only text box of the windows that show a dump in columns (the
// configuration, the data flash): the system's fixed font, lines never
// wrapped, sized for a number of characters and lines.

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace tarn {

// A box named `objectName`, at least `columns` characters of the fixed font
// wide and `lines` lines plus `extraHeight` pixels high; 24 pixels more in
// width hold the frame and a vertical scroll bar.
QPlainTextEdit* NewFixedTextBox(QWidget* parent, const QString& objectName, int columns, int lines,
                                int extraHeight = 0);

}  // namespace tarn

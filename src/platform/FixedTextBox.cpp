/*
 * Builds a read-only QPlainTextEdit in the system fixed font, with no line wrapping, whose minimum
 * size fits a given grid of characters.
 */
#include "platform/FixedTextBox.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QWidget>

namespace tarn {

namespace {
constexpr int kFrameAndScrollBar = 24;  // pixels beside the text
}  // namespace

QPlainTextEdit* NewFixedTextBox(QWidget* parent, const QString& objectName, int columns, int lines,
                                int extraHeight) {
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* box = new QPlainTextEdit(parent);
  box->setObjectName(objectName);
  box->setReadOnly(true);
  box->setFont(fixed);
  box->setLineWrapMode(QPlainTextEdit::NoWrap);
  const QFontMetrics m(fixed);
  // The width is the advance of `columns` zeros plus the frame allowance, so 80 columns at 8
  // pixels each give 664.
  box->setMinimumSize(m.horizontalAdvance(QString(columns, QLatin1Char('0'))) + kFrameAndScrollBar,
                      m.lineSpacing() * lines + extraHeight);
  return box;
}

}  // namespace tarn

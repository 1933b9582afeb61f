#include "platform/BoundedTextPane.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace tarn {
namespace {

constexpr int kLines = BoundedTextPane::kMaxLines;
constexpr int kWidth = BoundedTextPane::kMaxLineChars;

// The pane's lines as it holds them.
QStringList Lines(const BoundedTextPane& pane) { return pane.toPlainText().split(u'\n'); }

// What the line sends, in the pieces the port hands on: lines end as they
// came, and no line is longer than the pane's width.
TEST(BoundedTextPane, LinesEndAsTheyCameAndALineWithoutEndIsBrokenAtTheWidth) {
  struct Case {
    const char* what;
    QStringList pieces;
    QString shown;
  } cases[] = {
      {"answers", {QStringLiteral("AT\n"), QStringLiteral("OK\nCONNECT 9600\n")}, QStringLiteral("AT\nOK\nCONNECT 9600\n")},
      {"a line in pieces", {QStringLiteral("CON"), QStringLiteral("NECT"), QStringLiteral("\n")}, QStringLiteral("CONNECT\n")},
      {"a line of the width", {QString(kWidth, u'x') + u'\n'}, QString(kWidth, u'x') + u'\n'},
      {"one more", {QString(kWidth, u'x'), QStringLiteral("y")}, QString(kWidth, u'x') + u'\n' + u'y'},
      {"broken across pieces", {QString(kWidth - 1, u'x'), QStringLiteral("ab")},
       QString(kWidth - 1, u'x') + u'a' + u'\n' + u'b'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoundedTextPane pane;
    for (const QString& piece : c.pieces) pane.appendText(piece);
    EXPECT_EQ(pane.toPlainText(), c.shown);
    EXPECT_TRUE(pane.isReadOnly());
  }
  // appendLine puts each line below the last, as a new paragraph.
  BoundedTextPane pane;
  pane.appendLine(u"0012    05/01/2027");
  pane.appendLine(u" 54  57  46");
  EXPECT_EQ(pane.toPlainText(), QStringLiteral("0012    05/01/2027\n 54  57  46"));
  BoundedTextPane empty;  // an empty first line is a line too
  empty.appendLine(u"");
  empty.appendLine(u"x");
  EXPECT_EQ(empty.toPlainText(), QStringLiteral("\nx"));
}

// A megabyte without a line end, in the pieces a fast modem gives (and once
// in one piece): the pane keeps the last lines only, each within its width,
// and what came last is what it shows.
TEST(BoundedTextPane, AFloodWithoutLineEndsStaysBounded) {
  const int total = 1 << 20;
  QString flood(total, u'x');
  for (int i = 0; i < total; i += 997) flood[i] = QChar(u'a' + (i / 997) % 26);
  for (const int piece : {3300, total}) {
    SCOPED_TRACE(piece);
    BoundedTextPane pane;
    qsizetype most = 0;
    for (int at = 0; at < total; at += piece) {
      pane.appendText(QStringView(flood).mid(at, piece));
      most = std::max(most, qsizetype{pane.document()->characterCount()});
      ASSERT_LE(pane.document()->blockCount(), kLines);
    }
    EXPECT_LE(most, qsizetype{kLines} * (kWidth + 1));
    const QStringList lines = Lines(pane);
    EXPECT_EQ(lines.size(), kLines);
    for (const QString& line : lines) ASSERT_LE(line.size(), kWidth);
    EXPECT_TRUE(flood.endsWith(lines.back()));
    // The same characters, broken into lines of the width, end the flood.
    EXPECT_TRUE(flood.endsWith(lines.mid(1).join(QString())));
    EXPECT_FALSE(pane.document()->isUndoRedoEnabled());
  }
}

}  // namespace
}  // namespace tarn

// The cost of one piece of modem text (3300 characters without a line end,
// what a fast modem hands on between two pane ticks) appended to the bounded
// pane after `prefix` characters already came, against a plain QPlainTextEdit
// given the same pieces. The bounded pane's time per piece stays flat however
// much came before (target: the 1 MB prefix within 1.5x of the empty one;
// measured about 4 ms and 5 ms a piece); the plain pane's grows with the line
// it lays out again (0.4 s a piece from the start, 1.9 s after 64 KiB).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "platform/BoundedTextPane.h"
#include "WindowBenchMain.h"

namespace {

constexpr int kPiece = 3300;

template <typename Pane>
void Append(Pane& pane, const QString& piece);

template <>
void Append(tarn::BoundedTextPane& pane, const QString& piece) {
  pane.appendText(piece);
}

template <>
void Append(QPlainTextEdit& pane, const QString& piece) {
  QTextCursor end(pane.document());
  end.movePosition(QTextCursor::End);
  end.insertText(piece);
  pane.setTextCursor(end);
}

template <typename Pane>
void BM_PieceAfterPrefix(benchmark::State& state) {
  const QString piece(kPiece, u'x');
  Pane pane;
  pane.resize(360, 160);
  pane.show();
  for (qint64 sent = 0; sent < state.range(0); sent += kPiece) Append(pane, piece);
  for (auto _ : state) {
    Append(pane, piece);
    QCoreApplication::processEvents();  // the layout and the paint the pane asks for
  }
  state.SetBytesProcessed(state.iterations() * kPiece);
}
BENCHMARK_TEMPLATE(BM_PieceAfterPrefix, tarn::BoundedTextPane)->Arg(0)->Arg(256 * 1024)->Arg(1 << 20);
// The plain pane only up to 64 KiB and a few pieces: each piece it is given
// makes its one line longer, and one piece soon takes seconds.
BENCHMARK_TEMPLATE(BM_PieceAfterPrefix, QPlainTextEdit)->Arg(0)->Arg(64 * 1024)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return tarn::RunWindowBenchmarks(argc, argv); }

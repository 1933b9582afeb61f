/*
 * Draws one keypad key and turns mouse and keyboard input on it into keyDown and keyUp signals
 * that carry the key's index. The pressed look is held in pressed_ and changes only through
 * showPressed, so the window decides when a key looks pressed. A mouse press reports where it was
 * clicked, while a keyboard press reports the key's centre.
 */
#include "panel/KeyPicture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/WindowRules.h"

namespace tarn {

KeyPicture::KeyPicture(int index, const QString& tooltip, const QString& legend, bool round, QWidget* parent)
    : QWidget(parent), index_(index), legend_(legend), round_(round) {
  setObjectName(QStringLiteral("ImgTasto%1").arg(index));
  setToolTip(tooltip);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(tooltip);
  MarkActing(this);  // a key sends a request: never a window's first focus
}

// Returning early when the look is unchanged skips a needless repaint on every display reply.
void KeyPicture::showPressed(bool pressed) {
  if (pressed_ == pressed) return;
  pressed_ = pressed;
  update();
}

void KeyPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 2-pixel inset keeps the 1.5-pixel rim inside the widget, so it is not clipped at the
  // edges.
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  const QColor face = pressed_ ? QColor(70, 78, 92) : QColor(214, 218, 226);
  const QColor rim = pressed_ ? QColor(30, 34, 40) : QColor(120, 126, 138);
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  // A pressed key has a darker top, and a released key is lighter at the top and darker at the
  // bottom, which reads as raised.
  g.setColorAt(0, pressed_ ? face.darker(120) : face.lighter(112));
  g.setColorAt(1, pressed_ ? face : face.darker(115));
  p.setPen(QPen(rim, 1.5));
  p.setBrush(g);
  if (round_) {
    p.drawEllipse(r);
  } else {
    p.drawRoundedRect(r, 7, 7);
  }
  QFont f = font();
  f.setBold(true);
  // Legends longer than four UTF-16 units use a 9-pixel font and shorter ones 13 pixels: "Menu"
  // gets 13 and "Reset" gets 9.
  f.setPixelSize(legend_.size() > 4 ? 9 : 13);
  p.setFont(f);
  p.setPen(pressed_ ? QColor(235, 235, 235) : QColor(40, 44, 52));
  p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, legend_);
}

void KeyPicture::mousePressEvent(QMouseEvent* e) {
  // The click's global position goes out with the press, so the window can place anything it opens
  // at the cursor.
  emit keyDown(index_, e->globalPosition().toPoint());
  e->accept();
}

void KeyPicture::mouseReleaseEvent(QMouseEvent* e) {
  emit keyUp(index_);
  e->accept();
}

namespace {
// Masking out KeypadModifier lets the keypad's Enter press the key. Any other modifier, such as
// Shift+Space, does not count, and the event goes to QWidget.
bool PressesKey(const QKeyEvent* e) {
  return (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
         (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
}  // namespace

void KeyPicture::keyPressEvent(QKeyEvent* e) {
  if (!PressesKey(e)) {
    // Keys that do not press this key, such as Tab or the arrows, go on to QWidget's normal
    // handling.
    QWidget::keyPressEvent(e);
    return;
  }
  // A held key repeats its press: one press, as a held mouse button gives.
  if (!e->isAutoRepeat()) emit keyDown(index_, mapToGlobal(rect().center()));
  e->accept();
}

void KeyPicture::keyReleaseEvent(QKeyEvent* e) {
  if (!PressesKey(e)) {
    QWidget::keyReleaseEvent(e);
    return;
  }
  // Auto-repeat releases are ignored for the same reason as the repeated presses, so one hold
  // gives one keyUp.
  if (!e->isAutoRepeat()) emit keyUp(index_);
  e->accept();
}

}  // namespace tarn

#include "platform/ChoiceComboBox.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

namespace tarn {

ChoiceComboBox::ChoiceComboBox(QWidget* parent) : QComboBox(parent) {
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (!choosing_) return;  // a typed text that matches an item
    choosing_ = false;
    emit chosen(index);
  });
}

void ChoiceComboBox::hidePopup() {
  // A pick in the list closes the list, then activates the item, in the same
  // event; a list closed without a pick activates nothing.
  choosing_ = true;
  QComboBox::hidePopup();
  QTimer::singleShot(0, this, [this] { choosing_ = false; });
}

void ChoiceComboBox::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      choosing_ = true;
      QComboBox::keyPressEvent(e);
      choosing_ = false;
      return;
    default:
      QComboBox::keyPressEvent(e);
  }
}

void ChoiceComboBox::wheelEvent(QWheelEvent* e) {
  choosing_ = true;
  QComboBox::wheelEvent(e);
  choosing_ = false;
}

}  // namespace tarn

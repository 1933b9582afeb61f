#pragma once
// An editable combo box that tells a choice in its list apart from typing.
// QComboBox::activated also fires when a typed text that matches an item is
// confirmed (Enter, or the focus leaving the field): a window that loads a
// record on a choice would replace what the user typed and chose elsewhere.
// chosen() fires only for an item picked in the drop-down list, or stepped to
// with the arrow keys or the wheel.

#include <QComboBox>

namespace tarn {

class ChoiceComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit ChoiceComboBox(QWidget* parent = nullptr);

  void hidePopup() override;

 signals:
  void chosen(int index);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  bool choosing_ = false;  // the activation under way comes from the list
};

}  // namespace tarn

#pragma once
// One key of the mirrored keypad (ImgTasto(i)): a picture with a released and
// a pressed look. It reports presses and releases with the key's index; what a
// press does is the main window's business. The keyboard presses it too: Tab
// reaches it, Space or Return press it (at its middle, where a function key's
// menu then opens) and their release releases it.

#include <QWidget>

namespace tarn {

class KeyPicture : public QWidget {
  Q_OBJECT
 public:
  KeyPicture(int index, const QString& tooltip, const QString& legend, bool round, QWidget* parent = nullptr);

  int index() const { return index_; }
  bool showsPressed() const { return pressed_; }
  // imgTastoON / imgTastoOFF: redraws only when the look changes.
  void showPressed(bool pressed);

 signals:
  void keyDown(int index, QPoint globalPos);
  void keyUp(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  int index_;
  QString legend_;
  bool round_;
  bool pressed_ = false;
};

}  // namespace tarn

#pragma once
// A small round lamp of the front panel. Its colour is a 0x00BBGGRR value,
// as the link's lamp states give it; it repaints only when the colour changes.

#include <QWidget>
#include <cstdint>

namespace tarn {

// 0x00BBGGRR -> QColor
QColor ColourFromBgr(std::uint32_t bgr);

class Lamp : public QWidget {
  Q_OBJECT
 public:
  explicit Lamp(QWidget* parent = nullptr, std::uint32_t colour = 0);

  void setColour(std::uint32_t bgr);
  std::uint32_t colour() const { return colour_; }

  QSize sizeHint() const override { return {16, 16}; }
  QSize minimumSizeHint() const override { return {8, 8}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint32_t colour_;
};

}  // namespace tarn

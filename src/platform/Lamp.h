#pragma once
// A small round lamp of the front panel. Its colour is a 0x00BBGGRR value,
// as the link's lamp states give it; it repaints only when the colour changes.
//
// A lamp that blinks repaints often. Given what lies under it (setBackdrop),
// the lamp paints every pixel of its rectangle itself, so the widgets under
// it are not painted again when it changes, and it keeps what it draws: its
// face in each of its last two colours is drawn once into a pixmap, and a
// repaint is one copy.

#include <QPixmap>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace tarn {

// 0x00BBGGRR -> QColor
QColor ColourFromBgr(std::uint32_t bgr);
// Black or white, whichever stands out from a background colour: what is
// drawn over a surface of that colour (a mark, a focus frame) in order to be seen.
QColor ContrastColour(const QColor& background);

class Lamp : public QWidget {
  Q_OBJECT
 public:
  explicit Lamp(QWidget* parent = nullptr, std::uint32_t colour = 0);

  void setColour(std::uint32_t bgr);
  // The same, painted at once rather than on the next pass of the event loop:
  // for a lamp that changes alone in the handler that changes it (a flash),
  // so the change costs no pass of the loop of its own.
  void setColourNow(std::uint32_t bgr);
  std::uint32_t colour() const { return colour_; }

  // Draws what lies under the lamp into the painter, in the lamp's own
  // coordinates, covering the lamp's whole rectangle; from then on the lamp
  // is opaque. An empty function gives the see-through lamp back.
  // Call it again when what lies under the lamp changed.
  using Backdrop = std::function<void(QPainter&)>;
  void setBackdrop(Backdrop backdrop);

  QSize sizeHint() const override { return {16, 16}; }
  QSize minimumSizeHint() const override { return {8, 8}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;  // a lamp with a backdrop has a new one

 private:
  // The lamp as drawn in one colour, at one size and pixel ratio.
  struct Face {
    std::uint32_t colour = 0;
    QPixmap pixmap;
  };
  void drawDisc(QPainter& p) const;
  const QPixmap& face();
  void forgetFaces();

  std::uint32_t colour_;
  Backdrop backdrop_;
  std::array<Face, 2> faces_;  // a blinking lamp has two colours
  std::size_t newest_ = 0;     // the face drawn last
};

}  // namespace tarn

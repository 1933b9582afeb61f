#include "platform/Lamp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QTest>

namespace tarn {
namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST(LampTest, ShowsTheBgrColourInItsCentre) {
  struct Case {
    std::uint32_t bgr;
    QColor rgb;
  } cases[] = {
      {0x0000FF, QColor(255, 0, 0)},   {0x000040, QColor(64, 0, 0)},  {0x00C000, QColor(0, 192, 0)},
      {0x004000, QColor(0, 64, 0)},    {0xC0E0FF, QColor(255, 224, 192)}, {0xFF0000, QColor(0, 0, 255)},
  };
  Lamp lamp;
  lamp.resize(16, 16);
  for (const Case& c : cases) {
    lamp.setColour(c.bgr);
    EXPECT_EQ(lamp.colour(), c.bgr);
    const QImage image = lamp.grab().toImage();
    EXPECT_EQ(image.pixelColor(8, 8), c.rgb) << std::hex << c.bgr;
  }
}

TEST(LampTest, RepaintsOnlyWhenTheColourChanges) {
  Lamp lamp(nullptr, 0x000040);
  lamp.resize(16, 16);
  lamp.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&lamp));
  PaintCounter counter;
  lamp.installEventFilter(&counter);
  QApplication::processEvents();
  counter.paints = 0;

  for (int i = 0; i < 5; ++i) {
    lamp.setColour(0x000040);
    QApplication::processEvents();
  }
  EXPECT_EQ(counter.paints, 0);

  lamp.setColour(0x0000FF);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
}

}  // namespace
}  // namespace tarn

#include "platform/Lamp.h"
#include "support/WaitBounds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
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

TEST(LampTest, ALampOnABackdropShowsItAroundTheDiscInEveryColour) {
  // The lamp sits on a picture that it draws itself; blinking, and after the
  // picture changed, it shows the colour of the moment on the picture of the
  // moment, never a face it drew before.
  QColor under(10, 20, 30);
  Lamp lamp(nullptr, 0x004000);
  lamp.resize(16, 16);
  lamp.setBackdrop([&under](QPainter& p) { p.fillRect(QRect(0, 0, 16, 16), under); });
  EXPECT_TRUE(lamp.testAttribute(Qt::WA_OpaquePaintEvent));
  struct Step {
    std::uint32_t bgr;
    QColor centre;
    QColor newUnder;  // invalid: the backdrop stays
  } steps[] = {
      {0x004000, QColor(0, 64, 0), {}},      {0x00C000, QColor(0, 192, 0), {}},
      {0x004000, QColor(0, 64, 0), {}},      {0x00C000, QColor(0, 192, 0), {}},
      {0x0000FF, QColor(255, 0, 0), {}},     {0x00C000, QColor(0, 192, 0), QColor(200, 100, 50)},
      {0x004000, QColor(0, 64, 0), {}},
  };
  for (const Step& st : steps) {
    if (st.newUnder.isValid()) {
      under = st.newUnder;
      lamp.setBackdrop([&under](QPainter& p) { p.fillRect(QRect(0, 0, 16, 16), under); });
    }
    lamp.setColour(st.bgr);
    const QImage image = lamp.grab().toImage();
    EXPECT_EQ(image.pixelColor(8, 8), st.centre) << std::hex << st.bgr;
    EXPECT_EQ(image.pixelColor(0, 0), under) << std::hex << st.bgr;
    EXPECT_EQ(image.pixelColor(15, 15), under) << std::hex << st.bgr;
  }
  // Without a backdrop the lamp is see-through again.
  lamp.setBackdrop({});
  EXPECT_FALSE(lamp.testAttribute(Qt::WA_OpaquePaintEvent));
  EXPECT_EQ(lamp.grab().toImage().pixelColor(8, 8), QColor(0, 64, 0));
}

TEST(LampTest, RepaintsOnlyWhenTheColourChanges) {
  Lamp lamp(nullptr, 0x000040);
  lamp.resize(16, 16);
  lamp.show();
  ASSERT_TRUE(testing::WaitForExposed(&lamp));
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

  // A flash is painted before the call returns, and only when it changes the colour.
  lamp.setColourNow(0x000040);
  EXPECT_EQ(counter.paints, 2);
  EXPECT_EQ(lamp.colour(), 0x000040u);
  lamp.setColourNow(0x000040);
  QApplication::processEvents();
  EXPECT_EQ(counter.paints, 2);
}

}  // namespace
}  // namespace tarn

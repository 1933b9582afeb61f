#include "panel/FrontPanelView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <tuple>
#include <utility>

#include "panel/FrontPanelModel.h"
#include "panel/KeyPicture.h"
#include "platform/Lamp.h"
#include "platform/Twips.h"
#include "platform/TwipsRect.h"
#include "platform/WindowRules.h"

namespace tarn {
namespace {

// The window's design measures are in twips.
constexpr int px(int twips) { return TwipsToPixels(twips); }

// The design client area, and the outputs band below it.
constexpr int kClientWidthTw = 10800;
constexpr int kClientHeightTw = 3330;
constexpr int kBandTopTw = 3360;
constexpr int kBandHeightTw = 735;
constexpr int kBandMarginTw = 100;

// A lamp on its design place; very flat design shapes get a readable size.
Lamp* lampAt(QWidget* parent, const char* name, QRect place, std::uint32_t colour) {
  auto* lamp = new Lamp(parent, colour);
  lamp->setObjectName(QString::fromLatin1(name));
  const int side = std::max(place.height(), 12);
  lamp->setGeometry(QRect(0, 0, std::max(place.width(), side), side).translated(place.center() - QPoint(std::max(place.width(), side) / 2, side / 2)));
  return lamp;
}

// The picture of the controller's front panel (Image1), drawn behind the
// display, the keys and the lamps; the outputs band (Shape1) below it.
class FrontPanelPicture : public QWidget {
 public:
  explicit FrontPanelPicture(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    // It paints every pixel (the window's back colour in its corners), so the
    // panel under it is not painted again when a lamp on it changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // True when the back colour changed.
  bool setBack(const QColor& back) {
    if (back == back_) return false;
    back_ = back;
    cache_ = QPixmap();
    update();
    return true;
  }

  // What the picture shows under `place` (in this widget's coordinates),
  // drawn at the painter's origin: the backdrop of a lamp that sits on it.
  void paintUnder(QPainter& p, const QRect& place) {
    const QPixmap& picture = rendered();
    const qreal ratio = picture.devicePixelRatio();
    p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(place.size())), picture,
                 QRectF(QPointF(place.topLeft()) * ratio, QSizeF(place.size()) * ratio));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QPixmap& picture = rendered();
    const qreal ratio = picture.devicePixelRatio();
    QPainter p(this);
    p.drawPixmap(e->rect(), picture, QRectF(QRectF(e->rect()).topLeft() * ratio, QSizeF(e->rect().size()) * ratio));
  }

 private:
  // The picture is drawn once per size into a pixmap, so that what is painted
  // over it (the display box, a label) repaints the picture under it as a
  // copy, not as a redraw of gradients and texts.
  const QPixmap& rendered() {
    const qreal ratio = devicePixelRatioF();
    if (cache_.isNull() || cache_.size() != size() * ratio || cache_.devicePixelRatio() != ratio) {
      cache_ = QPixmap(size() * ratio);
      cache_.setDevicePixelRatio(ratio);
      cache_.fill(back_);
      QPainter p(&cache_);
      draw(p);
    }
    return cache_;
  }

  void draw(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF image1 = TwipsRect(90, 120, 10635, 3030);
    QLinearGradient g(image1.topLeft(), image1.bottomLeft());
    g.setColorAt(0, QColor(66, 74, 88));
    g.setColorAt(1, QColor(38, 43, 52));
    p.setPen(QPen(QColor(20, 22, 28), 2));
    p.setBrush(g);
    p.drawRoundedRect(image1, 12, 12);

    // Logo over the super-user click area (Image2).
    const QRectF logo = TwipsRect(750, 240, 1065, 945);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 32, 38));
    p.drawRoundedRect(logo.adjusted(4, 6, -4, -6), 6, 6);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(logo, Qt::AlignCenter, QStringLiteral("TARN\nCONTROL"));

    // Bezel of the display.
    p.setPen(QPen(QColor(14, 16, 20), 2));
    p.setBrush(QColor(24, 27, 33));
    p.drawRoundedRect(QRectF(TwipsRect(3360, 840, 4095, 1065)).adjusted(-10, -10, 10, 10), 6, 6);

    // Legends under the lamps and beside the link lamps.
    f.setPixelSize(9);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(200, 205, 214));
    p.drawText(QRectF(TwipsRect(600, 1760, 1400, 200)), Qt::AlignCenter,
               QStringLiteral("POMPE      ALARME"));
    p.drawText(QRectF(TwipsRect(9500, 1840, 700, 200)), Qt::AlignCenter, QStringLiteral("TX  ERR"));
  }

  QPixmap cache_;
  QColor back_ = Qt::transparent;
};

// The outputs band (Shape1) with its lamps' captions.
class OutputsBand : public QWidget {
 public:
  explicit OutputsBand(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Shape1")); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 22, 28), 1));
    p.setBrush(QColor(52, 58, 70));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  }
};

}  // namespace

FrontPanelView::FrontPanelView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("panel"));
  setAutoFillBackground(true);
  setBackColour(kBackGeneration2);

  auto* picture = new FrontPanelPicture(this);
  picture->setGeometry(0, 0, px(kClientWidthTw), px(kClientHeightTw));
  picture_ = picture;
  picture->setBack(palette().color(QPalette::Window));

  text1_ = new QPlainTextEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->setGeometry(TwipsRect(3360, 840, 4095, 1065));
  text1_->setReadOnly(true);
  text1_->setFrameShape(QFrame::NoFrame);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text1_->setTextInteractionFlags(Qt::NoTextInteraction);
  text1_->setFocusPolicy(Qt::NoFocus);
  text1_->document()->setDocumentMargin(2);
  text1_->document()->setUndoRedoEnabled(false);  // a display keeps no history of its texts
  QFont mono(QStringLiteral("Courier New"));
  mono.setStyleHint(QFont::TypeWriter);
  mono.setBold(true);
  mono.setPointSize(20);
  // The two lines of 16 characters must fit the box whatever monospace font
  // stands in for Courier New.
  while (mono.pointSize() > 8 && (QFontMetrics(mono).horizontalAdvance(QString(16, QLatin1Char('M'))) >
                                      text1_->width() - 6 ||
                                  QFontMetrics(mono).lineSpacing() * 2 > text1_->height() - 4)) {
    mono.setPointSize(mono.pointSize() - 1);
  }
  text1_->setFont(mono);
  QPalette lcd = text1_->palette();
  lcd.setColor(QPalette::Base, QColor(150, 190, 80));
  lcd.setColor(QPalette::Text, QColor(20, 30, 10));
  text1_->setPalette(lcd);

  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setGeometry(TwipsRect(8640, 300, 1935, 225));
  label1_->setAlignment(Qt::AlignCenter);
  label1_->setAutoFillBackground(true);
  QPalette lp = label1_->palette();
  lp.setColor(QPalette::Window, QColor(24, 27, 33));
  lp.setColor(QPalette::WindowText, QColor(255, 200, 60));
  label1_->setPalette(lp);
  QFont lf = label1_->font();
  lf.setBold(true);
  lf.setPixelSize(10);
  label1_->setFont(lf);

  struct KeyDesign {
    const char* tooltip;
    const char* legend;
    QRect place;
    bool round;
  };
  const KeyDesign keys[6] = {
      {"menu", "MENU", TwipsRect(2220, 390, 840, 825), false},
      {"sous-menu", "SOUS\nMENU", TwipsRect(2160, 1980, 870, 840), false},
      {"Oui +", "+", TwipsRect(4260, 2370, 615, 615), true},
      {"Non -", "\u2212", TwipsRect(5940, 2370, 615, 615), true},
      {"Choc thermique", "CHOC", TwipsRect(7680, 1920, 1020, 915), false},
      {"Relance de jour", "RELANCE", TwipsRect(7770, 390, 855, 855), false},
  };
  for (int i = 0; i < 6; ++i) {
    auto* key = new KeyPicture(i, QString::fromUtf8(keys[i].tooltip), QString::fromUtf8(keys[i].legend),
                               keys[i].round, this);
    key->setGeometry(keys[i].place);
    connect(key, &KeyPicture::keyDown, this, &FrontPanelView::keyDown);
    connect(key, &KeyPicture::keyUp, this, &FrontPanelView::keyUp);
    keys_[i] = key;
  }

  // The logo area: Shift + click while idle opens the super-user path; from
  // the keyboard, Tab reaches the logo and Shift+Return (or Shift+Space) is
  // its Shift + click, Return or Space its plain click.
  class ClickArea : public QWidget {
   public:
    ClickArea(QWidget* parent, std::function<void(Qt::KeyboardModifiers)> onClick)
        : QWidget(parent), onClick_(std::move(onClick)) {
      setFocusPolicy(Qt::StrongFocus);
      setAccessibleName(QStringLiteral("Tarn Control"));
      MarkActing(this);
    }

   protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
      if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_(e->modifiers());
    }
    void keyPressEvent(QKeyEvent* e) override {
      const int key = e->key();
      const Qt::KeyboardModifiers others = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
      if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && others == Qt::NoModifier) {
        if (!e->isAutoRepeat()) onClick_(e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
      }
      QWidget::keyPressEvent(e);
    }

   private:
    std::function<void(Qt::KeyboardModifiers)> onClick_;
  };
  auto* image2 = new ClickArea(this, [this](Qt::KeyboardModifiers m) { emit logoClicked(m); });
  image2->setObjectName(QStringLiteral("Image2"));
  image2->setGeometry(TwipsRect(750, 240, 1065, 945));

  struct LampDesign {
    Lamp* FrontPanelView::*lamp;
    const char* name;
    QRect place;
    std::uint32_t colour;  // BGR, the lamp's start colour
  };
  const LampDesign lamps[] = {
      {&FrontPanelView::shape2_, "Shape2", TwipsRect(720, 1560, 315, 165), kGreenOff},
      {&FrontPanelView::shape3_, "Shape3", TwipsRect(1140, 1560, 315, 165), kOutputOff},
      {&FrontPanelView::shpLedAllarme_, "shpLedAllarme", TwipsRect(1560, 1560, 315, 165), kAlarmOff},
      {&FrontPanelView::shpTX_, "shpTX", TwipsRect(9690, 1680, 165, 135), kGreenOff},
      {&FrontPanelView::shpCommErr_, "shpCommErr", TwipsRect(9870, 1680, 165, 135), kCommErrDesign},
  };
  static_assert(std::size(lamps) == std::tuple_size_v<decltype(lampsOnPicture_)>);
  // The lamps on the picture draw the picture under them themselves: the send
  // lamp flashes for every frame, and its flash then repaints the lamp alone.
  for (std::size_t i = 0; i < std::size(lamps); ++i) {
    this->*lamps[i].lamp = lampAt(this, lamps[i].name, lamps[i].place, lamps[i].colour);
    lampsOnPicture_[i] = this->*lamps[i].lamp;
  }
  giveLampsTheirBackdrop();

  auto* band = new OutputsBand(this);
  band->setGeometry(TwipsRect(90, kBandTopTw, 10635, kBandHeightTw));
  const char* captions[8] = {"Al1 - Al2", "C1 - C2", "T21 - T22", "T11 - T12",
                             "F4 - Y6",   "F4 - Y5", "CT1 - CT2", "T31 - T33"};
  const int lampLeft[4] = {2520, 3990, 5490, 7020};
  for (int i = 0; i < 8; ++i) {
    const int left = lampLeft[i / 2];
    const int top = i % 2 == 0 ? 3480 : 3750;
    const std::string name = "shpOut" + std::to_string(i);
    shpOut_[i] = lampAt(this, name.c_str(), TwipsRect(left, top, 315, 165), kGreenOff);
    auto* caption = new QLabel(QString::fromUtf8(captions[i]), this);
    caption->setObjectName(QStringLiteral("lblOut%1").arg(i));
    caption->setGeometry(TwipsRect(left + 360, top - 30, 1100, 225));
    QPalette cp = caption->palette();
    cp.setColor(QPalette::WindowText, QColor(220, 224, 232));
    caption->setPalette(cp);
  }

  setFixedSize(panelSize(false));
}

QSize FrontPanelView::panelSize(bool outputsShown) {
  const int height = px(kClientHeightTw) + (outputsShown ? px(kBandHeightTw + kBandMarginTw) : 0);
  return {px(kClientWidthTw), height};
}

void FrontPanelView::setOutputsShown(bool shown) { setFixedSize(panelSize(shown)); }

void FrontPanelView::setBackColour(std::uint32_t bgr) {
  QPalette p = palette();
  p.setColor(QPalette::Window, ColourFromBgr(bgr));
  setPalette(p);
  if (picture_ != nullptr && static_cast<FrontPanelPicture*>(picture_)->setBack(ColourFromBgr(bgr))) {
    giveLampsTheirBackdrop();
  }
}

void FrontPanelView::giveLampsTheirBackdrop() {
  auto* picture = static_cast<FrontPanelPicture*>(picture_);
  for (Lamp* lamp : lampsOnPicture_) {
    if (lamp == nullptr) continue;
    lamp->setBackdrop([picture, lamp](QPainter& p) { picture->paintUnder(p, lamp->geometry()); });
  }
}

void FrontPanelView::showDisplay(const DisplayState& d) {
  QString shown = QString::fromStdString(ShownDisplayText(d)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (shown != shownText_) setDisplayText(shown);
  const QString cycle = QString::fromStdString(CycleText(d.CycleState));
  if (label1_->text() != cycle) label1_->setText(cycle);
  const auto outputs = OutputLampColours(d.PanelLeds);
  for (int i = 0; i < 8; ++i) shpOut_[i]->setColour(outputs[i]);  // a lamp repaints only on a change
  shpLedAllarme_->setColour(AlarmLampColour(d.PanelLeds));
}

void FrontPanelView::setDisplayText(const QString& text) {
  // A reply mostly changes one line of the two (the second turns through the
  // probes): only the lines that differ are replaced, which spares the box a
  // rebuild of its whole document and a layout of the line that stayed.
  const QString previous = std::exchange(shownText_, text);
  const QStringList now = text.split(QLatin1Char('\n'));
  const QStringList before = previous.split(QLatin1Char('\n'));
  QTextDocument* doc = text1_->document();
  if (previous.isEmpty() || before.size() != now.size() || doc->blockCount() != now.size() ||
      doc->toPlainText() != previous) {
    text1_->setPlainText(text);
    doc->setUndoRedoEnabled(false);  // a display keeps no history of its texts
    return;
  }
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  for (int i = 0; i < now.size(); ++i) {
    if (now[i] == before[i]) continue;
    const QTextBlock block = doc->findBlockByNumber(i);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(now[i]);
  }
  cursor.endEditBlock();
}

void FrontPanelView::showDisconnected() {
  shownText_.clear();
  text1_->clear();
  label1_->setText(QString::fromLatin1(kNoCycleText));
  shpLedAllarme_->setColour(kAlarmOff);
}

// The send lamp flashes for every frame, alone in the lamp timer's handler.
void FrontPanelView::setSendLamp(bool on) { shpTX_->setColourNow(SendLampColour(on)); }
void FrontPanelView::setCommErrLamp(std::optional<bool> error) { shpCommErr_->setColour(CommErrLampColour(error)); }
void FrontPanelView::setSolarPumpLamp(bool on) { shape2_->setColour(SolarPumpLampColour(on)); }

void FrontPanelView::showKeyPressed(int index, bool pressed) { keys_.at(static_cast<std::size_t>(index))->showPressed(pressed); }

}  // namespace tarn

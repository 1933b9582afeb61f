#pragma once
// The mirrored front panel of the connected controller: the picture, the
// two-line display, the cycle label, the six keys, the lamps and the outputs
// band below it. It shows what the window hands it and redraws only what
// changed; the lamp colours come from FrontPanelModel, beside it.

#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "link/Shared.h"

class QLabel;
class QPlainTextEdit;

namespace tarn {

class KeyPicture;
class Lamp;

class FrontPanelView : public QWidget {
  Q_OBJECT
 public:
  explicit FrontPanelView(QWidget* parent = nullptr);

  // The display reply: the two lines, the cycle label, the output and alarm lamps.
  void showDisplay(const DisplayState& d);
  // Disconnected: display emptied, cycle label "---------", alarm lamp off
  // (the output lamps keep their colours).
  void showDisconnected();
  // The link's lamps.
  void setSendLamp(bool on);
  void setCommErrLamp(std::optional<bool> error);
  void setSolarPumpLamp(bool on);

  void setBackColour(std::uint32_t bgr);
  // "Affichage &Sortie": the outputs band below the panel, or not.
  void setOutputsShown(bool shown);
  static QSize panelSize(bool outputsShown);
  void showKeyPressed(int index, bool pressed);

 signals:
  void keyDown(int index, QPoint globalPos);
  void keyUp(int index);
  void logoClicked(Qt::KeyboardModifiers modifiers);  // Image2, the super-user path

 private:
  void giveLampsTheirBackdrop();
  void setDisplayText(const QString& text);

  QWidget* picture_ = nullptr;  // Image1
  QPlainTextEdit* text1_ = nullptr;
  QLabel* label1_ = nullptr;
  QString shownText_;              // what Text1 holds, so an unchanged reply redraws nothing
  std::array<KeyPicture*, 6> keys_{};
  std::array<Lamp*, 8> shpOut_{};
  Lamp* shape2_ = nullptr;         // solar-pump lamp of family 8
  Lamp* shape3_ = nullptr;         // dark yellow, never changed
  Lamp* shpLedAllarme_ = nullptr;  // alarm
  Lamp* shpTX_ = nullptr;          // send lamp
  Lamp* shpCommErr_ = nullptr;     // link-error lamp
  std::array<Lamp*, 5> lampsOnPicture_{};  // the lamps that sit on Image1
};

}  // namespace tarn

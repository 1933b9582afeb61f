#pragma once
// A control's design rectangle, given in twips, as a rectangle in logical
// pixels (see Twips.h for the scale).

#include <QRect>

#include "platform/Twips.h"

namespace tarn {

inline QRect TwipsRect(int left, int top, int width, int height) {
  return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace tarn

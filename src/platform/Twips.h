#pragma once
// Window positions and sizes given in twips are laid out at 15 twips per
// logical pixel, whatever the screen's DPI, so every window keeps the
// proportions it was designed with.

namespace tarn {

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel (halves up).
constexpr int TwipsToPixels(int twips) {
  return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                    : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

}  // namespace tarn

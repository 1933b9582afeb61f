#pragma once
// Where the synoptic lays its probe labels, flow label and output lamps over the
// picture of an installation type: one row of positions per type, keyed by the
// installation family the controller reports and the type's 1-based number in
// that family's list. Positions are in twips from the top left corner of the
// picture; 15 twips make one picture pixel. Qt-free: the window and the picture
// tool both read it.

#include <array>
#include <cstdint>
#include <optional>

#include "common/HistoryFile.h"  // kProbeCount
#include "platform/Twips.h"  // TwipsToPixels: 15 twips a picture pixel

namespace tarn {

// One position, in twips. (0, 0) means the row does not use the control.
struct TwipPoint {
  int Left = 0;
  int Top = 0;
  bool operator==(const TwipPoint&) const = default;
};

// The 17 controls a row places, in the order of a row: the five probe labels,
// the flow label, then the lamps imgLedOUT(0..10).
inline constexpr int kSynopticFlowLabel = kProbeCount;
inline constexpr int kSynopticLabels = kProbeCount + 1;
inline constexpr int kSynopticLamps = 11;
inline constexpr int kSynopticControls = kSynopticLabels + kSynopticLamps;
// The placement adds the two captions that follow lamps 0 and 6.
inline constexpr int kSynopticPlacements = kSynopticControls + 2;
inline constexpr int kPlaceDefaut = kSynopticControls;     // lblDefaut, beside lamp 0 (AL1)
inline constexpr int kPlaceChoc = kSynopticControls + 1;   // lblChoc, beside lamp 6 (CT1)
// Index of lamp k in a row or a placement.
constexpr int LampSlot(int lamp) { return kSynopticLabels + lamp; }

// Object names of the 19 placed controls, in placement order.
extern const std::array<const char*, kSynopticPlacements> kSynopticControlNames;
// What the picture tool writes beside each position: S1 ... Débit, AL1 ... T3 (UTF-8).
extern const std::array<const char*, kSynopticControls> kSynopticMarkerNames;

struct SynopticRow {
  std::uint8_t Family = 0;   // 1, 2, 4 or 8
  std::uint8_t Number = 0;   // 1-based position in the family's list
  const char* Name = "";     // the installation type's name in the chooser's list
  std::array<TwipPoint, kSynopticControls> Places{};
};

// The 18 rows, in the order 1.1 .. 1.9, 2.1 .. 2.3, 4.1, 4.2, 8.1 .. 8.4.
extern const std::array<SynopticRow, 18> SynopticLayout;

// The row of (family, number), or nothing.
const SynopticRow* FindSynopticRow(int family, int number);


// Sizes of the placed controls in picture pixels, shared by the window and the
// picture tool so that a placeholder's boxes are the controls' own.
struct PixelSize {
  int Width = 0;
  int Height = 0;
};
inline constexpr PixelSize kProbeLabelSize{60, 16};
inline constexpr PixelSize kFlowLabelSize{76, 16};
inline constexpr PixelSize kLampSize{16, 16};
inline constexpr PixelSize kCaptionSize{104, 16};  // lblDefaut, lblChoc
PixelSize SynopticControlSize(int placement);
// The placeholder pictures (room for every row) and the synoptic's built-in
// picture; the chooser's thumbnail box (3045 x 3495 twips).
inline constexpr PixelSize kPlaceholderPictureSize{840, 640};
inline constexpr PixelSize kThumbnailBoxSize{203, 233};

// The caption that follows a lamp stands this far from it, in twips.
inline constexpr int kCaptionOffsetLeft = 240;
inline constexpr int kCaptionOffsetTop = 20;

// Where one control stands and whether it shows; x and y are picture pixels.
struct SynopticPlacement {
  TwipPoint Twips;
  int x = 0;
  int y = 0;
  bool Visible = false;
};

// The placement of a row: 17 controls, then lblDefaut and lblChoc. A pair
// without a row places all 17 at (0, 0), hidden; the captions are placed from
// their lamps even when hidden.
std::array<SynopticPlacement, kSynopticPlacements> PlaceSynopticControls(int family, int number);

// Whether a placement writes text over the picture: the five probe labels, the
// flow label and the captions beside lamps 0 and 6.
constexpr bool IsTextPlacement(int placement) { return placement < kSynopticLabels || placement >= kSynopticControls; }

// Where a text of a placement is written, in picture pixels: [Left, Right) by
// [Top, Top + Height). A lamp of the row may lie over a text's box (4.2 puts
// lamp 5 over the left end of S5): no glyph may then lie on the lamp, or a
// minus drawn on a dark lamp reads as no minus at all. The room moves right
// past a lamp over the left half of the box, and left before a lamp over its
// right half, keeping the box's width either way, so that the widest value
// still fits. Without lamps it is the control's box.
struct TextRoom {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Height = 0;
  int Width() const { return Right - Left; }
};
// The gap kept between a lamp and a text, pixels.
inline constexpr int kTextGapToLamp = 2;
TextRoom TextRoomOf(const std::array<SynopticPlacement, kSynopticPlacements>& placed, int placement);
// The room of every text placement of a row (family, number); the other
// placements get an empty room.
std::array<TextRoom, kSynopticPlacements> TextRooms(int family, int number);

// Before the first placement the labels stand at the positions of row 8.4.
const SynopticRow& SynopticDesignRow();

}  // namespace tarn

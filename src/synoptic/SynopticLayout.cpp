/*
 * Holds the catalogue of installation types with the twip positions of each type's labels and
 * lamps, the object and marker names of those controls, and the geometry derived from them.
 * FindSynopticRow is the one lookup that PlaceSynopticControls and SynopticDesignRow build on.
 * PlaceSynopticControls turns a row into pixel placements plus two captions positioned from lamps
 * 0 and 6. TextRoomOf then shifts each text box clear of the visible lamps in those placements,
 * and TextRooms runs both steps for a whole row. The name arrays are built at static
 * initialisation from the probe labels followed by fixed names.
 */
#include "synoptic/SynopticLayout.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "common/HistoryFile.h"  // kProbeCount, kProbeLabels

namespace tarn {
namespace {

// A list that starts with one entry a probe, in the probes' order, and goes on
// with `rest`.
template <std::size_t N>
constexpr std::array<const char*, kProbeCount + N> ProbesThen(const std::array<const char*, kProbeCount>& probes,
                                                              const std::array<const char*, N>& rest) {
  // Value-initialised, so every slot is null before the two copy loops fill it; the probes take
  // indices 0 to kProbeCount - 1 and `rest` follows straight after them.
  std::array<const char*, kProbeCount + N> out{};
  for (std::size_t i = 0; i < kProbeCount; ++i) out[i] = probes[i];
  for (std::size_t i = 0; i < N; ++i) out[kProbeCount + i] = rest[i];
  return out;
}

// The probe labels' object names: "lbl" and the probe's label.
const std::array<std::string, kProbeCount> kProbeLabelObjectNames = [] {
  std::array<std::string, kProbeCount> names;
  // Each name is "lbl" followed by the probe's label, so the label S1 gives "lblS1".
  for (std::size_t i = 0; i < kProbeCount; ++i) names[i] = std::string("lbl") + kProbeLabels[i];
  return names;
}();

// Returns pointers into kProbeLabelObjectNames, which is defined earlier in this file and is
// therefore initialised first and lives for the whole program, so the pointers kept in
// kSynopticControlNames stay valid.
std::array<const char*, kProbeCount> ProbeLabelObjectNames() {
  std::array<const char*, kProbeCount> names{};
  for (std::size_t i = 0; i < kProbeCount; ++i) names[i] = kProbeLabelObjectNames[i].c_str();
  return names;
}

}  // namespace

// The inner array is sized kSynopticPlacements - kProbeCount, so with the five probe labels the
// result has the 19 placement names; an extra name fails to compile, while a missing one leaves a
// trailing null pointer.
const std::array<const char*, kSynopticPlacements> kSynopticControlNames =
    ProbesThen(ProbeLabelObjectNames(), std::array<const char*, kSynopticPlacements - kProbeCount>{
                                            "lblDebit", "imgLedOUT0", "imgLedOUT1", "imgLedOUT2", "imgLedOUT3",
                                            "imgLedOUT4", "imgLedOUT5", "imgLedOUT6", "imgLedOUT7", "imgLedOUT8",
                                            "imgLedOUT9", "imgLedOUT10", "lblDefaut", "lblChoc"});

// The lamp markers run AL1 to T3 for lamps 0 to 7, then lamps 8, 9 and 10 repeat T1, Y5 and C1,
// the markers of lamps 3, 5 and 1. The same sizing rule holds: an extra name fails to compile and
// a missing one leaves a null.
const std::array<const char*, kSynopticControls> kSynopticMarkerNames =
    ProbesThen(kProbeLabels, std::array<const char*, kSynopticControls - kProbeCount>{
                                 "D\xC3\xA9" "bit", "AL1", "C1", "T2", "T1", "Y6", "Y5", "CT1", "T3", "T1", "Y5",
                                 "C1"});

// Per row: lblS1, lblSP, lblS3, lblS4, lblS5, lblDebit, then lamps 0..10, each
// (Left, Top) in twips. The values are the drawings' own, odd ones included.
const std::array<SynopticRow, 18> SynopticLayout = {{
    {1, 1, "Alvero",
     {{{540, 2940}, {6600, 4590}, {7410, 1500}, {7590, 2460}, {7200, 5940}, {7200, 5760}, {120, 180}, {6750, 3990}, {600, 3450}, {600, 5490}, {0, 0}, {3780, 6000}, {120, 390}, {0, 0}, {3600, 5250}, {900, 6000}, {0, 0}}}},
    {1, 2, "Birsk",
     {{{1590, 3180}, {3870, 3750}, {4470, 2409}, {4380, 4080}, {7200, 7200}, {4680, 6360}, {120, 180}, {4080, 3360}, {0, 0}, {360, 6090}, {0, 0}, {2490, 7980}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 3, "Corvath",
     {{{2550, 3210}, {4590, 3790}, {5310, 2430}, {5160, 4050}, {630, 5190}, {5520, 6480}, {120, 180}, {4770, 3360}, {0, 0}, {330, 6000}, {0, 0}, {3210, 8040}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 4, "Dunelle",
     {{{4020, 4620}, {5700, 3630}, {6510, 2190}, {6060, 4410}, {630, 2430}, {6600, 5520}, {120, 180}, {5850, 3360}, {0, 0}, {630, 3330}, {0, 0}, {3810, 6810}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 5, "Estrago",
     {{{2130, 2640}, {3120, 4290}, {4260, 2100}, {3930, 4290}, {630, 2430}, {4560, 5520}, {120, 180}, {4020, 3270}, {0, 0}, {780, 3270}, {0, 0}, {2700, 6600}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 6, "Fennick",
     {{{2370, 3690}, {450, 5850}, {5340, 2610}, {4290, 5250}, {7920, 3720}, {5640, 6240}, {120, 180}, {720, 4110}, {0, 0}, {1770, 5370}, {0, 0}, {720, 6840}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 7, "Galvir",
     {{{5010, 3210}, {6960, 3540}, {7500, 2280}, {7230, 4440}, {4530, 4680}, {7650, 5970}, {120, 180}, {7110, 3090}, {0, 0}, {3900, 5520}, {3540, 4950}, {5640, 7530}, {120, 390}, {3000, 4950}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 8, "Hostane",
     {{{5310, 2760}, {7380, 4500}, {7710, 2100}, {7800, 3840}, {4260, 3360}, {7890, 5640}, {120, 180}, {6840, 3630}, {0, 0}, {4140, 2580}, {3750, 2790}, {6120, 6810}, {120, 390}, {3210, 2790}, {0, 0}, {0, 0}, {0, 0}}}},
    {1, 9, "Irvelle",
     {{{3500, 2500}, {7000, 4300}, {3500, 4500}, {7800, 2000}, {0, 0}, {8000, 6500}, {120, 180}, {0, 0}, {3500, 3500}, {1500, 6000}, {0, 0}, {0, 0}, {0, 0}, {3500, 5500}, {0, 0}, {0, 0}, {0, 0}}}},
    {2, 1, "Jostra",
     {{{5418, 2772}, {1806, 7182}, {7098, 3486}, {9366, 1806}, {3570, 6300}, {8736, 5712}, {168, 252}, {3696, 7182}, {672, 8904}, {11718, 6720}, {3906, 4578}, {4494, 4578}, {168, 546}, {0, 0}, {0, 0}, {0, 0}, {11718, 5964}}}},
    {2, 2, "Kelvane",
     {{{10320, 2640}, {7980, 2040}, {5700, 2910}, {2760, 1950}, {4020, 2610}, {4680, 4920}, {120, 180}, {3450, 1860}, {9270, 5460}, {4050, 1860}, {9120, 2670}, {9120, 3180}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {2, 3, "Lumira",
     {{{4410, 2820}, {780, 3270}, {5130, 3390}, {7380, 1920}, {600, 6970}, {6840, 4920}, {120, 180}, {360, 4740}, {270, 5970}, {0, 0}, {2910, 4110}, {3360, 4110}, {120, 390}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
    {4, 1, "Morvent",
     {{{4800, 5670}, {4860, 4350}, {7650, 4320}, {8520, 3210}, {2010, 5670}, {8640, 6720}, {120, 180}, {0, 0}, {0, 0}, {0, 0}, {1650, 4260}, {1650, 4890}, {120, 390}, {900, 5790}, {0, 0}, {0, 0}, {0, 0}}}},
    {4, 2, "Nastor",
     {{{2820, 5310}, {2280, 3780}, {4950, 6540}, {7080, 2190}, {1230, 4560}, {5880, 7440}, {120, 180}, {0, 0}, {6660, 6360}, {0, 0}, {1170, 3990}, {1170, 4500}, {120, 390}, {600, 4970}, {0, 0}, {0, 0}, {0, 0}}}},
    {8, 1, "Orbelle",
     {{{2970, 3240}, {5490, 1080}, {3030, 5340}, {8520, 2580}, {990, 3810}, {8370, 3000}, {120, 180}, {7410, 4830}, {0, 0}, {0, 0}, {1500, 5430}, {2130, 7260}, {120, 390}, {5280, 3750}, {0, 0}, {0, 0}, {0, 0}}}},
    {8, 2, "Prantis",
     {{{4440, 2700}, {6480, 900}, {4500, 4560}, {9180, 2340}, {1980, 5040}, {9060, 2700}, {120, 180}, {7950, 4350}, {2610, 2910}, {0, 0}, {2730, 4500}, {3420, 6540}, {120, 390}, {3390, 2580}, {0, 0}, {0, 0}, {0, 0}}}},
    {8, 3, "Quovel",
     {{{1740, 2580}, {5520, 840}, {1680, 4620}, {8370, 2190}, {4230, 3480}, {8010, 2580}, {120, 180}, {7110, 4200}, {0, 0}, {4500, 6360}, {3540, 2670}, {690, 6270}, {120, 390}, {420, 3360}, {0, 0}, {0, 0}, {0, 0}}}},
    {8, 4, "Rastin",
     {{{5610, 3090}, {7410, 1170}, {5610, 4560}, {9930, 2490}, {300, 5190}, {9930, 2910}, {120, 180}, {9060, 4350}, {0, 0}, {0, 0}, {600, 3990}, {4590, 6420}, {120, 390}, {2460, 4740}, {0, 0}, {0, 0}, {0, 0}}}},
}};

// Linear search over all 18 rows, returning a pointer into the static table, or nullptr for an
// absent pair such as (4, 3) or (3, 1).
const SynopticRow* FindSynopticRow(int family, int number) {
  for (const SynopticRow& row : SynopticLayout) {
    if (row.Family == family && row.Number == number) return &row;
  }
  return nullptr;
}

// Dereferenced without a check because row 8.4 (Rastin) is in the table; the table must keep that
// row.
const SynopticRow& SynopticDesignRow() { return *FindSynopticRow(8, 4); }

// Placements 0 to 4 are probe labels, 5 is the flow label, 6 to 16 are lamps and 17 and 18 are the
// captions.
PixelSize SynopticControlSize(int placement) {
  if (placement < kProbeCount) return kProbeLabelSize;
  if (placement == kSynopticFlowLabel) return kFlowLabelSize;
  if (placement < kSynopticControls) return kLampSize;
  return kCaptionSize;
}

std::array<SynopticPlacement, kSynopticPlacements> PlaceSynopticControls(int family, int number) {
  std::array<SynopticPlacement, kSynopticPlacements> out{};
  const SynopticRow* row = FindSynopticRow(family, number);
  // Keeps both the twip point and its pixel conversion, so the captions can be derived in twips
  // from their lamp and converted the same way.
  auto set = [&out](int i, TwipPoint p, bool visible) {
    out[i].Twips = p;
    out[i].x = TwipsToPixels(p.Left);
    out[i].y = TwipsToPixels(p.Top);
    out[i].Visible = visible;
  };
  for (int i = 0; i < kSynopticControls; ++i) {
    // A missing row gives (0, 0) for every control, and the (0, 0) test then hides them all.
    const TwipPoint p = row ? row->Places[i] : TwipPoint{};
    set(i, p, p != TwipPoint{});
  }
  // A caption takes its lamp's twip point plus the (240, 20) offset, and takes the lamp's
  // visibility too. With lamp 0 at (120, 180), as in most rows, lblDefaut lands at (360, 200)
  // twips; row 1.9 puts lamp 6 at (0, 0), so its lblChoc is hidden.
  auto follow = [&](int caption, int lamp) {
    const SynopticPlacement& l = out[LampSlot(lamp)];
    set(caption, {l.Twips.Left + kCaptionOffsetLeft, l.Twips.Top + kCaptionOffsetTop}, l.Visible);
  };
  // Runs after the loop because the captions read lamps 0 and 6 from out.
  follow(kPlaceDefaut, 0);
  follow(kPlaceChoc, 6);
  return out;
}

TextRoom TextRoomOf(const std::array<SynopticPlacement, kSynopticPlacements>& placed, int placement) {
  const SynopticPlacement& at = placed[static_cast<std::size_t>(placement)];
  const PixelSize size = SynopticControlSize(placement);
  // The room starts as the control's own box at its pixel position; Top and Height never change,
  // and only the horizontal span moves.
  TextRoom room{at.x, at.x + size.Width, at.y, size.Height};
  // The row's visible lamps, left to right.
  std::vector<const SynopticPlacement*> lamps;
  // Hidden lamps, including every lamp of a missing row, are left out, so a row without visible
  // lamps returns the box unchanged.
  for (int k = 0; k < kSynopticLamps; ++k) {
    const SynopticPlacement& lamp = placed[static_cast<std::size_t>(LampSlot(k))];
    if (lamp.Visible) lamps.push_back(&lamp);
  }
  // The left-to-right order matters: each shift moves the room that later lamps are tested
  // against, so a room pushed right by one lamp can then meet the next one.
  std::sort(lamps.begin(), lamps.end(), [](const auto* a, const auto* b) { return a->x < b->x; });
  for (const SynopticPlacement* lamp : lamps) {
    const int left = lamp->x, right = lamp->x + kLampSize.Width;
    const bool beside = lamp->y < room.Top + room.Height && room.Top < lamp->y + kLampSize.Height;
    // A lamp counts when it overlaps the box vertically and comes within kTextGapToLamp pixels
    // horizontally; lamps wholly above, below or farther off are skipped.
    if (!beside || right <= room.Left - kTextGapToLamp || left >= room.Right + kTextGapToLamp) continue;
    // The side is chosen by the lamp's left edge against the box's midpoint. A 60-pixel box at
    // 100..160 with a lamp at x 95 (right edge 111) gives 95 <= 130, so the shift is 111 + 2 - 100
    // = 13 and the room becomes 113..173.
    if (left <= room.Left + room.Width() / 2) {
      const int shift = right + kTextGapToLamp - room.Left;  // past the lamp, the width kept
      room.Left += shift;
      room.Right += shift;
    } else {
      // A lamp at x 150 on the same 100..160 box gives 150 > 130, so the shift is 160 - 148 = 12
      // and the room becomes 88..148.
      const int shift = room.Right - (left - kTextGapToLamp);  // before the lamp, the width kept
      room.Left -= shift;
      room.Right -= shift;
    }
  }
  return room;
}

std::array<TextRoom, kSynopticPlacements> TextRooms(int family, int number) {
  // The placement is computed once and reused for every text placement, which are indices 0 to 5,
  // 17 and 18.
  const auto placed = PlaceSynopticControls(family, number);
  std::array<TextRoom, kSynopticPlacements> rooms{};
  for (int i = 0; i < kSynopticPlacements; ++i) {
    if (IsTextPlacement(i)) rooms[static_cast<std::size_t>(i)] = TextRoomOf(placed, i);
  }
  return rooms;
}

}  // namespace tarn

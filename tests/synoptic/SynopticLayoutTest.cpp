// The layout table against sums worked out by hand from the drawings' tables,
// its stated invariants over every row, and the placement of the edge cases.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "synoptic/SynopticLayout.h"

namespace tarn {
namespace {

struct RowSums {
  int family, number;
  int sumLeft, sumTop, used;
};

// Sum of the 17 Left values, of the 17 Top values, and the count of positions
// other than (0, 0), per row, from the two tables.
constexpr RowSums kSums[] = {
    {1, 1, 53010, 53940, 14}, {1, 2, 33360, 44979, 11}, {1, 3, 32310, 43120, 11},
    {1, 4, 40050, 36870, 11}, {1, 5, 26370, 34980, 11}, {1, 6, 29460, 44250, 11},
    {1, 7, 62310, 50730, 13}, {1, 8, 64650, 41370, 13}, {1, 9, 38420, 34980, 9},
    {2, 1, 72534, 65982, 14}, {2, 2, 70710, 32670, 13}, {2, 3, 32280, 42790, 12},
    {4, 1, 40920, 45450, 11}, {4, 2, 34080, 50210, 12}, {8, 1, 45930, 40890, 12},
    {8, 2, 55980, 39690, 13}, {8, 3, 46050, 39720, 13}, {8, 4, 55740, 39480, 12},
};

TEST(SynopticLayout, EveryRowMatchesTheDrawingsTables) {
  ASSERT_EQ(SynopticLayout.size(), std::size(kSums));
  for (const RowSums& s : kSums) {
    const SynopticRow* row = FindSynopticRow(s.family, s.number);
    ASSERT_NE(row, nullptr) << s.family << "." << s.number;
    int left = 0, top = 0, used = 0;
    for (const TwipPoint& p : row->Places) {
      left += p.Left;
      top += p.Top;
      used += p != TwipPoint{} ? 1 : 0;
    }
    EXPECT_EQ(left, s.sumLeft) << s.family << "." << s.number;
    EXPECT_EQ(top, s.sumTop) << s.family << "." << s.number;
    EXPECT_EQ(used, s.used) << s.family << "." << s.number;
  }
  // A few values that look like slips of the drawing stay as drawn.
  EXPECT_EQ(FindSynopticRow(1, 2)->Places[2], (TwipPoint{4470, 2409}));
  EXPECT_EQ(FindSynopticRow(1, 3)->Places[1], (TwipPoint{4590, 3790}));
  EXPECT_EQ(FindSynopticRow(2, 3)->Places[4], (TwipPoint{600, 6970}));
}

TEST(SynopticLayout, InvariantsHoldOverEveryRow) {
  std::set<std::string> keys;
  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    keys.insert(id);
    for (const TwipPoint& p : row.Places) {
      // Used positions have both coordinates; unused ones are (0, 0).
      EXPECT_EQ(p.Left == 0, p.Top == 0) << id;
    }
    const TwipPoint lamp0 = row.Places[LampSlot(0)], lamp6 = row.Places[LampSlot(6)];
    if (id != "2.1") {
      EXPECT_EQ(lamp0, (TwipPoint{120, 180})) << id;
    }
    if (id != "2.1" && id != "1.9") {
      EXPECT_EQ(lamp6, (TwipPoint{120, 390})) << id;
    }
    // Lamps 8 and 9 only in 1.1, lamp 10 only in 2.1.
    EXPECT_EQ(row.Places[LampSlot(8)] != TwipPoint{}, id == "1.1") << id;
    EXPECT_EQ(row.Places[LampSlot(9)] != TwipPoint{}, id == "1.1") << id;
    EXPECT_EQ(row.Places[LampSlot(10)] != TwipPoint{}, id == "2.1") << id;
    // Every used control fits the placeholder pictures.
    for (int i = 0; i < kSynopticControls; ++i) {
      const TwipPoint p = row.Places[i];
      if (p == TwipPoint{}) continue;
      const PixelSize size = SynopticControlSize(i);
      EXPECT_LE(TwipsToPixels(p.Left) + size.Width, kPlaceholderPictureSize.Width) << id << " " << i;
      EXPECT_LE(TwipsToPixels(p.Top) + size.Height, kPlaceholderPictureSize.Height) << id << " " << i;
    }
  }
  EXPECT_EQ(keys.size(), 18u);
  EXPECT_EQ(FindSynopticRow(1, 9)->Places[LampSlot(6)], TwipPoint{});
  EXPECT_EQ(FindSynopticRow(2, 1)->Places[LampSlot(0)], (TwipPoint{168, 252}));  // 1.4 x (120, 180)
}

TEST(PlaceSynopticControls, PairsWithoutARowHideEverything) {
  const std::pair<int, int> pairs[] = {{0, 0}, {0, 1}, {3, 1}, {16, 1}, {1, 0}, {1, 10}, {2, 4}, {4, 3}, {8, 5}, {255, 255}};
  for (const auto& [family, number] : pairs) {
    const auto places = PlaceSynopticControls(family, number);
    for (int i = 0; i < kSynopticControls; ++i) {
      EXPECT_FALSE(places[i].Visible) << family << "." << number << " " << i;
      EXPECT_EQ(places[i].Twips, TwipPoint{});
      EXPECT_EQ(places[i].x, 0);
      EXPECT_EQ(places[i].y, 0);
    }
    // The captions follow their hidden lamps, placed all the same.
    EXPECT_FALSE(places[kPlaceDefaut].Visible);
    EXPECT_FALSE(places[kPlaceChoc].Visible);
    EXPECT_EQ(places[kPlaceDefaut].Twips, (TwipPoint{240, 20}));
    EXPECT_EQ(places[kPlaceChoc].Twips, (TwipPoint{240, 20}));
  }
}

TEST(PlaceSynopticControls, Row1_9HidesItsUnusedControlsAndTheShockCaption) {
  const auto places = PlaceSynopticControls(1, 9);
  EXPECT_FALSE(places[4].Visible);  // lblS5
  for (int lamp : {1, 4, 5, 6, 8, 9, 10}) EXPECT_FALSE(places[LampSlot(lamp)].Visible) << lamp;
  for (int lamp : {0, 2, 3, 7}) EXPECT_TRUE(places[LampSlot(lamp)].Visible) << lamp;
  EXPECT_TRUE(places[kPlaceDefaut].Visible);
  EXPECT_EQ(places[kPlaceDefaut].Twips, (TwipPoint{360, 200}));
  EXPECT_FALSE(places[kPlaceChoc].Visible);
  EXPECT_EQ(places[kPlaceChoc].Twips, (TwipPoint{240, 20}));  // lamp 6 at (0, 0) + offsets
}

TEST(PlaceSynopticControls, Row2_1UsesLamp10AndItsOwnCaptions) {
  const auto places = PlaceSynopticControls(2, 1);
  EXPECT_EQ(places[kPlaceDefaut].Twips, (TwipPoint{408, 272}));
  EXPECT_EQ(places[kPlaceChoc].Twips, (TwipPoint{408, 566}));
  EXPECT_TRUE(places[kPlaceDefaut].Visible);
  EXPECT_TRUE(places[kPlaceChoc].Visible);
  EXPECT_TRUE(places[LampSlot(10)].Visible);
  for (int lamp : {7, 8, 9}) EXPECT_FALSE(places[LampSlot(lamp)].Visible) << lamp;
  // Pixels at 15 twips each, rounded to the nearest: 11718 / 15 = 781.2, 8904 / 15 = 593.6.
  EXPECT_EQ(places[LampSlot(3)].x, 781);
  EXPECT_EQ(places[LampSlot(2)].y, 594);
  EXPECT_EQ(places[kPlaceDefaut].x, 27);  // 408 / 15 = 27.2
}

TEST(PlaceSynopticControls, TheRowNotTheProbeMaskDecidesTheLabels) {
  // 1.9 hides lblS5 whatever the probes; 8.4 shows all five and the flow.
  const auto hidden = PlaceSynopticControls(1, 9);
  EXPECT_FALSE(hidden[4].Visible);
  const auto shown = PlaceSynopticControls(8, 4);
  for (int i = 0; i < kSynopticLabels; ++i) EXPECT_TRUE(shown[i].Visible) << i;
  EXPECT_EQ(shown[5].Twips, (TwipPoint{9930, 2910}));
  EXPECT_EQ(shown[5].x, 662);
  EXPECT_EQ(shown[5].y, 194);
}

}  // namespace
}  // namespace tarn

namespace tarn {
namespace {

bool Meets(const TextRoom& room, const SynopticPlacement& lamp) {
  return lamp.x < room.Right + kTextGapToLamp && room.Left - kTextGapToLamp < lamp.x + kLampSize.Width &&
         lamp.y < room.Top + room.Height && room.Top < lamp.y + kLampSize.Height;
}

// No text of any row is written on a lamp: every room keeps clear of every
// visible lamp of its row, and a room moved off a lamp keeps its box's width.
TEST(TextRooms, NoTextOfAnyRowLiesOnALamp) {
  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    const auto placed = PlaceSynopticControls(row.Family, row.Number);
    const auto rooms = TextRooms(row.Family, row.Number);
    for (int i = 0; i < kSynopticPlacements; ++i) {
      if (!IsTextPlacement(i) || !placed[i].Visible) continue;
      const TextRoom& room = rooms[i];
      EXPECT_EQ(room.Top, placed[i].y) << id << " " << kSynopticControlNames[i];
      EXPECT_EQ(room.Width(), SynopticControlSize(i).Width) << id << " " << kSynopticControlNames[i];
      for (int k = 0; k < kSynopticLamps; ++k) {
        const SynopticPlacement& lamp = placed[LampSlot(k)];
        if (!lamp.Visible) continue;
        EXPECT_FALSE(Meets(room, lamp)) << id << " " << kSynopticControlNames[i] << " lamp " << k;
      }
    }
  }
}

// The two rows that put a lamp over a value's box, and one that does not.
TEST(TextRooms, ALampOverABoxMovesOrEndsTheText) {
  struct Case {
    int family, number, placement;
    TextRoom room;
  };
  const Case cases[] = {
      // 4.2: lamp 5 (78..94) over the left end of S5 (82..142): past it, 60 wide.
      {4, 2, 4, {96, 156, 304, 16}},
      // 2.2: lamp 1 (230..246) over the right end of S4 (184..244): before it, 60 wide.
      {2, 2, 3, {168, 228, 130, 16}},
      // 8.4: S1 has no lamp near: its own box.
      {8, 4, 0, {374, 434, 206, 16}},
  };
  for (const Case& c : cases) {
    const TextRoom room = TextRooms(c.family, c.number)[c.placement];
    EXPECT_EQ(room.Left, c.room.Left) << c.family << "." << c.number;
    EXPECT_EQ(room.Right, c.room.Right) << c.family << "." << c.number;
    EXPECT_EQ(room.Top, c.room.Top) << c.family << "." << c.number;
    EXPECT_EQ(room.Height, c.room.Height) << c.family << "." << c.number;
  }
}

}  // namespace
}  // namespace tarn

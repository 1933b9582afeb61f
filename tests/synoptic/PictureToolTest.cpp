// The placeholder picture tool run into a temporary folder: its boxes stand at
// the positions each row uses and nowhere else; and the committed placeholders
// in data/Sinottico are the 36 files the chooser and the synoptic look for.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <utility>
#include <vector>

#include "synoptic/SynopticChoice.h"
#include "synoptic/SynopticLayout.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The tool's outline colour (220, 0, 0), allowing for the JPEG's losses.
bool IsMarker(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; }

constexpr int kOutline = 4;  // the tool's band, pixels
constexpr int kBleed = 2;    // what the JPEG smears beyond a band, pixels

// The rectangle a control's outline covers: a label's band runs outside its
// box, a lamp's inside (under the lamp).
// A label's box is the room the window writes its value in (off a lamp that
// lies over the table's box).
const SynopticRow* g_row = nullptr;
QRect OutlineArea(int control, TwipPoint at) {
  if (control < kSynopticLabels && g_row != nullptr) {
    const TextRoom r = TextRooms(g_row->Family, g_row->Number)[static_cast<std::size_t>(control)];
    return QRect(r.Left, r.Top, r.Width(), r.Height).adjusted(-kOutline, -kOutline, kOutline, kOutline);
  }
  const QRect box(TwipsToPixels(at.Left), TwipsToPixels(at.Top), SynopticControlSize(control).Width,
                  SynopticControlSize(control).Height);
  return control < kSynopticLabels ? box.adjusted(-kOutline, -kOutline, kOutline, kOutline) : box;
}

// Whether (x, y) lies within the outline area of a control of the row other
// than `except` (a few drawings put two controls over each other).
bool InAnotherBox(const SynopticRow& row, int except, int x, int y) {
  for (int j = 0; j < kSynopticControls; ++j) {
    const TwipPoint at = row.Places[j];
    if (j == except || at == TwipPoint{}) continue;
    if (OutlineArea(j, at).adjusted(-kBleed, -kBleed, kBleed, kBleed).contains(x, y)) return true;
  }
  return false;
}

// The tool's background (236, 240, 244): every channel within what JPEG
// changes of a flat area beside an outline or a name.
bool IsBackground(QRgb c) {
  constexpr int kTolerance = 40;
  return std::abs(qRed(c) - 236) <= kTolerance && std::abs(qGreen(c) - 240) <= kTolerance &&
         std::abs(qBlue(c) - 244) <= kTolerance;
}

// Where the window writes text over a picture: the boxes of the labels the row
// uses and of the captions that follow lamps 0 and 6 (keyed by the label, or
// by the lamp the caption follows).
// The rooms the window writes its texts in (past a lamp over a label's box).
std::vector<std::pair<int, QRect>> TextBoxes(const SynopticRow& row) {
  std::vector<std::pair<int, QRect>> boxes;
  const auto rooms = TextRooms(row.Family, row.Number);
  auto room = [&rooms](int placement) {
    const TextRoom& r = rooms[static_cast<std::size_t>(placement)];
    return QRect(r.Left, r.Top, r.Width(), r.Height);
  };
  for (int i = 0; i < kSynopticLabels; ++i) {
    if (row.Places[i] == TwipPoint{}) continue;
    boxes.emplace_back(i, room(i));
  }
  for (int lamp : {0, 6}) {
    if (row.Places[LampSlot(lamp)] == TwipPoint{}) continue;
    boxes.emplace_back(LampSlot(lamp), room(lamp == 0 ? kPlaceDefaut : kPlaceChoc));
  }
  return boxes;
}

// Whether (x, y) lies within a text box of a control other than `except`, or
// within the JPEG's smear of its edge: the tool draws no outline there.
bool InAnotherTextBox(const SynopticRow& row, int except, QPoint point) {
  for (const auto& [own, box] : TextBoxes(row)) {
    if (own != except && box.adjusted(-kBleed, -kBleed, kBleed, kBleed).contains(point)) return true;
  }
  return false;
}

// The point of a control's left band, half way down.
QPoint LeftBand(int control, TwipPoint at) {
  const QRect area = OutlineArea(control, at);
  return {area.left() + kOutline / 2, area.top() + area.height() / 2};
}

QImage Read(const fs::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  return reader.read();
}

// Runs the picture tool into `dir`, as the placeholders of data/ were made.
void DrawPictures(const QTemporaryDir& dir) {
  ASSERT_TRUE(dir.isValid());
  QProcess tool;
  tool.start(QStringLiteral(TARN_BIN_DIR "/sinottico"), {dir.path()});
  ASSERT_TRUE(tool.waitForFinished(testing::ScaledMs(std::chrono::seconds(60))));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The tool runs once for the cases that read its pictures.
class PictureTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    DrawPictures(*dir_);
    drawn_ = !::testing::Test::HasFatalFailure();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path drawn() { return dir_->path().toStdString(); }

  static QTemporaryDir* dir_;
  static bool drawn_;
};
QTemporaryDir* PictureTool::dir_ = nullptr;
bool PictureTool::drawn_ = false;

TEST_F(PictureTool, BoxesStandAtEveryUsedPositionAndNowhereElse) {
  ASSERT_TRUE(drawn_) << "the picture tool failed";
  const fs::path folder = drawn();

  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    g_row = &row;
    const QImage picture = Read(folder / PictureName(row.Family, row.Number));
    ASSERT_EQ(picture.size(), QSize(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height)) << id;
    for (int i = 0; i < kSynopticControls; ++i) {
      const TwipPoint at = row.Places[i];
      if (at == TwipPoint{}) continue;
      const QRect area = OutlineArea(i, at);
      // The middle of the left band, of the top band (unless another
      // control's text box covers it), and the inside.
      for (const QPoint band : {LeftBand(i, at), QPoint(area.left() + area.width() / 2, area.top() + kOutline / 2)}) {
        if (InAnotherTextBox(row, i, band)) continue;
        EXPECT_TRUE(IsMarker(picture.pixel(band))) << id << " control " << i << " at " << band.x() << "," << band.y();
      }
      const QPoint middle = area.center();
      if (!InAnotherBox(row, i, middle.x(), middle.y())) {
        EXPECT_FALSE(IsMarker(picture.pixel(middle))) << id << " control " << i;  // outlined, not filled
      }
    }
    // Unused positions are (0, 0): nothing is drawn there.
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) EXPECT_FALSE(IsMarker(picture.pixel(x, y))) << id;
    }
    // Where another row has a control this one does not use, no box.
    for (const SynopticRow& other : SynopticLayout) {
      for (int i = 0; i < kSynopticControls; ++i) {
        const TwipPoint at = other.Places[i];
        if (at == TwipPoint{}) continue;
        g_row = &other;
        const QPoint band = LeftBand(i, at);
        g_row = &row;
        const int x = band.x(), y = band.y();
        const bool covered = InAnotherBox(row, -1, x, y);
        if (!covered) {
          EXPECT_FALSE(IsMarker(picture.pixel(x, y)))
              << id << " at a place of " << int(other.Family) << "." << int(other.Number) << " " << i;
        }
      }
    }
    const QImage thumbnail = Read(folder / ThumbnailName(row.Family, row.Number));
    EXPECT_EQ(thumbnail.size(), QSize(kThumbnailBoxSize.Width, kThumbnailBoxSize.Height)) << id;
  }
}

// Every pixel of every label's box, where the window writes the value, and of
// the captions beside lamps 0 and 6, shows the picture's background, in the
// tool's output and in the committed placeholders: no outline, no name, also
// where the table itself puts another control over a label. Only the JPEG's
// smear of the box's own outline along its edges is allowed.
void ExpectLabelsClear(const fs::path& folder) {
  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    const QImage picture = Read(folder / PictureName(row.Family, row.Number));
    ASSERT_FALSE(picture.isNull()) << id;
    for (const auto& [own, box] : TextBoxes(row)) {
      const QRect inside = box.adjusted(kBleed, kBleed, -kBleed, -kBleed);
      int drawn = 0;
      QPoint first;
      for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
          if (IsBackground(picture.pixel(x, y))) continue;
          if (drawn++ == 0) first = {x, y};
        }
      }
      EXPECT_EQ(drawn, 0) << id << " box of control " << own << " at " << box.x() << "," << box.y()
                          << ": first drawn pixel at " << first.x() << "," << first.y();
    }
  }
}

TEST_F(PictureTool, LabelPixelsAreClearOfTheOutlines) {
  ASSERT_TRUE(drawn_) << "the picture tool failed";
  ExpectLabelsClear(drawn());
  ExpectLabelsClear(fs::path(TARN_SOURCE_DIR) / "data" / kSinotticoFolder);
}

TEST_F(PictureTool, TheProgramFolderHoldsEveryPlaceholder) {
  const fs::path folder = fs::path(TARN_SOURCE_DIR) / "data" / kSinotticoFolder;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 36);
  for (const SynopticRow& row : SynopticLayout) {
    QImageReader picture(QString::fromStdString((folder / PictureName(row.Family, row.Number)).string()));
    EXPECT_EQ(picture.format(), "jpeg") << PictureName(row.Family, row.Number);
    EXPECT_EQ(picture.size(), QSize(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height));
    QImageReader thumbnail(QString::fromStdString((folder / ThumbnailName(row.Family, row.Number)).string()));
    EXPECT_EQ(thumbnail.format(), "jpeg") << ThumbnailName(row.Family, row.Number);
    EXPECT_EQ(thumbnail.size(), QSize(kThumbnailBoxSize.Width, kThumbnailBoxSize.Height));
  }
}

}  // namespace
}  // namespace tarn

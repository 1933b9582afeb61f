// The placeholder picture tool run into a temporary folder: its boxes stand at
// the positions each row uses and nowhere else; and the committed placeholders
// in data/Sinottico are the 36 files the chooser and the synoptic look for.

#include <gtest/gtest.h>

#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include "synoptic/SynopticChoice.h"
#include "synoptic/SynopticLayout.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// The tool's outline colour (220, 0, 0), allowing for the JPEG's losses.
bool IsMarker(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; }

// Whether (x, y) lies on or inside a box of the row other than `except`
// (a few drawings put two controls over each other).
bool InAnotherBox(const SynopticRow& row, int except, int x, int y) {
  for (int j = 0; j < kSynopticControls; ++j) {
    const TwipPoint at = row.Places[j];
    if (j == except || at == TwipPoint{}) continue;
    const QRect box(TwipsToPixels(at.Left) - 2, TwipsToPixels(at.Top) - 2, SynopticControlSize(j).Width + 4,
                    SynopticControlSize(j).Height + 4);
    if (box.contains(x, y)) return true;
  }
  return false;
}

QImage Read(const fs::path& file) {
  QImageReader reader(QString::fromStdString(file.string()));
  return reader.read();
}

TEST(PictureTool, BoxesStandAtEveryUsedPositionAndNowhereElse) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess tool;
  tool.start(QStringLiteral(TARN_BIN_DIR "/sinottico"), {dir.path()});
  ASSERT_TRUE(tool.waitForFinished(60000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const fs::path folder = dir.path().toStdString();

  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    const QImage picture = Read(folder / PictureName(row.Family, row.Number));
    ASSERT_EQ(picture.size(), QSize(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height)) << id;
    for (int i = 0; i < kSynopticControls; ++i) {
      const TwipPoint at = row.Places[i];
      const PixelSize size = SynopticControlSize(i);
      const int x = TwipsToPixels(at.Left), y = TwipsToPixels(at.Top);
      if (at == TwipPoint{}) continue;
      // The middle of the left band, of the top band, and the box's inside.
      EXPECT_TRUE(IsMarker(picture.pixel(x + 2, y + size.Height / 2))) << id << " control " << i;
      EXPECT_TRUE(IsMarker(picture.pixel(x + size.Width / 2, y + 2))) << id << " control " << i;
      const int cx = x + size.Width / 2, cy = y + size.Height / 2;
      if (!InAnotherBox(row, i, cx, cy)) {
        EXPECT_FALSE(IsMarker(picture.pixel(cx, cy))) << id << " control " << i;  // outlined, not filled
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
        const int x = TwipsToPixels(at.Left) + 2, y = TwipsToPixels(at.Top) + SynopticControlSize(i).Height / 2;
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

TEST(PictureTool, TheProgramFolderHoldsEveryPlaceholder) {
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

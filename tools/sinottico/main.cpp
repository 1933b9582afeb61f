// sinottico: draws the placeholder installation pictures and thumbnails of the
// folder Sinottico from the synoptic's layout table, one picture per row of the
// table and one thumbnail beside it. A picture shows its installation's name
// and, at every position the row uses, an outlined box of the control's size
// with the control's name beside it; there is no plant drawing. A label's
// outline runs outside its box, so that the value the window writes there is
// never cut; a lamp's runs inside, under the lamp. Nothing is drawn inside the
// room of a label or of the captions beside lamps 0 and 6, where the window
// writes text (past a lamp that lies over a label's box): the parts of other outlines that fall there are left out (a few
// rows put two controls over each other), and a name that would fall there
// stands on the other side of its box, or is left out. The real drawings
// replace these files under the same names.
//
//   sinottico FOLDER     writes the 36 files into FOLDER (created when missing)

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/SystemErrorText.h"
#include "pdf/DIBSection.h"
#include "pdf/IntelJPEGLibrary.h"
#include "platform/DibQt.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/SynopticLayout.h"

namespace {

using namespace tarn;

// The outline of every box; tests look for it at the used positions.
const QColor kMarker(220, 0, 0);
constexpr int kOutline = 4;  // pixels, wide enough to keep its colour through JPEG
const QColor kBackground(236, 240, 244);
const QColor kText(30, 40, 60);
constexpr int kQuality = 90;

QString Title(const SynopticRow& row) {
  return QStringLiteral("Cas %1 \u2013 %2").arg(FamilyTag(row.Family)).arg(QString::fromLatin1(row.Name));
}

// A band of kOutline pixels along the inside of `r`.
void Outline(QPainter& p, const QRect& r) {
  p.fillRect(QRect(r.left(), r.top(), r.width(), kOutline), kMarker);
  p.fillRect(QRect(r.left(), r.bottom() - kOutline + 1, r.width(), kOutline), kMarker);
  p.fillRect(QRect(r.left(), r.top(), kOutline, r.height()), kMarker);
  p.fillRect(QRect(r.right() - kOutline + 1, r.top(), kOutline, r.height()), kMarker);
}

QRect Box(TwipPoint at, PixelSize size) {
  return {TwipsToPixels(at.Left), TwipsToPixels(at.Top), size.Width, size.Height};
}

// Where the window writes text over the picture: the rooms of the labels the
// row uses and of the captions that follow lamps 0 and 6 (past a lamp that
// lies over a label's box, as the window writes them).
std::vector<QRect> TextBoxes(const SynopticRow& row) {
  std::vector<QRect> boxes;
  const auto placed = PlaceSynopticControls(row.Family, row.Number);
  const auto rooms = TextRooms(row.Family, row.Number);
  for (int i = 0; i < kSynopticPlacements; ++i) {
    if (!IsTextPlacement(i) || !placed[static_cast<std::size_t>(i)].Visible) continue;
    const TextRoom& room = rooms[static_cast<std::size_t>(i)];
    boxes.emplace_back(room.Left, room.Top, room.Width(), room.Height);
  }
  return boxes;
}

bool Intersects(const QRect& r, const std::vector<QRect>& boxes) {
  for (const QRect& b : boxes) {
    if (r.intersects(b)) return true;
  }
  return false;
}

QImage Picture(const SynopticRow& row) {
  QImage image(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height, QImage::Format_RGB32);
  image.fill(kBackground);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(11);
  p.setFont(small);
  p.setPen(kText);
  const QFontMetrics metrics(small);
  const std::vector<QRect> texts = TextBoxes(row);
  // Outlines are drawn everywhere but inside the text boxes; a label's own
  // band runs outside its box, so only other controls' parts are left out.
  QRegion drawable(image.rect());
  for (const QRect& b : texts) drawable -= QRegion(b);
  const auto rooms = TextRooms(row.Family, row.Number);
  for (int i = 0; i < kSynopticControls; ++i) {
    const TwipPoint at = row.Places[i];
    if (at == TwipPoint{}) continue;
    const bool label = i < kSynopticLabels;
    // A label's box is the room its value is written in.
    const TextRoom& room = rooms[static_cast<std::size_t>(i)];
    const QRect box = label ? QRect(room.Left, room.Top, room.Width(), room.Height) : Box(at, SynopticControlSize(i));
    const QRect outline = label ? box.adjusted(-kOutline, -kOutline, kOutline, kOutline) : box;
    p.save();
    p.setClipRegion(drawable);
    Outline(p, outline);
    p.restore();
    // Lamps 0 and 6 carry the window's own captions beside them: their names
    // stand after those.
    const QString name = QString::fromUtf8(kSynopticMarkerNames[i]);
    const int width = metrics.horizontalAdvance(name) + 1;
    int nameLeft = outline.right() + 4;
    if (i == LampSlot(0) || i == LampSlot(6)) {
      nameLeft = TwipsToPixels(at.Left + kCaptionOffsetLeft) + kCaptionSize.Width + 4;
    }
    QRect place(nameLeft, box.top(), width, box.height());
    if (Intersects(place, texts)) place.moveRight(outline.left() - 4);  // the other side
    if (place.left() < 0 || Intersects(place, texts)) continue;        // no room: no name
    p.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, name);
  }
  // The name along the bottom edge, below every row's positions.
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(14);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(8, kPlaceholderPictureSize.Height - 24, kPlaceholderPictureSize.Width - 16, 20),
             Qt::AlignLeft | Qt::AlignVCenter, Title(row) + QStringLiteral(" (image provisoire)"));
  return image;
}

QImage Thumbnail(const QImage& picture, const SynopticRow& row) {
  const int width = kThumbnailBoxSize.Width, height = kThumbnailBoxSize.Height;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage small = picture.scaled(width, height - 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(&image);
  p.drawImage((width - small.width()) / 2, 8, small);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kText);
  p.drawText(QRect(4, small.height() + 12, width - 8, height - small.height() - 16),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, Title(row));
  return image;
}

bool Save(const QImage& image, const std::filesystem::path& file) {
  try {
    cDIBSection dib;
    CreateFromPicture(dib, image);
    if (mIntelJPEGLibrary::SaveJpegFile(dib, file, kQuality)) return true;
    std::fprintf(stderr, "sinottico: %s not written\n", file.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sinottico: %s: %s\n", file.string().c_str(), e.what());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sinottico FOLDER\n");
    return 2;
  }
  // Text is drawn without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "sinottico: %s: %s\n", folder.string().c_str(), SystemErrorText(ec).c_str());
    return 1;
  }
  int failures = 0;
  for (const SynopticRow& row : SynopticLayout) {
    const QImage picture = Picture(row);
    const std::string names[] = {PictureName(row.Family, row.Number), ThumbnailName(row.Family, row.Number)};
    if (!Save(picture, folder / names[0])) ++failures;
    if (!Save(Thumbnail(picture, row), folder / names[1])) ++failures;
  }
  return failures == 0 ? 0 : 1;
}

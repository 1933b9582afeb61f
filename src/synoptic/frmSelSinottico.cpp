#include "synoptic/frmSelSinottico.h"

#include <QLabel>
#include <QFocusEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "platform/ControllerDatabase.h"
#include "platform/Messages.h"
#include "platform/PictureFile.h"
#include "platform/TwipsRect.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/SynopticLayout.h"

namespace tarn {
namespace {

constexpr int kImageTop = 450;       // twips
constexpr int kImageHeight = 3495;   // twips
constexpr int kWindowWidth = 7485;   // twips: the list and "&Ok" end at 7245, a margin of 240

// The list of types, framed in the highlight colour while it has the focus:
// the style draws no focus mark until a key moved the focus, and the dialog
// opens with the focus in the list.
class FocusFramedList : public QListWidget {
 public:
  using QListWidget::QListWidget;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QListWidget::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kFocusFrame));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(viewport()->rect()).adjusted(kFocusFrame / 2.0, kFocusFrame / 2.0, -kFocusFrame / 2.0,
                                                   -kFocusFrame / 2.0));
  }
  void focusInEvent(QFocusEvent* event) override {
    QListWidget::focusInEvent(event);
    viewport()->update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QListWidget::focusOutEvent(event);
    viewport()->update();
  }

 private:
  static constexpr int kFocusFrame = 2;  // pixels
};

}  // namespace

frmSelSinottico::frmSelSinottico(Shared& shared, Messages& messages, std::filesystem::path programFolder,
                                 std::filesystem::path databaseFile, QWidget* parent)
    : QDialog(parent), shared_(shared), messages_(messages), programFolder_(std::move(programFolder)),
      databaseFile_(std::move(databaseFile)) {
  setObjectName(QStringLiteral("frmSelSinottico"));
  setWindowTitle(QStringLiteral("  Installation"));
  setModal(true);

  image1_ = new QLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setGeometry(TwipsRect(240, kImageTop, 3045, kImageHeight));
  image1_->setAlignment(Qt::AlignCenter);
  image1_->setTextFormat(Qt::PlainText);
  image1_->setWordWrap(true);
  image1_->setFrameShape(QFrame::Box);

  list_ = new FocusFramedList(this);
  list_->setObjectName(QStringLiteral("lstSinottico"));
  list_->setGeometry(TwipsRect(4290, 450, 2955, 1425));

  auto* cancel = new QPushButton(QStringLiteral("&Annuler"), this);
  cancel->setObjectName(QStringLiteral("cmdAnnulla"));
  cancel->setGeometry(TwipsRect(4290, 2160, 1395, 465));
  connect(cancel, &QPushButton::clicked, this, &frmSelSinottico::cmdAnnulla_Click);
  ok_ = new QPushButton(QStringLiteral("&Ok"), this);
  ok_->setObjectName(QStringLiteral("cmdOK"));
  ok_->setGeometry(TwipsRect(5850, 2160, 1395, 465));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &frmSelSinottico::cmdOK_Click);

  // Outer height 3 x the image's top + its height; the thumbnail is scaled into
  // its fixed box, so the height stays the design's.
  setFixedSize(TwipsToPixels(kWindowWidth), TwipsToPixels(3 * kImageTop + kImageHeight));

  // Load: the family's types in list order, the first one selected.
  const int family = shared_.Info.InstallationFamily;
  for (const std::string& name : InstallationTypes(family)) list_->addItem(QString::fromStdString(name));
  connect(list_, &QListWidget::currentRowChanged, this, [this] { lstSinottico_Click(); });
  if (list_->count() > 0) {
    list_->setCurrentRow(0);
    // The choice is made in the list: it has the focus when the dialog opens.
    list_->setFocus();
  } else {
    ok_->setEnabled(false);
    image1_->setText(QStringLiteral("Famille d'installation inconnue"));
  }
}

void frmSelSinottico::lstSinottico_Click() {
  const int family = shared_.Info.InstallationFamily;
  const int k = list_->currentRow() + 1;
  const std::filesystem::path thumbnail = ThumbnailFile(programFolder_, family, k);
  picturePath_ = PictureFile(programFolder_, family, k).string();

  // Through the one reader of the program's files: a FIFO or a device in a
  // thumbnail's place is not opened.
  const QImage image = ReadPictureFile(thumbnail);
  if (image.isNull()) {
    // A missing or unreadable thumbnail: an empty box with the file's name.
    image1_->setPixmap({});
    image1_->setText(QString::fromStdString(thumbnail.filename().string()));
    return;
  }
  image1_->setText({});
  image1_->setPixmap(QPixmap::fromImage(image.scaled(image1_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void frmSelSinottico::cmdOK_Click() {
  if (list_->currentRow() < 0) return;
  const auto number = static_cast<std::uint8_t>(list_->currentRow() + 1);
  shared_.DialogResult = true;
  shared_.SynopticPicture = picturePath_;
  shared_.SynopticNumber = number;
  // A database that fails: the choice is used now, but not stored.
  if (auto error = StoreSynopticChoice(databaseFile_, shared_.Info.ControllerNumber,
                                       shared_.Info.InstallationFamily, picturePath_, number)) {
    if (report_) {
      report_(error->text());
    } else {
      messages_.information(QString::fromStdString(error->text()));
    }
  }
  accept();
}

void frmSelSinottico::reject() {
  shared_.DialogResult = false;
  QDialog::reject();
}

}  // namespace tarn

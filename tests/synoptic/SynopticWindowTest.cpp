// The synoptic window offscreen, over a program folder and a controller
// database of its own: each road of its load, the refresh tick on screen, the
// caption, and the close before the first tick.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "platform/ControllerDatabase.h"
#include "platform/Lamp.h"
#include "platform/ProgramFolder.h"
#include "platform/RequestWaiter.h"
#include "platform/testing/FakeMessages.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/frmTemperatureCas1.h"
#include "support/WaitBounds.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

class SynopticWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path().toStdString();
    fs::create_directories(folder / kSinotticoFolder);
    shared.ControllerAddress = 42;
    shared.ControllerVersion = 2;
    shared.CommState = 2;  // polling
    shared.Info.InstallationFamily = 1;
    shared.Info.ProbeMask = 0x0C;  // flow meter and S1 only
    shared.Info.ControllerNumber = 1234;
  }

  // A picture of its own size in the folder Sinottico.
  std::string picture(const char* name, int width, int height) {
    const fs::path file = folder / kSinotticoFolder / name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    return file.string();
  }
  void row(std::optional<std::string> pictureFile, std::optional<std::int32_t> number) {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(ControllerDatabase::fileIn(folder)));
    ControllerRow r;
    r.NTARN = shared.Info.ControllerNumber;
    r.TELEFONO = "0";
    r.PICTURE = std::move(pictureFile);
    r.SINOTTICO = number;
    bool found = false;
    ASSERT_TRUE(db.update(r, found));
    if (!found) {
      ASSERT_TRUE(db.add(r));
    }
  }

  // The window as the opener makes it, with a chooser that answers `answer`.
  void open() {
    window = std::make_unique<frmTemperatureCas1>(shared, events, messages, folder, ControllerDatabase::fileIn(folder));
    window->setChooser([this] {
      ++chooserRuns;
      shared.DialogResult = false;
      if (chooserAnswer) chooserAnswer();
    });
    window->Form_Load();
  }

  QWidget* control(const char* name) const { return window->findChild<QWidget*>(QString::fromLatin1(name)); }
  QLabel* label(const char* name) const { return window->findChild<QLabel*>(QString::fromLatin1(name)); }
  QPoint at(const char* name) const { return control(name)->pos(); }

  QTemporaryDir dir;
  fs::path folder;
  Shared shared;
  RequestEvents events;
  FakeMessages messages;
  std::unique_ptr<frmTemperatureCas1> window;
  int chooserRuns = 0;
  std::function<void()> chooserAnswer;
};

TEST_F(SynopticWindow, ARowGivesThePictureTheSizeAndThePlaces) {
  const std::string file = picture("1Cas 1_Alvero.jpg", 300, 200);
  row(file, 1);
  open();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(chooserRuns, 0);
  EXPECT_TRUE(window->synopticLoaded());
  EXPECT_EQ(shared.SynopticPicture, file);
  EXPECT_EQ(window->pictureArea()->size(), QSize(300, 200));
  EXPECT_EQ(label("imgImpianto")->pos(), QPoint(0, 0));
  // Row 1.1: lblS1 at (540, 2940) twips, lamp 4 unused, lamp 8 used.
  EXPECT_EQ(at("lblS1"), QPoint(36, 196));
  EXPECT_EQ(at("lblDefaut"), QPoint(24, 13));  // (360, 200) twips
  EXPECT_FALSE(control("imgLedOUT4")->isVisibleTo(window.get()));
  EXPECT_TRUE(control("imgLedOUT8")->isVisibleTo(window.get()));
  // The row, not the probe mask, decides: SP is absent but placed.
  EXPECT_TRUE(control("lblSP")->isVisibleTo(window.get()));
  EXPECT_EQ(window->windowTitle().toStdString(), "Synoptique d'installation    TarnControl N\xC2\xB0 0042");
}

TEST_F(SynopticWindow, ARowThatHidesAPresentProbeHidesItsLabel) {
  shared.Info.ProbeMask = 0xFC;
  row(picture("9Cas 1_Irvelle.jpg", 50, 50), 9);
  open();
  EXPECT_FALSE(control("lblS5")->isVisibleTo(window.get()));
  EXPECT_FALSE(control("lblChoc")->isVisibleTo(window.get()));
}

TEST_F(SynopticWindow, NoRowKeepsThePreviousChoiceSilently) {
  shared.SynopticPicture = picture("2Cas 2_Kelvane.jpg", 120, 80);
  shared.SynopticNumber = 2;
  shared.Info.InstallationFamily = 2;
  open();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(chooserRuns, 0);
  EXPECT_EQ(window->pictureArea()->size(), QSize(120, 80));
  EXPECT_EQ(at("lblS1"), QPoint(688, 176));  // row 2.2: (10320, 2640)
}

TEST_F(SynopticWindow, ARegistryRowFailsAndTheConfirmedChooserLoadsAgain) {
  row(std::nullopt, std::nullopt);  // as the registry makes it
  const std::string file = picture("3Cas 1_Corvath.jpg", 90, 70);
  chooserAnswer = [&] {
    shared.DialogResult = true;
    shared.SynopticPicture = file;
    shared.SynopticNumber = 3;
    ASSERT_FALSE(StoreSynopticChoice(ControllerDatabase::fileIn(folder), 1234, 1, file, 3));
  };
  open();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].icon, MessageIcon::Information);
  EXPECT_EQ(messages.boxes[0].title, QString());
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Error Number: 22; Description: Installation non choisie");
  EXPECT_EQ(chooserRuns, 1);
  EXPECT_TRUE(window->synopticLoaded());
  EXPECT_EQ(window->pictureArea()->size(), QSize(90, 70));
}

TEST_F(SynopticWindow, AMissingPictureThenCancelKeepsTheBuiltInPicture) {
  row("C:\\TarnControl\\Sinottico\\1Cas 1_Alvero.jpg", 1);  // an old Windows path
  open();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(),
            "Error Number: 2; Description: Fichier introuvable : C:\\TarnControl\\Sinottico\\1Cas 1_Alvero.jpg");
  EXPECT_EQ(chooserRuns, 1);
  EXPECT_FALSE(window->synopticLoaded());
  EXPECT_EQ(window->pictureArea()->size(), QSize(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height));
  // The placement did not run: the probe mask decides, at the design places (row 8.4).
  EXPECT_TRUE(control("lblS1")->isVisibleTo(window.get()));
  EXPECT_TRUE(control("lblDebit")->isVisibleTo(window.get()));
  EXPECT_FALSE(control("lblSP")->isVisibleTo(window.get()));
  EXPECT_EQ(at("lblS1"), QPoint(374, 206));  // (5610, 3090)
}

TEST_F(SynopticWindow, ABadPictureOrNumberKeepsTheOldPictureAndPlaces) {
  row(picture("1Cas 2_Jostra.jpg", 400, 300), 1);
  shared.Info.InstallationFamily = 2;
  open();
  ASSERT_TRUE(window->synopticLoaded());
  const QPoint lamp3 = at("imgLedOUT3");

  // A damaged JPEG.
  const fs::path damaged = folder / kSinotticoFolder / "2Cas 2_Kelvane.jpg";
  std::ofstream(damaged, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a picture";
  row(damaged.string(), 2);
  EXPECT_FALSE(window->LoadSynoptic());
  // SINOTTICO outside a byte.
  row(picture("3Cas 2_Lumira.jpg", 10, 10), 300);
  EXPECT_FALSE(window->LoadSynoptic());

  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(),
            "Error Number: 5; Description: Image illisible : " + damaged.string());
  EXPECT_EQ(messages.boxes[1].text.toStdString(),
            "Error Number: 34; Description: Num\xC3\xA9ro de synoptique hors limites");
  EXPECT_EQ(window->pictureArea()->size(), QSize(400, 300));
  EXPECT_EQ(at("imgLedOUT3"), lamp3);
  // The shared values read before a failing step stay read (the damaged row's 2).
  EXPECT_EQ(shared.SynopticNumber, 2);
  EXPECT_EQ(shared.SynopticPicture, (folder / kSinotticoFolder / "3Cas 2_Lumira.jpg").string());
}

// A picture that is there but no regular file says so, not that it is
// missing: the cure is another file, not a search.
TEST_F(SynopticWindow, APictureThatIsNoRegularFileIsNamedAsSuch) {
  row(picture("1Cas 2_Jostra.jpg", 400, 300), 1);
  shared.Info.InstallationFamily = 2;
  open();
  ASSERT_TRUE(window->synopticLoaded());
  const fs::path fifo = folder / kSinotticoFolder / "2Cas 2_Kelvane.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path directory = folder / kSinotticoFolder / "3Cas 2_Lumira.jpg";
  fs::create_directory(directory);
  for (const fs::path& p : {fifo, directory}) {
    SCOPED_TRACE(p.string());
    messages.boxes.clear();
    row(p.string(), 2);
    EXPECT_FALSE(window->LoadSynoptic());
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.toStdString(),
              "Error Number: 5; Description: Image illisible : " + p.string() + " : ce n'est pas un fichier ordinaire");
    EXPECT_EQ(window->pictureArea()->size(), QSize(400, 300));
  }
}

TEST_F(SynopticWindow, ATruncatedJpegIsUnreadableAndTheOldPictureStays) {
  row(picture("1Cas 2_Jostra.jpg", 400, 300), 1);
  shared.Info.InstallationFamily = 2;
  open();
  ASSERT_TRUE(window->synopticLoaded());
  const QPoint lamp3 = at("imgLedOUT3");

  // A real JPEG, then the same file cut in the middle of its coded data.
  QImage drawing(200, 150, QImage::Format_RGB32);
  for (int y = 0; y < drawing.height(); ++y)
    for (int x = 0; x < drawing.width(); ++x) drawing.setPixel(x, y, qRgb(x, y, (x * y) % 256));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(drawing.save(&buffer, "JPEG", 90));
  const fs::path cut = folder / kSinotticoFolder / "2Cas 2_Kelvane.jpg";
  std::ofstream(cut, std::ios::binary).write(jpeg.constData(), jpeg.size() / 2);
  // Qt alone shows it: a partial picture, no error.
  QImageReader reader(QString::fromStdString(cut.string()));
  ASSERT_FALSE(reader.read().isNull());

  row(cut.string(), 2);
  EXPECT_FALSE(window->LoadSynoptic());
  EXPECT_FALSE(window->synopticLoaded());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.toStdString(), "Error Number: 5; Description: Image illisible : " + cut.string());
  EXPECT_EQ(window->pictureArea()->size(), QSize(400, 300));
  EXPECT_EQ(at("imgLedOUT3"), lamp3);

  // The whole file is shown.
  std::ofstream(cut, std::ios::binary | std::ios::trunc).write(jpeg.constData(), jpeg.size());
  EXPECT_TRUE(window->LoadSynoptic());
  EXPECT_EQ(window->pictureArea()->size(), QSize(200, 150));
  EXPECT_EQ(messages.boxes.size(), 1u);
}

TEST_F(SynopticWindow, ADamagedDatabaseShowsItsFailureAndTheWindowStays) {
  std::ofstream(ControllerDatabase::fileIn(folder), std::ios::binary)
      << "not a database, but long enough to be read as one's header .......................";
  open();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(messages.boxes[0].text.startsWith(QStringLiteral("Error Number: 26; Description: ")));
  EXPECT_EQ(chooserRuns, 1);
}

TEST_F(SynopticWindow, ADamagedDatabaseIsToldOnceAndTheChoiceIsShown) {
  std::ofstream(ControllerDatabase::fileIn(folder), std::ios::binary)
      << "not a database, but long enough to be read as one's header .......................";
  const std::string file = picture("1Cas 1_Alvero.jpg", 300, 200);
  window = std::make_unique<frmTemperatureCas1>(shared, events, messages, folder, ControllerDatabase::fileIn(folder));
  // The real chooser, confirmed on its first type whenever it shows.
  int chooserShown = 0;
  QTimer confirm;
  QObject::connect(&confirm, &QTimer::timeout, [&] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (chooser == nullptr || chooser->objectName() != QStringLiteral("frmSelSinottico")) return;
    ++chooserShown;
    QTest::mouseClick(chooser->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
  });
  confirm.start(10);

  // The read fails, the chooser's store fails, the read back fails: one box.
  window->Form_Load();
  EXPECT_EQ(chooserShown, 1);
  ASSERT_EQ(messages.boxes.size(), 1u) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.boxes[0].text.startsWith(QStringLiteral("Error Number: 26; Description: ")));
  // The choice is shown although it could not be stored.
  EXPECT_TRUE(window->synopticLoaded());
  EXPECT_EQ(shared.SynopticPicture, file);
  EXPECT_EQ(shared.SynopticNumber, 1);
  EXPECT_EQ(window->pictureArea()->size(), QSize(300, 200));
  EXPECT_EQ(at("lblS1"), QPoint(36, 196));  // row 1.1

  // "&Installation ..." later: again one box for the one failure.
  messages.boxes.clear();
  window->menuItem("mnuImpianto1")->trigger();
  EXPECT_EQ(chooserShown, 2);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(window->synopticLoaded());
}

TEST_F(SynopticWindow, CaptionCarriesTheAddressOfItsCreation) {
  shared.ControllerAddress = 11111;
  open();
  EXPECT_EQ(window->windowTitle().toStdString(), "Synoptique d'installation    TarnControl N\xC2\xB0 11111");
  shared.ControllerAddress = 7;
  window->LoadSynoptic();
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("11111")));
}

TEST_F(SynopticWindow, TheTickShowsValuesGreysOldOnesAndBlinks) {
  row(picture("1Cas 1_Alvero.jpg", 300, 200), 1);
  open();
  window->setRefreshTimerActive(false);
  window->setDecimalSeparator(',');
  EXPECT_EQ(label("lblS1")->text(), QStringLiteral("S1\u00B0C"));
  EXPECT_EQ(label("lblDebit")->text(), QStringLiteral("-----"));

  shared.Measured = {52, -3, 999, 0, 990, 0, 0x09, 0, 123};
  window->Timer1_Timer();
  EXPECT_EQ(label("lblS1")->text(), QStringLiteral(" 52 \u00B0C"));
  EXPECT_EQ(label("lblSP")->text(), QStringLiteral("-3 \u00B0C"));
  EXPECT_EQ(label("lblS3")->text(), QStringLiteral(" 999 \u00B0C"));
  EXPECT_EQ(label("lblDebit")->text(), QStringLiteral("12,3m3/h"));
  EXPECT_FALSE(label("lblS1")->isEnabled());  // no measure answered yet
  EXPECT_EQ(shared.MeasureRequest, kPending);
  auto lamp = [&](int k) { return window->findChild<Lamp*>(QStringLiteral("imgLedOUT%1").arg(k))->colour(); };
  EXPECT_EQ(lamp(0), kSynopticLampDark);

  shared.outcome(Request::Measure) = Outcome::Ok;
  window->Timer1_Timer();
  EXPECT_TRUE(label("lblS1")->isEnabled());
  for (int k = 0; k < kSynopticLamps; ++k) {
    EXPECT_EQ(lamp(k), k == 0 || k == 3 || k == 8 ? kSynopticLampLit : kSynopticLampDark) << k;
  }
  shared.outcome(Request::Measure) = Outcome::Failed;
  window->Timer1_Timer();
  EXPECT_FALSE(label("lblDebit")->isEnabled());
}

// The picture area as the user sees it.
QImage Shot(frmTemperatureCas1& w) { return w.pictureArea()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
double Luminance(QRgb c) {
  auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every value stays whole where a row puts a lamp over its label (row 4.2:
// lamp 5 over lblS5, so " 20 °C" read "0 °C"): the text pixels of each label,
// drawn with the lamps hidden, are still text with every lamp lit over them.
TEST_F(SynopticWindow, ValuesStandAboveTheLampsOfEveryRow) {
  open();
  window->setRefreshTimerActive(false);
  shared.SynopticPicture = picture("white.png", kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height);
  shared.Measured = {20, 20, 20, 20, 20, 0, 0xFF, 0, 0};
  shared.outcome(Request::Measure) = Outcome::Ok;
  auto ink = [](QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; };
  for (const SynopticRow& row : SynopticLayout) {
    const std::string id = std::to_string(row.Family) + "." + std::to_string(row.Number);
    shared.Info.InstallationFamily = row.Family;
    shared.SynopticNumber = row.Number;
    ASSERT_TRUE(window->LoadSynoptic()) << id;
    window->Timer1_Timer();
    window->Timer1_Timer();  // the second tick lights the active outputs
    std::vector<Lamp*> lamps;
    for (int k = 0; k < kSynopticLamps; ++k) {
      auto* lamp = window->findChild<Lamp*>(QStringLiteral("imgLedOUT%1").arg(k));
      if (!lamp->isVisibleTo(window.get())) continue;
      ASSERT_EQ(lamp->colour(), kSynopticLampLit) << id << " lamp " << k;
      lamps.push_back(lamp);
    }
    for (Lamp* lamp : lamps) lamp->hide();
    const QImage text = Shot(*window);
    for (Lamp* lamp : lamps) lamp->show();
    const QImage shown = Shot(*window);
    for (int i = 0; i < kSynopticLabels; ++i) {
      QLabel* value = label(kSynopticControlNames[i]);
      if (!value->isVisibleTo(window.get())) continue;
      int inked = 0, covered = 0;
      const QRect box = value->geometry();
      for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
          if (!ink(text.pixel(x, y))) continue;
          ++inked;
          covered += ink(shown.pixel(x, y)) ? 0 : 1;
        }
      }
      EXPECT_GT(inked, 0) << id << " " << kSynopticControlNames[i];
      EXPECT_EQ(covered, 0) << id << " " << kSynopticControlNames[i] << ": text pixels under a lamp";
    }
  }
}

// Old values are greyed but readable: at least 3:1 against a light picture
// (the placeholders' background), and plainly lighter than live ones.
TEST_F(SynopticWindow, GreyedValuesKeepAReadableContrast) {
  const QRgb background = qRgb(236, 240, 244);
  const fs::path file = folder / kSinotticoFolder / "1Cas 1_Alvero.png";
  QImage light(kPlaceholderPictureSize.Width, kPlaceholderPictureSize.Height, QImage::Format_RGB32);
  light.fill(background);
  ASSERT_TRUE(light.save(QString::fromStdString(file.string()), "PNG"));
  row(file.string(), 1);
  open();
  window->setRefreshTimerActive(false);
  shared.Measured = {52, 52, 52, 52, 52, 0, 0, 0, 123};
  // The darkest pixel of a label's text, and its contrast with the picture.
  auto contrast = [&](const char* name) {
    const QImage shot = Shot(*window);
    const QRect box = label(name)->geometry();
    QRgb darkest = background;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        if (Luminance(shot.pixel(x, y)) < Luminance(darkest)) darkest = shot.pixel(x, y);
      }
    }
    return Contrast(darkest, background);
  };
  const struct {
    Outcome outcome;
    bool greyed;
  } ticks[] = {{Outcome::Ok, false}, {Outcome::Failed, true}, {Outcome::Ok, false}, {Outcome::Cancelled, true}};
  for (const char* name : {"lblS1", "lblDebit"}) {
    double live = 0;
    for (const auto& t : ticks) {
      shared.outcome(Request::Measure) = t.outcome;
      window->Timer1_Timer();
      ASSERT_EQ(label(name)->isEnabled(), !t.greyed) << name;
      const double ratio = contrast(name);
      if (!t.greyed) {
        live = ratio;
        continue;
      }
      EXPECT_GE(ratio, 3.0) << name << " greyed";
      EXPECT_LE(ratio, live / 2) << name << " greyed, against " << live << " live";
    }
  }
}

TEST_F(SynopticWindow, MenusAndTheLiveCurvesHook) {
  open();
  EXPECT_FALSE(window->menuItem("mnuConf")->isEnabled());
  window->menuItem("mnuA")->trigger();  // nothing while unset
  int curves = 0;
  window->setLiveCurvesOpener([&] { ++curves; });
  window->menuItem("mnuA")->trigger();
  EXPECT_EQ(curves, 1);
  const int before = chooserRuns;
  window->menuItem("mnuImpianto1")->trigger();
  EXPECT_EQ(chooserRuns, before + 1);
  EXPECT_EQ(window->menuItem("mnuUscita")->text(), QStringLiteral("&Quitter"));
}

TEST_F(SynopticWindow, AClosingBeforeTheFirstTickEndsRightAfterIt) {
  open();
  auto* timer = window->findChild<QTimer*>(QStringLiteral("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 500);  // the refresh period
  // No first tick while the window comes up, however slow the machine is to
  // show it: the close must come before that tick.
  timer->setInterval(3600 * 1000);
  window->show();
  ASSERT_TRUE(testing::WaitForExposed(window.get()));
  EXPECT_TRUE(window->refreshTimerActive());
  timer->setInterval(20);  // its first tick sooner, the same tick
  window->close();
  EXPECT_TRUE(window->isVisible());  // waits for the first tick
  EXPECT_EQ(shared.MeasureRequest, kIdle);
  EXPECT_TRUE(testing::WaitFor([&] { return !window->isVisible(); }));
  EXPECT_EQ(shared.MeasureRequest, kPending);  // the tick ran, then the window closed
  // After the first tick a close is immediate.
  window->show();
  window->close();
  EXPECT_FALSE(window->isVisible());
}


// WCAG's contrast ratio of two colours, 1 to 21.
double Contrast(QColor a, QColor b) {
  auto luminance = [](QColor c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every value of every picture, live and greyed, with every lamp lit and then
// dark: each value is written whole, and every pixel its glyphs change stands
// at least 3:1 from what lies under it (4.2 puts lamp 5 under the minus of S5).
TEST_F(SynopticWindow, NoValueOfAnyPictureLosesItsSignOnALamp) {
  const QString widest = QString::fromUtf8(TemperatureText(-999).c_str());
  for (const SynopticRow& r : SynopticLayout) {
    const std::string id = std::to_string(r.Family) + "." + std::to_string(r.Number);
    const fs::path file = folder / kSinotticoFolder / PictureName(r.Family, r.Number);
    fs::copy_file(ProgramFolder() / kSinotticoFolder / PictureName(r.Family, r.Number), file,
                  fs::copy_options::overwrite_existing);
    shared.Info.InstallationFamily = r.Family;
    row(file.string(), r.Number);
    open();
    ASSERT_TRUE(messages.boxes.empty()) << id << messages.texts().join('|').toStdString();
    std::vector<QLabel*> texts;
    for (int i = 0; i < kSynopticPlacements; ++i) {
      if (!IsTextPlacement(i)) continue;
      QLabel* text = label(kSynopticControlNames[i]);
      if (text->isVisibleTo(window.get())) texts.push_back(text);
    }
    for (const bool enabled : {true, false}) {
      for (const std::uint32_t colour : {kSynopticLampLit, kSynopticLampDark}) {
        for (Lamp* lamp : window->findChildren<Lamp*>()) lamp->setColour(colour);
        for (QLabel* text : texts) {
          // Values grey when stale; the captions beside lamps 0 and 6 never do.
          const bool caption = text->objectName() == QStringLiteral("lblDefaut") ||
                               text->objectName() == QStringLiteral("lblChoc");
          text->setEnabled(enabled || caption);
          text->setText(QString());
        }
        const QImage under = window->pictureArea()->grab().toImage();
        for (QLabel* text : texts) {
          const bool value = text->objectName().startsWith(QStringLiteral("lblS"));
          if (value) {
            text->setText(widest);
          } else if (text->objectName() == QStringLiteral("lblDebit")) {
            text->setText(QString::fromUtf8(FlowText(-999, ',').c_str()));
          } else {
            text->setText(text->objectName() == QStringLiteral("lblDefaut") ? QStringLiteral("d\u00E9faut")
                                                                            : QStringLiteral("choc thermique"));
          }
          EXPECT_GE(text->contentsRect().width(), text->fontMetrics().horizontalAdvance(text->text()))
              << id << " " << text->objectName().toStdString() << ": written whole";
        }
        const QImage drawn = window->pictureArea()->grab().toImage();
        ASSERT_EQ(drawn.size(), under.size());
        for (QLabel* text : texts) {
          const QColor ink = text->palette().color(text->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                   QPalette::WindowText);
          const QRect box = text->geometry().intersected(drawn.rect());
          int glyphPixels = 0;
          double worst = 21;
          for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
              if (drawn.pixel(x, y) == under.pixel(x, y)) continue;
              ++glyphPixels;
              worst = std::min(worst, Contrast(ink, QColor(under.pixel(x, y))));
            }
          }
          EXPECT_GT(glyphPixels, 0) << id << " " << text->objectName().toStdString();
          EXPECT_GE(worst, 3.0) << id << " " << text->objectName().toStdString()
                                << (colour == kSynopticLampLit ? " lamps lit" : " lamps dark")
                                << (enabled ? "" : " greyed");
        }
      }
    }
    window.reset();
  }
}

// On a screen smaller than the picture the window fits the screen and the
// picture scrolls to its last row of pixels, every control at its place on it.
TEST_F(SynopticWindow, APictureTallerThanTheScreenScrolls) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  const std::string file = picture("1Cas 1_Alvero.jpg", screen.width() / 2, screen.height() + 300);
  row(file, 1);
  open();
  window->show();
  ASSERT_TRUE(testing::WaitForExposed(window.get()));
  EXPECT_LE(window->frameGeometry().height(), screen.height());
  EXPECT_LE(window->frameGeometry().width(), screen.width());
  EXPECT_EQ(window->pictureArea()->size(), QSize(screen.width() / 2, screen.height() + 300));
  QScrollArea* scroll = window->pictureScroll();
  QScrollBar* bar = scroll->verticalScrollBar();
  EXPECT_GE(bar->maximum() + scroll->viewport()->height(), screen.height() + 300);
  EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "no sideways scroll for a narrow picture";
  EXPECT_EQ(at("lblS1"), QPoint(TwipsToPixels(540), TwipsToPixels(2940)));
}

}  // namespace
}  // namespace tarn

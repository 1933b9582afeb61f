// synoptic-shot: renders the synoptic's windows into PNG files as the user sees
// them, with a caption bar drawn above, for scripts/screens.
//
//   synoptic-shot OUT.png --device PATH --family F --number K
//       the synoptic of type K of family F over the board on PATH (a simulator
//       whose family is F), opened from "&Supervision", on a tick with lit lamps
//   ... --dark K                        with lamp K dark whatever the board says and
//                                       the probes at -45 °C (4.2's lamp 5 lies
//                                       under the box of S5: its minus stands clear)
//   synoptic-shot OUT.png --chooser --family F      the installation chooser
//   synoptic-shot OUT.png --thresholds              the thresholds, SP's high one marked

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/SynopticOpeners.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/Lamp.h"
#include "platform/ControllerDatabase.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/Shots.h"
#include "synoptic/SynopticChoice.h"
#include "synoptic/SynopticModel.h"
#include "synoptic/frmParam.h"
#include "synoptic/frmSelSinottico.h"
#include "synoptic/frmTemperatureCas1.h"
#include "platform/WindowRules.h"

namespace {

using tarn::testing::runFor;
using tarn::testing::runUntil;
using tarn::testing::withCaption;

int save(QWidget& w, const char* out) {
  if (!withCaption(w).save(QString::fromLocal8Bit(out), "PNG")) {
    std::fprintf(stderr, "synoptic-shot: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
  if (argc < 3) {
    std::fprintf(stderr, "usage: synoptic-shot OUT.png (--device PATH --family F --number K [--dark K] | --chooser --family F | --thresholds)\n");
    return 2;
  }
  const char* out = argv[1];
  QString device;
  int family = 1, number = 1;
  bool chooser = false, thresholds = false;
  int dark = -1;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      device = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--family") == 0 && i + 1 < argc) {
      family = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--number") == 0 && i + 1 < argc) {
      number = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--chooser") == 0) {
      chooser = true;
    } else if (std::strcmp(argv[i], "--thresholds") == 0) {
      thresholds = true;
    } else if (std::strcmp(argv[i], "--dark") == 0 && i + 1 < argc) {
      dark = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "synoptic-shot: unknown argument %s\n", argv[i]);
      return 2;
    }
  }

  QTemporaryDir dir;  // settings and controller database of the shot only
  const std::filesystem::path folder = dir.path().toStdString();
  tarn::Shared shared;
  tarn::SettingsStore settings(folder / "shot.ini");
  tarn::FakeMessages messages;

  if (thresholds) {
    settings.set("AllSP", "2");
    settings.set("NameHotel", "H\xC3\xB4tel du Lac");
    tarn::frmParam w(settings, messages);
    w.show();
    runFor(300);
    return save(w, out);
  }
  if (chooser) {
    shared.Info.InstallationFamily = static_cast<std::uint8_t>(family);
    tarn::frmSelSinottico w(shared, messages, tarn::ProgramFolder(), tarn::ControllerDatabaseFile());
    w.show();
    runFor(300);
    return save(w, out);
  }

  tarn::FakeFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  tarn::InstallSynopticOpeners(window, folder, tarn::ControllerDatabase::fileIn(folder));
  window.show();
  if (!window.serialPort().open(device)) {
    std::fprintf(stderr, "synoptic-shot: %s\n", window.serialPort().errorText().toLocal8Bit().constData());
    return 1;
  }
  shared.ControllerAddress = 1234;
  shared.LinkMode = tarn::LinkMode::Direct;
  // The choice the chooser would have stored: the placeholder of the type.
  shared.SynopticPicture = tarn::PictureFile(tarn::ProgramFolder(), family, number).string();
  shared.SynopticNumber = static_cast<std::uint8_t>(number);
  window.pollMachine().startHandshake();
  shared.Connected = 0;
  runUntil([&] { return shared.Connected == 1 || shared.CommState == tarn::kStateIdle; }, 15000);
  if (shared.Connected != 1) {
    std::fprintf(stderr, "synoptic-shot: the board did not answer the handshake\n");
    return 1;
  }
  window.pollMachine().startPolling();
  window.menuItem(QStringLiteral("mnuSupervision"))->trigger();
  tarn::frmTemperatureCas1* synoptic = tarn::OpenSynopticWindow();
  if (synoptic == nullptr) {
    std::fprintf(stderr, "synoptic-shot: no synoptic window\n");
    return 1;
  }
  // A tick with the board's values and its active outputs lit.
  auto lit = [&] {
    if (shared.outcome(tarn::Request::Measure) != tarn::Outcome::Ok) return false;
    for (auto* lamp : synoptic->findChildren<tarn::Lamp*>()) {
      if (lamp->isVisible() && lamp->colour() == tarn::kSynopticLampLit) return true;
    }
    return false;
  };
  if (!runUntil(lit, 5000)) std::fprintf(stderr, "synoptic-shot: no lit lamp, shot taken as it is\n");
  if (dark >= 0) {
    if (auto* lamp = synoptic->findChild<tarn::Lamp*>(QStringLiteral("imgLedOUT%1").arg(dark))) {
      lamp->setColour(tarn::kSynopticLampDark);
    }
    for (const char* name : {"lblS1", "lblSP", "lblS3", "lblS4", "lblS5"}) {
      if (auto* label = synoptic->findChild<QLabel*>(QString::fromLatin1(name))) {
        label->setText(QString::fromStdString(tarn::TemperatureText(-45)));
      }
    }
  }
  return save(*synoptic, out);
}

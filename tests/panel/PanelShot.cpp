// panel-shot: renders the main window into a PNG file as the user sees it,
// with its caption drawn above it, for scripts/screens.
//
//   panel-shot OUT.png                      the window as it starts, disconnected
//   panel-shot OUT.png --device PATH        connected to the board on PATH (a
//                                           simulator's pseudo-terminal), after
//                                           the identification and a few
//                                           display replies
//   ... --address N                         the board's number (default 11111)
//   ... --outputs                           with the outputs band uncovered
//   panel-shot OUT.png --registry           the controller registry at the
//                                           factory level, disconnected, over
//                                           one stored controller, as it opens

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/Shots.h"
#include "platform/WindowRules.h"
#include "panel/frmNTarnControl.h"
#include "platform/ControllerDatabase.h"

namespace {

using tarn::testing::runFor;
using tarn::testing::runUntil;
using tarn::testing::withCaption;

}  // namespace

int main(int argc, char** argv) {
  tarn::PanelApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: panel-shot OUT.png [--device PATH] [--address N] [--outputs] | panel-shot OUT.png --registry\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QString device;
  int address = 11111;
  bool outputs = false;
  bool registry = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
      device = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argv[i], "--address") == 0 && i + 1 < argc) {
      address = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--outputs") == 0) {
      outputs = true;
    } else if (std::strcmp(argv[i], "--registry") == 0) {
      registry = true;
    } else {
      std::fprintf(stderr, "panel-shot: unknown argument %s\n", argv[i]);
      return 2;
    }
  }

  QTemporaryDir dir;
  tarn::Shared shared;
  tarn::SettingsStore settings(std::filesystem::path(dir.path().toStdString()) / "shot.ini");
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  window.show();
  runFor(300);

  if (registry) {
    const std::filesystem::path database = std::filesystem::path(dir.path().toStdString()) / "TarnControl.db";
    {
      tarn::ControllerDatabase db;
      tarn::ControllerRow row;
      row.NTARN = 1234;
      row.COM = "COM 1";
      row.TELEFONO = "";
      row.VERSIONE = 2;
      if (!db.open(database) || !db.add(row)) {
        std::fprintf(stderr, "panel-shot: no controller database\n");
        return 1;
      }
    }
    settings.set("LastMatricola", "1234");
    shared.SuperUserLevel = tarn::kFactoryLevel;
    auto probe = [](int n) { return n == 1 ? tarn::PortState::Free : tarn::PortState::Absent; };
    tarn::frmNTarnControl dialog(shared, settings, messages, window.session(), window.requestEvents(), probe,
                                 database, &window);
    dialog.show();
    dialog.activateWindow();
    runFor(500);
    if (!withCaption(dialog).save(out, "PNG")) {
      std::fprintf(stderr, "panel-shot: cannot write %s\n", argv[1]);
      return 1;
    }
    return 0;
  }

  if (!device.isEmpty()) {
    // What "C&onnecter" does for a direct line.
    if (!window.session().openDevice(device)) {
      std::fprintf(stderr, "panel-shot: %s\n", window.serialPort().errorText().toLocal8Bit().constData());
      return 1;
    }
    shared.ControllerAddress = static_cast<std::int16_t>(address);
    shared.LinkMode = tarn::LinkMode::Direct;
    window.session().startHandshake();
    runUntil([&] { return shared.Connected == 1 || shared.CommState == tarn::kStateIdle; }, 15000);
    if (shared.Connected != 1) {
      std::fprintf(stderr, "panel-shot: the board did not answer the handshake\n");
      return 1;
    }
    window.session().startPolling();
    window.identifyController();
    runFor(1500);
  }
  if (outputs) {
    window.menuItem(QStringLiteral("mnuSortie"))->trigger();
    runFor(700);
  }
  if (!withCaption(window).save(out, "PNG")) {
    std::fprintf(stderr, "panel-shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

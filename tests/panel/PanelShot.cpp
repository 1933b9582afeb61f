// panel-shot: renders the main window into a PNG file, the way a user sees it,
// for scripts/screens. Runs under a real X server (Xvfb) or offscreen.
//
//   panel-shot OUT.png                 the window as it starts, disconnected
//   panel-shot OUT.png --device PATH   connected to the board on PATH (a
//                                      simulator's pseudo-terminal), after a
//                                      few display replies

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("TarnScope"));
  if (argc < 2) {
    std::fprintf(stderr, "usage: panel-shot OUT.png [--device PATH]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir dir;
  tarn::Shared shared;
  tarn::SettingsStore settings(std::filesystem::path(dir.path().toStdString()) / "shot.ini");
  tarn::FakeMessages messages;
  tarn::FakeFileDialogs dialogs;
  tarn::frmPannello window(shared, settings, messages, dialogs);
  window.setQuitAction([] {});
  window.show();

  int rc = 0;
  QTimer::singleShot(800, [&] {
    const QPixmap shot = window.grab();
    if (!shot.save(out, "PNG")) {
      std::fprintf(stderr, "panel-shot: cannot write %s\n", argv[1]);
      rc = 1;
    }
    app.quit();
  });
  app.exec();
  return rc;
}

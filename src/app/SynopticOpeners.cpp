#include "app/SynopticOpeners.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "panel/frmPannello.h"
#include "platform/RunModal.h"
#include "synoptic/frmParam.h"
#include "synoptic/frmTemperatureCas1.h"

namespace tarn {
namespace {

// The one synoptic window; it deletes itself when closed, and closes when its
// native window is destroyed under it.
QPointer<frmTemperatureCas1> gSynoptic;

}  // namespace

frmTemperatureCas1* OpenSynopticWindow() { return gSynoptic.data(); }

QPoint BesideMainWindow(const QRect& mainFrame, const QSize& size, const QRect& screen) {
  const int right = mainFrame.right() + 1;           // the first column right of the main window
  const int left = mainFrame.left() - size.width();  // the window's left edge when on the left
  const int roomRight = screen.right() + 1 - right;
  const int roomLeft = mainFrame.left() - screen.left();
  int x = 0;
  if (roomRight >= size.width()) {
    x = right;
  } else if (roomLeft >= size.width()) {
    x = left;
  } else {
    x = roomRight >= roomLeft ? right : left;
  }
  // Inside the screen; a window wider or taller than it keeps its top left corner on it.
  x = std::max(std::min(x, screen.right() + 1 - size.width()), screen.left());
  const int y = std::max(std::min(mainFrame.top(), screen.bottom() + 1 - size.height()), screen.top());
  return {x, y};
}

void InstallSynopticOpeners(frmPannello& window, const std::filesystem::path& programFolder,
                            const std::filesystem::path& databaseFile,
                            std::function<void(frmTemperatureCas1&)> configure) {
  // The main window has waited for the identification; this returns at once.
  window.setWindowOpener(frmPannello::MenuWindow::Supervision, [&window, programFolder, databaseFile, configure] {
    // One whose native window went unnoticed is gone as well: showing it
    // again would show nothing.
    if (gSynoptic && gSynoptic->nativeWindowGone()) gSynoptic->nativeWindowLost();
    if (gSynoptic) {
      // Already open: to the front, caption and picture of its creation.
      gSynoptic->showNormal();
      gSynoptic->raise();
      gSynoptic->activateWindow();
      return;
    }
    // A child of the main window, so that it closes with it.
    auto* synoptic = new frmTemperatureCas1(window.shared(), window.requestEvents(), window.messages(), programFolder,
                                            databaseFile, &window);
    synoptic->setAttribute(Qt::WA_DeleteOnClose);
    gSynoptic = synoptic;
    // A closed window is deleted later; from its close on it is no longer the open one.
    QObject::connect(synoptic, &frmTemperatureCas1::closed, synoptic, [synoptic] {
      if (gSynoptic == synoptic) gSynoptic = nullptr;
    });
    if (configure) configure(*synoptic);
    synoptic->Form_Load();
    if (gSynoptic != synoptic) return;
    // Beside the main window, not over it.
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      synoptic->move(BesideMainWindow(window.frameGeometry(), synoptic->frameGeometry().size(),
                                      screen->availableGeometry()));
    }
    synoptic->show();
  });
  window.setWindowOpener(frmPannello::MenuWindow::Parameters, [&window] {
    frmParam parameters(window.settings(), window.messages(), &window);
    RunModal(parameters);
  });
}

}  // namespace tarn

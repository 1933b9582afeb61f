#pragma once
// The windows of the main menu, opened as the program opens them: a main
// window with the openers the program installs, disconnected, at the factory
// level (the registry then shows "write n. Tarn Control", the menus of every
// level are there), over a folder of the test's own.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/Openers.h"
#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"

namespace tarn::testing {

// A menu entry and the window it opens (its object name).
struct MenuWindow {
  const char* item;
  const char* window;
  // The file its open box is answered with (the window asks for one as it
  // opens, and closes without one), or nullptr.
  const char* file = nullptr;
};

// Every window of the menu that opens without a board's answer (the
// downloads, the configuration and the live curves wait for one; the
// synoptic is modeless and has its own tests).
inline constexpr MenuWindow kMenuWindows[] = {
    {"mnuNTarn", "frmNTarnControl"},
    {"mnuViewEvenement", "frmEvenement", TARN_SOURCE_DIR "/tests/fixtures/records/events.evn"},
    {"mnuViewLog2", "frmCourbes2", TARN_SOURCE_DIR "/tests/fixtures/curves/day_gen2_full.log"},
    {"mnuParameter", "frmParam"},
    {"mnuCreation", "frmSelectMese"},      {"mnuEdition", "frmCourbesMensile"},
    {"mnuDataFlash", "frmShowDataFlash"},  {"mnuAutor2", "frmPassWord"},
    {"mnuAbout", "frmAbout"},
};

class MenuWindowsRig {
 public:
  MenuWindowsRig() : dir_("tarn-windows"), settings_(dir_ / "settings.ini") {
    shared.SuperUserLevel = kFactoryLevel;
    window = std::make_unique<frmPannello>(shared, settings_, messages, dialogs);
    window->setQuitAction([] {});
    OpenerOptions options;
    options.databaseFile = dir_ / "TarnControl.db";
    InstallWindowOpeners(*window, options);
    window->show();
  }

  // Opens `w` from its menu entry and runs `inspect` on it once it is the
  // active modal window (a box on the way is closed), then closes it. False
  // when the window never came.
  bool open(const MenuWindow& w, const std::function<void(QDialog&)>& inspect) {
    bool found = false;
    int tries = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, window.get(), [&] {
      auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (++tries > 250) {
        poll.stop();
        if (modal != nullptr) modal->reject();
        return;
      }
      if (modal == nullptr || !modal->isActiveWindow()) return;
      if (modal->objectName() != QString::fromLatin1(w.window)) {
        modal->reject();  // a box or a file box on the way: it goes
        return;
      }
      poll.stop();
      found = true;
      inspect(*modal);
      modal->reject();
    });
    dialogs.answers.clear();
    if (w.file != nullptr) dialogs.answers.push_back(QString::fromUtf8(w.file));
    poll.start(20);
    QAction* item = window->menuItem(QString::fromLatin1(w.item));
    EXPECT_NE(item, nullptr) << w.item;
    if (item == nullptr) return false;
    item->setEnabled(true);
    item->trigger();
    poll.stop();
    return found;
  }

 private:
  TempDir dir_;
  SettingsStore settings_;

 public:
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  std::unique_ptr<frmPannello> window;
};

}  // namespace tarn::testing

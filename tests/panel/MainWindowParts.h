#pragma once
// What every test of the main window builds it from: a folder of its own, the
// shared variables, recording boxes and dialogs, a settings file in the folder
// and the window over them. A fixture derives from it (after ::testing::Test);
// when the window uses a member of the fixture's own (a line, a board, a list
// of frames), the fixture's TearDown resets `window` before that member goes.

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "link/Shared.h"
#include "panel/frmPannello.h"
#include "platform/SettingsStore.h"
#include "platform/testing/FakeFileDialogs.h"
#include "platform/testing/FakeMessages.h"
#include "support/TempDir.h"

namespace tarn::testing {

struct MainWindowParts {
  const std::filesystem::path& folder() const { return dir.path(); }

  // The settings file `name` in the folder.
  SettingsStore& openSettings(const char* name = "t.ini") {
    settings = std::make_unique<SettingsStore>(folder() / name);
    return *settings;
  }

  // The window over the settings (opened first when they are not yet); `quit`,
  // when given, stands for the program's end.
  frmPannello& makeWindow(std::function<void()> quit = nullptr) {
    if (!settings) openSettings();
    window = std::make_unique<frmPannello>(shared, *settings, messages, dialogs);
    if (quit) window->setQuitAction(std::move(quit));
    return *window;
  }

  TempDir dir{"tarn-window"};
  Shared shared;
  FakeMessages messages;
  FakeFileDialogs dialogs;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<frmPannello> window;
};

}  // namespace tarn::testing

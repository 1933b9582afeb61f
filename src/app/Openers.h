#pragma once
// The windows of the other folders plugged into the main window's menu, in
// one place, so that the program and the tests install the same ones.

#include <filesystem>

namespace tarn {

class frmPannello;

struct OpenerOptions {
  // At start-up, connect to the last controller used, as "N° Tarn Control ..."
  // then "C&onnecter" do; when that fails the registry stays open with its
  // message (the demo starts the panel so). Used by the first opening only.
  bool connectAtStart = false;
  // The controller database; empty: ControllerDatabaseFile() (TarnControl.db
  // in the program's writable folder).
  std::filesystem::path databaseFile;
};

// Installs every opener with frmPannello::setWindowOpener (and the creation
// window), each showing its window modally over `window`.
void InstallWindowOpeners(frmPannello& window, const OpenerOptions& options = {});

}  // namespace tarn

// tarn-demo-setup: puts the simulated board into a demo settings file and a
// demo controller database, so that the panel started on them connects to it.
//   tarn-demo-setup SETTINGS.ini DATABASE.db NUMBER DEVICE
// COM 1 is pointed at DEVICE (PortDevice1), NUMBER becomes the last number used
// (LastMatricola) and gets a direct-line row on COM 1. The user's own settings
// and database are never touched: the script passes the demo's files.

#include <cstdio>
#include <string>

#include "platform/ControllerDatabase.h"
#include "panel/Registry.h"
#include "platform/SettingsStore.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: tarn-demo-setup SETTINGS.ini DATABASE.db NUMBER DEVICE\n");
    return 2;
  }
  const std::string number = argv[3];
  const auto n = tarn::ParseControllerNumber(number);
  if (!n || std::to_string(*n) != number) {
    std::fprintf(stderr, "tarn-demo-setup: %s is no controller number (1000..32767)\n", argv[3]);
    return 2;
  }
  tarn::SettingsStore settings{std::filesystem::path(argv[1])};
  if (!settings.set("PortDevice1", argv[4]) || !settings.set("LastMatricola", number)) {
    std::fprintf(stderr, "tarn-demo-setup: cannot write %s\n", argv[1]);
    return 1;
  }
  tarn::ControllerDatabase db;
  if (!db.open(argv[2])) {
    std::fprintf(stderr, "tarn-demo-setup: %s\n", db.error().text().c_str());
    return 1;
  }
  tarn::ControllerRow row;
  row.NTARN = *n;
  row.TELEFONO = "";
  row.COM = tarn::PortEntryText(1, tarn::PortState::Free);
  row.MODEM = false;
  row.VERSIONE = 2;
  bool found = false;
  if (!db.update(row, found) || (!found && !db.add(row))) {
    std::fprintf(stderr, "tarn-demo-setup: %s\n", db.error().text().c_str());
    return 1;
  }
  return 0;
}

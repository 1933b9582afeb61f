/*
 * Builds the start-up default settings and writes each one whose key reads empty. Reading and
 * writing go through callbacks the caller passes in, so this code never touches a settings store
 * itself.
 */
#include "panel/StartupSettings.h"

#include "common/HistoryFile.h"  // kProbeLabels

namespace tarn {

std::vector<SettingDefault> StartupDefaults(int year, int month, std::string_view homeFolder) {
  std::string folder(homeFolder);
  // A '/' is added only when the text does not already end in one: "/home/u" becomes "/home/u/",
  // "/home/u/" is kept, and an empty home gives "/".
  if (folder.empty() || folder.back() != '/') folder += '/';
  // The same folder text is the default of all three folder keys. The order of this list is the
  // order in which keys are written.
  std::vector<SettingDefault> d = {
      {"NomS1", kProbeLabels[0]}, {"NomS2", kProbeLabels[1]}, {"NomS3", kProbeLabels[2]},
      {"NomS4", kProbeLabels[3]}, {"NomS5", kProbeLabels[4]},
      {"MinS1", "-200"}, {"MaxS1", "200"}, {"MinSP", "-200"}, {"MaxSP", "200"},
      {"MinS3", "-200"}, {"MaxS3", "200"}, {"MinS4", "-200"}, {"MaxS4", "200"},
      {"MinS5", "-200"}, {"MaxS5", "200"},
      {"AllS2", "0"}, {"AllS3", "0"}, {"AllS4", "0"}, {"AllS5", "0"},
      {"Anno", std::to_string(year)}, {"Mese", std::to_string(month)},
      {"LogFolder", folder}, {"LogFolderInput", folder}, {"FolderGraph", folder},
  };
  return d;
}

void ApplyStartupDefaults(const SettingReader& read, const SettingWriter& write, int year, int month,
                          std::string_view homeFolder) {
  for (const auto& d : StartupDefaults(year, month, homeFolder)) {
    // Only an empty reading is replaced: a stored "abc" under "MaxS1" stays. A key that is stored
    // but empty is written again.
    if (read(d.key).empty()) write(d.key, d.value);
  }
}

}  // namespace tarn

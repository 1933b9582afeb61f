#pragma once
// DocumentOpener for tests: records every file it is asked to open and
// answers `result`.

#include <filesystem>
#include <vector>

#include "platform/DocumentOpener.h"

namespace tarn {

class FakeDocumentOpener : public DocumentOpener {
 public:
  bool result = true;
  std::vector<std::filesystem::path> opened;

  bool open(const std::filesystem::path& file) override {
    opened.push_back(file);
    return result;
  }
};

}  // namespace tarn

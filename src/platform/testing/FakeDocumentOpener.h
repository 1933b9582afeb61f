#pragma once
// DocumentOpener for tests: records every file it is asked to open and
// answers `result` at once.

#include <filesystem>
#include <vector>

#include "platform/DocumentOpener.h"

namespace tarn {

class FakeDocumentOpener : public DocumentOpener {
 public:
  bool result = true;
  std::vector<std::filesystem::path> opened;

  void open(const std::filesystem::path& file, Answer answered) override {
    opened.push_back(file);
    if (answered) answered(result);
  }
};

}  // namespace tarn

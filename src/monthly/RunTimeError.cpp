#include "monthly/RunTimeError.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "pdf/PdfNotifier.h"

namespace tarn {

RunTimeError RunTimeErrorOf(const std::exception& ex) {
  RunTimeError e;
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&ex)) {
    // The library's own wording ("filesystem error: cannot ...") is left out:
    // the standard description, the file and the system's reason.
    const std::error_code code = fs->code();
    e.number = kErrorFileAccess;
    e.text = FileErrorText(e.number, fs->path1(), code ? code.message() : std::string());
    return e;
  }
  if (dynamic_cast<const PdfError*>(&ex) != nullptr) {
    // The PDF writer's own description, raised as an invalid call.
    e.number = kErrorInvalidCall;
    e.text = ex.what();
    return e;
  }
  if (dynamic_cast<const std::out_of_range*>(&ex) != nullptr) {
    e.number = kErrorSubscript;
  } else if (dynamic_cast<const std::bad_alloc*>(&ex) != nullptr) {
    e.number = kErrorOutOfMemory;
  } else if (dynamic_cast<const std::invalid_argument*>(&ex) != nullptr) {
    e.number = kErrorTypeMismatch;
  } else {
    e.number = kErrorInvalidCall;
  }
  e.text = StandardErrorText(e.number);
  return e;
}

}  // namespace tarn

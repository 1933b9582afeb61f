#include "monthly/RunTimeError.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "pdf/PdfNotifier.h"

namespace tarn {

const char* StandardErrorText(int number) {
  switch (number) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 13: return "Type mismatch";
    case 57: return "Device I/O error";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Application-defined or object-defined error";
  }
}

RunTimeError RunTimeErrorOf(const std::exception& ex) {
  RunTimeError e;
  if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&ex)) {
    // The library's own wording ("filesystem error: cannot ...") is left out:
    // the standard description, the file and the system's reason.
    const std::error_code code = fs->code();
    e.number = 75;
    e.text = StandardErrorText(e.number);
    if (!fs->path1().empty()) e.text += ": \"" + fs->path1().string() + "\"";
    if (code) e.text += " (" + code.message() + ")";
    return e;
  }
  if (dynamic_cast<const PdfError*>(&ex) != nullptr) {
    // The PDF writer's own description, raised as an invalid call.
    e.number = 5;
    e.text = ex.what();
    return e;
  }
  if (dynamic_cast<const std::out_of_range*>(&ex) != nullptr) {
    e.number = 9;
  } else if (dynamic_cast<const std::bad_alloc*>(&ex) != nullptr) {
    e.number = 7;
  } else if (dynamic_cast<const std::invalid_argument*>(&ex) != nullptr) {
    e.number = 13;
  } else {
    e.number = 5;
  }
  e.text = StandardErrorText(e.number);
  return e;
}

}  // namespace tarn

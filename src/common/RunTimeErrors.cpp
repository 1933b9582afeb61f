#include "common/RunTimeErrors.h"

namespace tarn {

const char* StandardErrorText(int number) {
  switch (number) {
    case kErrorInvalidCall: return "Invalid procedure call or argument";
    case kErrorOverflow: return "Overflow";
    case kErrorDivisionByZero: return "Division by zero";
    case kErrorOutOfMemory: return "Out of memory";
    case kErrorSubscript: return "Subscript out of range";
    case kErrorTypeMismatch: return "Type mismatch";
    case kErrorFileNotFound: return "File not found";
    case kErrorDeviceIo: return "Device I/O error";
    case kErrorPastEnd: return "Input past end of file";
    case kErrorFileAccess: return "Path/File access error";
    case kErrorPathNotFound: return "Path not found";
    default: return "Application-defined or object-defined error";
  }
}

std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason) {
  std::string text = StandardErrorText(number);
  if (!file.empty()) text += ": \"" + file.string() + "\"";
  if (!reason.empty()) {
    text += " (";
    text += reason;
    text += ')';
  }
  return text;
}

}  // namespace tarn

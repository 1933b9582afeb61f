#pragma once
// The run-time error numbers the program shows in its "Error Number" boxes,
// in the numbering of the original platform's run-time errors, with their
// standard descriptions in one language. Qt-free.

#include <filesystem>
#include <string>
#include <string_view>

namespace tarn {

inline constexpr int kErrorInvalidCall = 5;     // "Invalid procedure call or argument"
inline constexpr int kErrorOverflow = 6;        // "Overflow"
inline constexpr int kErrorOutOfMemory = 7;     // "Out of memory"
inline constexpr int kErrorSubscript = 9;       // "Subscript out of range"
inline constexpr int kErrorDivisionByZero = 11; // "Division by zero"
inline constexpr int kErrorTypeMismatch = 13;   // "Type mismatch"
inline constexpr int kErrorFileNotFound = 53;   // "File not found"
inline constexpr int kErrorDeviceIo = 57;       // "Device I/O error"
inline constexpr int kErrorPastEnd = 62;        // "Input past end of file"
inline constexpr int kErrorFileAccess = 75;     // "Path/File access error"
inline constexpr int kErrorPathNotFound = 76;   // "Path not found"

// The standard description of a run-time error number ("Type mismatch",
// "Path/File access error", ...); "Application-defined or object-defined
// error" for a number without one of its own.
const char* StandardErrorText(int number);

// The text of a file's failure: the standard description, the file quoted
// after ": " (left out when `file` is empty) and the system's reason in
// parentheses (left out when empty):
// Path/File access error: "/h/0012_20100513.log" (Permission denied).
std::string FileErrorText(int number, const std::filesystem::path& file, std::string_view reason);

}  // namespace tarn

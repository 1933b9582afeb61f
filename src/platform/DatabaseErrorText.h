#pragma once
// What a failure of the controller database means, in French, for the
// "Error Number: N; Description: ..." boxes: one text per SQLite primary
// result code, whatever SQLite's own (English) message says.

#include <string>

namespace tarn {

// The description of SQLite result `code` (an extended code reads as its
// primary one).
std::string DatabaseErrorText(int code);

}  // namespace tarn

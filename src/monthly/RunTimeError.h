#pragma once
// The general error box of the monthly windows: a failure that ends a handler
// is shown by its run-time error number and the standard description of that
// number, in one language; a file failure adds the file, quoted, and the
// system's reason in parentheses, as the load's boxes do; the PDF writer's
// failures keep the writer's own description. Qt-free.

#include <exception>
#include <string>

#include "common/RunTimeErrors.h"  // the numbers and StandardErrorText

namespace tarn {

struct RunTimeError {
  int number = 0;
  std::string text;  // the box's text
};

// The error number and the box's text of a failure that reached a handler.
RunTimeError RunTimeErrorOf(const std::exception& ex);

}  // namespace tarn

#pragma once
// How the PDF writer talks to its user and learns the time, without depending on
// a window library: the program shows the messages in message boxes, tests record them.

#include <functional>
#include <stdexcept>
#include <string>

#include "common/RunTimeErrors.h"

namespace tarn {

struct PdfMessage {
  enum class Icon { None, Critical };
  std::string text;   // UTF-8; line breaks are CR LF
  std::string title;
  Icon icon = Icon::Critical;
};

class PdfNotifier {
 public:
  virtual ~PdfNotifier() = default;
  // A box with an OK button.
  virtual void showMessage(const PdfMessage& message) = 0;
  // A box with Retry and Cancel buttons; true means try again.
  virtual bool askRetry(const PdfMessage& message) = 0;
};

// Local date and time of the document's creation.
struct PdfDateTime {
  int year = 0;
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
using PdfClock = std::function<PdfDateTime()>;

// The computer's local time.
PdfDateTime localNow();

// A failure inside the writer that the client must handle (an undeclared font,
// an unreadable metric file, a colour value it cannot convert).
class PdfError : public ProgramError {
 public:
  using ProgramError::ProgramError;
};

}  // namespace tarn

#pragma once
// Draws the printout of an event file (its print model) on a printer or any
// paged device: one line under the other from the top of the page, a new page
// when the next line does not fit.

#include <QPagedPaintDevice>
#include <memory>
#include <vector>

#include "records/EventView.h"

class QPrinter;

namespace tarn {

// False when the device could not be painted on (no page was sent).
bool PrintEvents(QPagedPaintDevice& device, const std::vector<PrintLine>& lines);

// A printer on the system's default printer, or nullptr when there is none.
std::unique_ptr<QPrinter> DefaultEventPrinter();

}  // namespace tarn

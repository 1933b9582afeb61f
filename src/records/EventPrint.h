#pragma once
// Draws the printout of an event file (its print model) on a print job: one
// line under the other from the top of the page, a new page when the next
// line does not fit.

#include <vector>

#include "platform/PrinterService.h"
#include "records/EventView.h"

namespace tarn {

// The lines on the job's pages; false when the job refused a new page.
bool DrawEventPages(PrintJob& job, const std::vector<PrintLine>& lines);

// The printout of an event file on the current printer, through the same
// checked submission as every print job: not ok, with the print system's
// reason, when the job could not start or was refused.
PrintResult PrintEvents(PrinterService& printers, const std::vector<PrintLine>& lines);

}  // namespace tarn

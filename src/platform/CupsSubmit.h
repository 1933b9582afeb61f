#pragma once
// Hands a finished print document to the CUPS scheduler and says whether the
// scheduler took it. Qt's own print engine sends the document the same way
// but drops the answer, so a queue that refuses jobs (cupsreject) printed
// nothing and said nothing; here the job id is checked and the scheduler's
// reason is given, in French from the table of CupsErrorText (the library's
// own text is English under most locales).

#include <cups/cups.h>

#include <QString>

namespace tarn {

// The libcups calls a submission makes; tests give their own.
struct CupsCalls {
  cups_dest_t* (*getNamedDest)(http_t* http, const char* name, const char* instance);
  void (*freeDests)(int count, cups_dest_t* dests);
  int (*printFile)(const char* name, const char* file, const char* title, int optionCount,
                   cups_option_t* options);
  ipp_status_t (*lastError)();
};
// The library's own calls.
const CupsCalls& SystemCups();

struct CupsSubmission {
  int jobId = 0;   // the scheduler's job id; 0 when it did not take the job
  QString reason;  // why not (CupsErrorText of the scheduler's status)
};

// The reason of a refusal by the print system, in French, for its IPP status.
QString CupsErrorText(ipp_status_t status);

// Prints `file` (a PDF document) on the destination `printer` ("name" or
// "name/instance", as the printer list shows it), with the destination's own
// options, under the job title `title`.
CupsSubmission SubmitToCups(const QString& printer, const QString& file, const QString& title,
                            const CupsCalls& cups = SystemCups());

// Why the scheduler knows no destination `printer` (its reason); empty when
// it knows it.
QString MissingDestination(const QString& printer, const CupsCalls& cups = SystemCups());

}  // namespace tarn

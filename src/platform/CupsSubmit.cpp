/*
 * Finds a CUPS destination from a printer-list name, submits a file to it with that destination's
 * own options, and turns the scheduler's IPP status into a French reason. Every libcups call goes
 * through a CupsCalls table. NamedDest is the single lookup shared by SubmitToCups and
 * MissingDestination. Each destination it returns is freed with freeDests once the caller is done
 * with it. A reason is read from lastError straight after the call that failed.
 */
#include "platform/CupsSubmit.h"

#include <QByteArray>

namespace tarn {
namespace {

QString LastError(const CupsCalls& cups) {
  // A table without lastError reports IPP_STATUS_ERROR_INTERNAL, which CupsErrorText gives as its
  // default text with the hex code.
  return CupsErrorText(cups.lastError ? cups.lastError() : IPP_STATUS_ERROR_INTERNAL);
}

// The destination of a printer list name ("name" or "name/instance");
// nullptr, with the reason, when the scheduler has none of that name.
cups_dest_t* NamedDest(const QString& printer, const CupsCalls& cups, QString& reason) {
  // The name is split at the first slash: "office/duplex" gives name "office" and instance
  // "duplex", while "office" gives an empty instance, passed below as nullptr rather than an empty
  // string.
  const qsizetype slash = printer.indexOf(QLatin1Char('/'));
  const QByteArray name = (slash < 0 ? printer : printer.left(slash)).toUtf8();
  const QByteArray instance = slash < 0 ? QByteArray() : printer.mid(slash + 1).toUtf8();
  cups_dest_t* dest = cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                        instance.isEmpty() ? nullptr : instance.constData());
  if (!dest) reason = LastError(cups);
  return dest;
}

}  // namespace

const CupsCalls& SystemCups() {
  // This is a function-local static, so the table is built on the first call and shared by every
  // later default argument.
  static const CupsCalls calls{&cupsGetNamedDest, &cupsFreeDests, &cupsPrintFile, &cupsLastError};
  return calls;
}

QString CupsErrorText(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return QStringLiteral("l'imprimante refuse les travaux d'impression");
    case IPP_STATUS_ERROR_NOT_FOUND: return QStringLiteral("imprimante ou classe introuvable");
    case IPP_STATUS_ERROR_GONE: return QStringLiteral("imprimante ou classe supprim\u00E9e");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED: return QStringLiteral("impression non autoris\u00E9e");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
      return QStringLiteral("format de document non pris en charge par l'imprimante");
    case IPP_STATUS_ERROR_BUSY: return QStringLiteral("l'imprimante est occup\u00E9e");
    case IPP_STATUS_ERROR_NOT_POSSIBLE: return QStringLiteral("impression impossible sur cette imprimante");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE: return QStringLiteral("le service d'impression ne r\u00E9pond pas");
    case IPP_STATUS_ERROR_DEVICE: return QStringLiteral("l'imprimante est en panne");
    default: break;
  }
  // Any other status is shown as four zero-padded hex digits, for example status 1234 reads "code
  // IPP 0x04d2".
  return QStringLiteral("le service d'impression a refus\u00E9 le travail (code IPP 0x%1)")
      .arg(static_cast<int>(status), 4, 16, QLatin1Char('0'));
}

CupsSubmission SubmitToCups(const QString& printer, const QString& file, const QString& title,
                            const CupsCalls& cups) {
  CupsSubmission out;
  cups_dest_t* dest = NamedDest(printer, cups, out.reason);
  if (!dest) return out;
  // The file path uses the local 8-bit encoding because it names a file on disk, while the job
  // title is sent as UTF-8.
  const QByteArray path = file.toLocal8Bit();
  const QByteArray jobTitle = title.toUtf8();
  out.jobId = cups.printFile(dest->name, path.constData(), jobTitle.constData(), dest->num_options, dest->options);
  // A job id of zero or less means the scheduler refused the job; it is set back to 0 so that
  // jobId is either a real id or 0.
  if (out.jobId <= 0) {
    out.jobId = 0;
    out.reason = LastError(cups);
  }
  // The destination is freed whether or not the job was taken, and only after dest->name and its
  // options have been used.
  cups.freeDests(1, dest);
  return out;
}

QString MissingDestination(const QString& printer, const CupsCalls& cups) {
  QString reason;
  cups_dest_t* dest = NamedDest(printer, cups, reason);
  // When the lookup fails with no reason text, the printer's name is shown instead, so a missing
  // destination never returns an empty string.
  if (!dest) return reason.isEmpty() ? QStringLiteral("Imprimante introuvable : ") + printer : reason;
  cups.freeDests(1, dest);
  return {};
}

}  // namespace tarn

#include "platform/CupsSubmit.h"

#include <QByteArray>

namespace tarn {
namespace {

QString LastError(const CupsCalls& cups) {
  const char* text = cups.lastErrorString ? cups.lastErrorString() : nullptr;
  return text ? QString::fromUtf8(text) : QString();
}

// The destination of a printer list name ("name" or "name/instance");
// nullptr, with the reason, when the scheduler has none of that name.
cups_dest_t* NamedDest(const QString& printer, const CupsCalls& cups, QString& reason) {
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
  static const CupsCalls calls{&cupsGetNamedDest, &cupsFreeDests, &cupsPrintFile, &cupsLastErrorString};
  return calls;
}

CupsSubmission SubmitToCups(const QString& printer, const QString& file, const QString& title,
                            const CupsCalls& cups) {
  CupsSubmission out;
  cups_dest_t* dest = NamedDest(printer, cups, out.reason);
  if (!dest) return out;
  const QByteArray path = file.toLocal8Bit();
  const QByteArray jobTitle = title.toUtf8();
  out.jobId = cups.printFile(dest->name, path.constData(), jobTitle.constData(), dest->num_options, dest->options);
  if (out.jobId <= 0) {
    out.jobId = 0;
    out.reason = LastError(cups);
  }
  cups.freeDests(1, dest);
  return out;
}

QString MissingDestination(const QString& printer, const CupsCalls& cups) {
  QString reason;
  cups_dest_t* dest = NamedDest(printer, cups, reason);
  if (!dest) return reason.isEmpty() ? QStringLiteral("Imprimante introuvable : ") + printer : reason;
  cups.freeDests(1, dest);
  return {};
}

}  // namespace tarn

/*
 * Builds the lines of an event file and runs the event download. run opens the target through
 * OpenDownloadTarget and writes the header. It then asks the board for each slot from 0 up to
 * kEventSlots - 1 through the asker, setting s_.EventIndex before each ask and reading the reply
 * from s_.Event. A line is written only for records that IsStoredEvent accepts. The End reached is
 * turned into a DownloadEnd for KeepBetterFile, which decides whether the temporary is committed
 * or abandoned. details_ gathers indented CR LF lines of what happened, and onFailure receives the
 * texts meant for a box.
 */
#include "records/EventDownload.h"

#include <utility>

#include "common/AtomicFile.h"
#include "common/NumberText.h"

namespace tarn {
namespace {

std::string DateField(const EventRecord& e) {
  // Day, month and year each go through PadZeros with width 2, so day 5 of month 3 gives
  // "05/03/..".
  return PadZeros(e.Day, 2) + "/" + PadZeros(e.Month, 2) + "/" + PadZeros(e.Year, 2);
}

std::string TimeField(const EventRecord& e) { return PadZeros(e.Hour, 2) + ":" + PadZeros(e.Minute, 2); }

}  // namespace

// The year has four digits here, the time uses dots, and two blanks separate the parts: hour 9,
// minute 5, second 3 gives "09.05.03".
std::string EventHeaderLine(const ClockTime& now, std::int16_t address) {
  return PadZeros(now.day, 2) + "/" + PadZeros(now.month, 2) + "/" + PadZeros(now.year, 4) + "  " +
         PadZeros(now.hour, 2) + "." + PadZeros(now.minute, 2) + "." + PadZeros(now.second, 2) +
         "  Tarn Control2 N\xB0" + vbStr(address);
}

// Every field gets one trailing blank, so the line ends in a blank; ReadEventLine reads the 14
// fields back in this same order.
std::string EventLine(int number, const EventRecord& e) {
  std::string line;
  auto field = [&line](const std::string& text) { line += text + " "; };
  field(PadZeros(number, 3));
  field(DateField(e));
  field(TimeField(e));
  for (long long t : {e.S1, e.SP, e.S3, e.S4, e.S5}) field(PadZeros(t, 2));
  for (long long f : {e.Fault1, e.Fault2, e.Fault3}) field(PadZeros(f, 2));
  field(PadZeros(e.Consumption, 6));
  field(PadZeros(e.Phase, 2));
  field(PadZeros(e.Code, 2));
  return line;
}

// A record whose Day lies outside 1..31 marks an empty slot: it gets no line and is not counted in
// written_.
bool IsStoredEvent(const EventRecord& e) { return e.Day >= 1 && e.Day <= 31; }

std::string EventLabelText(int number, const EventRecord& e) {
  return PadZeros(number, 3) + " " + DateField(e) + " " + TimeField(e) + "\r\n";
}

EventDownload::EventDownload(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

std::filesystem::path EventFileName(const std::filesystem::path& folder, std::int16_t address, const ClockTime& now) {
  return folder / (PadZeros(address, 4) + "_" + PadZeros(now.year, 4) + PadZeros(now.month, 2) + PadZeros(now.day, 2) +
                   ".evn");
}

// Every details line gets two leading blanks and ends in CR LF.
void EventDownload::line(const std::string& text) { details_ += "  " + text + "\r\n"; }

EventDownload::End EventDownload::run(const std::filesystem::path& path, const ClockTime& now) {
  // written_ and systemEnd_ are reset for each run, but eventCancel_ is not, so a stop requested
  // before run ends it before the first ask.
  written_ = 0;
  systemEnd_ = false;
  details_ = path.string() + "\r\n";
  // Checked before the first event is asked for.
  AtomicFile file(path);
  // An empty text means the temporary is open; otherwise nothing is asked of the board and the
  // reason goes both to the details and to the box.
  const std::string problem = OpenDownloadTarget(file);
  if (!problem.empty()) {
    const std::string why = CannotCreateText(path, problem);
    line(why);
    if (onFailure) onFailure(why);
    return End::FileFailed;
  }
  LineWriter out(file);
  // ok stays true only while every write succeeds; if the header write fails, the loop never runs.
  bool ok = out.line(EventHeaderLine(now, s_.ControllerAddress));
  End end = End::Done;
  int failedAt = -1;
  // The stop flag is checked both before each ask and after the wait returns.
  for (int n = 0; ok && n < kEventSlots; ++n) {
    if (eventCancel_ != 0) {
      end = End::Stopped;
      break;
    }
    s_.EventIndex = static_cast<std::int16_t>(n);
    if (onAsking) onAsking(n);
    const Outcome o = ask_(Request::Event);
    // The program's end and a stop during the wait leave the loop at once:
    // the event waited for is not written, whatever the wait returned.
    if (systemEnd_) {
      end = End::SystemEnd;
      break;
    }
    if (eventCancel_ != 0) {
      end = End::Stopped;
      break;
    }
    if (o != Outcome::Ok) {
      end = End::CommFailed;
      failedAt = n;
      break;
    }
    // An empty slot is skipped without a line, and the loop goes on to the next number.
    if (!IsStoredEvent(s_.Event)) continue;
    ok = out.line(EventLine(n, s_.Event));
    if (ok) {
      ++written_;
      if (onLabel) onLabel(EventLabelText(n, s_.Event));
    }
  }
  // On a write failure the temporary is dropped before KeepBetterFile is ever asked, so an older
  // file stays untouched.
  if (!ok) {
    file.abandon();
    const std::string why = WriteFailureText(file);
    line("\u00E9chec \u00E9criture : " + why);
    if (onFailure) onFailure(why);
    return End::FileFailed;
  }
  // A stop becomes UserStop, so the partial file is written as it is; CommFailed becomes Failed,
  // and both Failed and SystemEnd fall under the older-file rule.
  const DownloadEnd how = end == End::Done      ? DownloadEnd::Complete
                          : end == End::Stopped ? DownloadEnd::UserStop
                          : end == End::SystemEnd ? DownloadEnd::SystemEnd
                                                  : DownloadEnd::Failed;
  // written_ counts the stored events and out.lines() counts every line including the header: a
  // failure at event 0 gives 0 and 1.
  const KeepDecision keep = KeepBetterFile(how, path, static_cast<std::size_t>(written_), out.lines());
  // When the older file wins, the temporary is dropped and keep.note explains it further down.
  if (!keep.replace) {
    file.abandon();
  } else if (!file.commit()) {
    const std::string why = WriteFailureText(file);
    line("\u00E9chec \u00E9criture : " + why);
    if (onFailure) onFailure(why);
    return End::FileFailed;
  }
  std::string failedText;
  // The FileFailed case is never reached here, because every FileFailed path has already returned.
  switch (end) {
    case End::Done: line("ok "); break;
    case End::Stopped: line(kStoppedText); break;
    case End::SystemEnd: line(kSystemEndText); break;
    case End::CommFailed:
      // failedAt is the number of the request that failed: 7 gives "(évènement 007)".
      failedText = "Echec communication (\u00E9v\u00E8nement " + PadZeros(failedAt, 3) + ")";
      line("\u00E9chec communication (\u00E9v\u00E8nement " + PadZeros(failedAt, 3) + ")");
      break;
    case End::FileFailed: break;
  }
  if (!keep.note.empty()) line(keep.note);
  // The window closes after the run: the box of a failure says what became of the older file.
  if (!failedText.empty() && onFailure) onFailure(keep.note.empty() ? failedText : failedText + "\n" + keep.note);
  return end;
}

}  // namespace tarn

#include "records/EventDownload.h"

#include <utility>

#include "common/AtomicFile.h"
#include "common/NumberText.h"

namespace tarn {
namespace {

std::string DateField(const EventRecord& e) {
  return PadZeros(e.Day, 2) + "/" + PadZeros(e.Month, 2) + "/" + PadZeros(e.Year, 2);
}

std::string TimeField(const EventRecord& e) { return PadZeros(e.Hour, 2) + ":" + PadZeros(e.Minute, 2); }

}  // namespace

std::string EventHeaderLine(const ClockTime& now, std::int16_t address) {
  return PadZeros(now.day, 2) + "/" + PadZeros(now.month, 2) + "/" + PadZeros(now.year, 4) + "  " +
         PadZeros(now.hour, 2) + "." + PadZeros(now.minute, 2) + "." + PadZeros(now.second, 2) +
         "  Tarn Control2 N\xB0" + vbStr(address);
}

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

bool IsStoredEvent(const EventRecord& e) { return e.Day >= 1 && e.Day <= 31; }

std::string EventLabelText(int number, const EventRecord& e) {
  return PadZeros(number, 3) + " " + DateField(e) + " " + TimeField(e) + "\r\n";
}

EventDownload::EventDownload(Shared& shared, DownloadAsker ask) : s_(shared), ask_(std::move(ask)) {}

EventDownload::End EventDownload::run(const std::filesystem::path& path, const ClockTime& now) {
  written_ = 0;
  AtomicFile file(path);
  if (!file.open()) {
    if (onFailure) onFailure(CannotCreateText(path, file.errorNumber()));
    return End::FileFailed;
  }
  LineWriter out(file);
  bool ok = out.line(EventHeaderLine(now, s_.ControllerAddress));
  End end = End::Done;
  int failedAt = -1;
  for (int n = 0; ok && n < kEventSlots; ++n) {
    if (eventCancel_ != 0) {
      end = End::Stopped;
      break;
    }
    s_.EventIndex = static_cast<std::int16_t>(n);
    if (onAsking) onAsking(n);
    const Outcome o = ask_(Request::Event);
    if (o != Outcome::Ok) {
      // A stop leaves the request pending; anything else is a failed read.
      if (eventCancel_ != 0) {
        end = End::Stopped;
      } else {
        end = End::CommFailed;
        failedAt = n;
      }
      break;
    }
    if (!IsStoredEvent(s_.Event)) continue;
    ok = out.line(EventLine(n, s_.Event));
    if (ok) {
      ++written_;
      if (onLabel) onLabel(EventLabelText(n, s_.Event));
    }
  }
  if (!ok || !file.commit()) {
    file.abandon();
    if (onFailure) onFailure(file.error().empty() ? kCannotCreatePrefix + path.string() : file.error());
    return End::FileFailed;
  }
  if (end == End::CommFailed && onFailure)
    onFailure("Echec communication (\u00E9v\u00E8nement " + PadZeros(failedAt, 3) + ")");
  return end;
}

}  // namespace tarn

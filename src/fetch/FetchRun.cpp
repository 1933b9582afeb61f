/*
 * Fetches one controller's history for tarn-fetch. fetch checks that the folder takes a new file,
 * connect looks the controller up in the database and opens the link (direct handshake or modem
 * dialogue), and download reads the board's day table, fetches the chosen days and, if asked, the
 * events; then the port is stopped. The shared state s_ carries the address, version, port, link
 * mode and day table from the connection into the downloads. Each step returns an exit status, and
 * ending_ turns pending and later work into a partial end. Text leaves only through the out_
 * callbacks.
 */
#include "fetch/FetchRun.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "common/AtomicFile.h"
#include "common/HistoryFile.h"
#include "common/Numbers.h"
#include "common/SystemErrorText.h"
#include "fetch/FetchCommandLine.h"
#include "fetch/FetchReport.h"
#include "link/Modem.h"
#include "panel/Registry.h"
#include "platform/ControllerDatabase.h"
#include "platform/LinkConnect.h"
#include "platform/LinkSession.h"
#include "platform/RequestWaiter.h"
#include "records/DownloadTarget.h"
#include "records/EventDownload.h"
#include "records/HistoryDownload.h"

namespace tarn {

FetchRun::FetchRun(Shared& shared, LinkSession& session, ControllerDatabase& db, FetchOutput out)
    : s_(shared), session_(session), db_(db), out_(std::move(out)) {
  // The panel's display refresh has no use here: only the downloads' requests go out.
  session_.setDisplayTimerActive(false);
}

// An output callback that is not set makes the message silent; fail behaves the same.
void FetchRun::say(const std::string& text) const {
  if (out_.line) out_.line(text);
}

void FetchRun::fail(const std::string& text) const {
  if (out_.failure) out_.failure(text);
}

int FetchRun::fetch(std::int32_t number, const FetchSetup& setup) {
  // Once an end has been asked for, later controllers are not even tried and count as partial.
  if (ending_) return kFetchPartial;
  // The folder first: a folder that cannot be written costs no call.
  const std::filesystem::path probe =
      HistoryFileName(setup.folder, number, setup.now.year, setup.now.month, setup.now.day);
  if (const std::error_code refused = CheckWriteTarget(probe)) {
    fail(CannotCreateText(probe, SystemErrorText(refused)));
    return kFetchFolder;
  }
  // A new file really made there and removed: a folder whose names pass the
  // check but take no new file (one of /proc, a read-only or full disk) is
  // refused before the port opens, so nothing is sent.
  AtomicFile trial(probe);
  if (!trial.open()) {
    fail(CannotCreateText(probe, trial.reason()));
    return kFetchFolder;
  }
  trial.abandon();
  // A failed connect has already stopped any port it opened, so only a successful one needs the
  // stop below.
  if (const int status = connect(number); status != kFetchOk) return status;
  const int status = download(setup);
  session_.stop();  // the port closes: a modem line is hung up, the lock goes
  return status;
}

int FetchRun::connect(std::int32_t number) {
  std::optional<ControllerRow> row;
  // A closed database or a failed lookup reports the database's error; a lookup that works but
  // finds no row has its own message. Both count as unreachable (3).
  if (!db_.isOpen() || !db_.find(number, row)) {
    fail(db_.error().text());
    return kFetchUnreachable;
  }
  if (!row) {
    fail(kFetchNoRowText + std::to_string(number));
    return kFetchUnreachable;
  }
  // An absent port entry is passed on as empty text and shown inside the brackets if refused.
  const std::string portEntry = row->COM.value_or("");
  const auto port = PortNumberOfEntry(portEntry);
  if (!port) {
    fail(kFetchBadPortText + std::to_string(number) + " (" + portEntry + ")");
    return kFetchUnreachable;
  }
  const bool modem = row->MODEM.value_or(false);
  const std::string phone = TrimBlanks(row->TELEFONO.value_or(""));
  // The phone number is checked only for modem lines; a direct line ignores it.
  if (modem && !IsDialableNumber(phone)) {
    fail(std::string(kMsgPhoneInvalid) + " : " + std::to_string(number));
    return kFetchUnreachable;
  }

  s_.ControllerAddress = static_cast<std::int16_t>(number);
  // Only a stored 2 selects version 2; any other value, or none, gives 1.
  s_.ControllerVersion = row->VERSIONE.value_or(1) == 2 ? 2 : 1;
  s_.ComPortNumber = *port;
  s_.LinkMode = modem ? LinkMode::Modem : LinkMode::Direct;
  if (modem) {
    s_.PhoneNumber = phone;
    s_.ModemPhase = ModemPhase::Text;  // modem answers arrive as text lines
    s_.ModemLog.clear();
  }
  int errorNumber = 0;
  std::string errorText;
  // The port lock: a port the panel or another tarn-fetch holds does not
  // open, and nothing is written to it.
  if (!session_.openPort(*port, errorNumber, errorText)) {
    fail(errorText);
    return kFetchUnreachable;
  }
  // Lets the handshake and the modem dialogue give up as soon as an end is asked for.
  const auto abandoned = [this] { return ending_; };
  if (modem) {
    const ModemDialer::Result result = RunModemDialogue(session_, s_, abandoned);
    if (result != ModemDialer::Result::Connected) {
      if (!ending_) fail(result == ModemDialer::Result::HandshakeFailed ? kMsgConnectFailed : kMsgModemFailed);
      session_.stop();
      // An end asked for during connection gives partial (1) and no failure text, rather than
      // unreachable (3).
      return ending_ ? kFetchPartial : kFetchUnreachable;
    }
  } else {
    const HandshakeEnd end = RunHandshake(session_, s_, abandoned);
    if (end != HandshakeEnd::Connected) {
      if (!ending_) fail(kMsgConnectFailed);
      session_.stop();
      return ending_ ? kFetchPartial : kFetchUnreachable;
    }
    session_.startPolling();
  }
  return kFetchOk;
}

int FetchRun::download(const FetchSetup& setup) {
  RequestWaiter waiter(session_.events());
  HistoryDownload* running = nullptr;
  // Once ending_ is set, requests are cancelled without being asked. When the program is ending,
  // the day being fetched is ended as ended by the system.
  auto ask = [&](Request r) {
    const Outcome o = ending_ ? Outcome::Cancelled : waiter.ask(s_, r);
    // The program ends: the day ends as ended by the system.
    if ((waiter.programEnding() || ending_) && running) running->requestSystemEnd();
    return o;
  };

  if (!ReadDayTable(s_, ask)) {
    fail(ending_ ? kFetchEndedText : kDayTableFailedText);
    return kFetchPartial;
  }
  SortDayTable(s_.DayTable);
  const DateLists lists = BuildDateLists(s_.DayTable);
  const int count = static_cast<int>(lists.items.size());
  int status = kFetchOk;
  if (count == 0) {
    say(kNoStoredDayText);
  } else {
    // For 12 stored days and --last 5, from is 7 and days is 5, i.e. items 7 to 11; with --last 40
    // and 12 days, from is 0.
    const int from = std::max(0, count - setup.lastDays);
    const int days = count - from;
    int day = 0;  // the day of the run being fetched, 1-based
    HistoryDownload history(s_, ask);
    running = &history;
    history.setGoOnAfterFailedDay(true);
    // The first section is the heading and moves no day; each later one moves to the next day
    // until `days`. With 3 days, progress goes (1,3,0), (2,3,0), (3,3,0), and the fourth section
    // reports nothing.
    bool heading = true;
    history.onSection = [&](const std::string& section) {
      say(OneLine(section));
      if (heading) {
        heading = false;
      } else if (day < days) {
        ++day;
      }
      if (day < days && out_.progress) out_.progress(day + 1, days, 0);
    };
    history.onPercent = [&](int percent) {
      if (out_.progress) out_.progress(day + 1, days, percent);
    };
    history.onFailure = [this](const std::string& text) { fail(text); };
    const HistoryDownload::End end =
        history.run(from, count - 1, count, setup.folder, HistoryDownload::Existing::KeepComplete, setup.now);
    // Cleared before `history` goes out of scope, so the events' requests cannot reach it.
    running = nullptr;
    switch (end) {
      case HistoryDownload::End::Done: break;
      // A file that cannot be written maps to 4; any other end that is not Done maps to 1.
      case HistoryDownload::End::FileFailed: status = kFetchFolder; break;
      default: status = kFetchPartial; break;
    }
  }
  // Events are skipped once an end has been asked for.
  if (setup.events && !ending_) {
    EventDownload* runningEvents = nullptr;
    EventDownload events(s_, [&](Request r) {
      const Outcome o = ending_ ? Outcome::Cancelled : waiter.ask(s_, r);
      if ((waiter.programEnding() || ending_) && runningEvents) runningEvents->requestSystemEnd();
      return o;
    });
    runningEvents = &events;
    events.onFailure = [this](const std::string& text) { fail(text); };
    const std::filesystem::path file = EventFileName(setup.folder, s_.ControllerAddress, setup.now);
    const EventDownload::End end = events.run(file, setup.now);
    say(OneLine(events.details()));
    switch (end) {
      case EventDownload::End::Done: break;
      // WorseStatus keeps the higher of the days' and the events' statuses: days 4 and events 1
      // give 4.
      case EventDownload::End::FileFailed: status = WorseStatus(status, kFetchFolder); break;
      default: status = WorseStatus(status, kFetchPartial); break;
    }
  }
  // An end asked for during the run makes the result at least partial.
  if (ending_) status = WorseStatus(status, kFetchPartial);
  return status;
}

}  // namespace tarn

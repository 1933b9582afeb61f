#pragma once
// tarn-fetch's work for one controller: its row of the controller database,
// the port or the modem its row names, the handshake, the day table, every
// day the folder does not hold complete, then the events if asked. Through
// the panel's own link session, request waits, downloads and keep rule; no
// window. QtCore and QtSerialPort only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "link/Shared.h"
#include "records/DownloadClock.h"

namespace tarn {

class ControllerDatabase;
class LinkSession;

// Texts of tarn-fetch beside those of the panel it reuses (UTF-8).
inline constexpr const char* kFetchNoRowText = "Numero de Tarn Control non existant : ";
inline constexpr const char* kFetchBadPortText = "Port COM non valide : ";
inline constexpr const char* kFetchEndedText = "interrompu : fin du programme";
// --all without a controller: the database is missing or holds no row.
inline constexpr const char* kFetchNoDatabaseText = "Aucune base des Tarn Control : ";
inline constexpr const char* kFetchNoControllerText = "Aucun Tarn Control dans la base : ";

// Where the lines go.
struct FetchOutput {
  std::function<void(const std::string&)> line;     // a line of the run (stdout)
  std::function<void(const std::string&)> failure;  // a failure (stderr)
  // The run's place: day n of `days`, percent of its pages. Before the first
  // page of a day too (0 %).
  std::function<void(int day, int days, int percent)> progress;
};

struct FetchSetup {
  std::filesystem::path folder;  // where the files go
  int lastDays = 40;             // the newest N days of the board's table
  bool events = false;           // the events too
  ClockTime now;                 // the day of the run (the event file's name, "today")
};

class FetchRun {
 public:
  FetchRun(Shared& shared, LinkSession& session, ControllerDatabase& db, FetchOutput out);

  // Fetches one controller; its exit status (FetchCommandLine.h). The port
  // is closed again at every end (a modem line hung up).
  int fetch(std::int32_t number, const FetchSetup& setup);

  // The program ends (a signal): the wait running now ends, the day being
  // written ends as the panel's end leaves it (the keep rule), nothing more is
  // asked. Call before the event loops are told to end.
  void requestEnd() { ending_ = true; }
  bool ending() const { return ending_; }

 private:
  int connect(std::int32_t number);
  int download(const FetchSetup& setup);
  void say(const std::string& text) const;
  void fail(const std::string& text) const;

  Shared& s_;
  LinkSession& session_;
  ControllerDatabase& db_;
  FetchOutput out_;
  bool ending_ = false;
};

}  // namespace tarn

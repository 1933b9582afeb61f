#pragma once
// The rules of the controller registry, apart from its dialog: which typed
// controller numbers are valid, the port list, the telephone number check, and
// the list / load / save / delete steps over the controller database with the
// messages they give. The dialog copies its controls into a RegistryForm,
// calls these, and copies the form back. Qt-free.

#include "common/Numbers.h"
#include "link/Modem.h"
#include "link/PortState.h"
#include "platform/ControllerDatabase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// Controller numbers the registry accepts; history and monthly file names
// carry four or five digits.
inline constexpr std::int32_t kMinControllerNumber = 1000;
inline constexpr std::int32_t kMaxControllerNumber = 32767;
// COM ports probed for the port list: COM 0 .. COM 32.
inline constexpr int kMaxComPort = 32;

inline constexpr const char* kMsgNumberInvalid = "Numero de Tarn Control non valide";
inline constexpr const char* kMsgNumberExists = "Numero de Tarn Control déjà existant";
inline constexpr const char* kMsgNumberMissing = "Numero de Tarn Control non existant";
inline constexpr const char* kMsgChooseConnection = "Selectionner le type de connexion";
inline constexpr const char* kMsgPhoneInvalid = "Numero de téléphone non valide";
inline constexpr const char* kMsgConnectFailed = "Echec Connexion";
inline constexpr const char* kMsgModemFailed = "Echec Connexion modem";
inline constexpr const char* kMsgNumberWritten = "Numero de Tarn Control écrit";
inline constexpr const char* kMsgNumberWriteFailed = "Echec écriture Numero de Tarn Control";
// Suffix of a port that exists but another program holds (two leading blanks).
inline constexpr const char* kPortBusySuffix = "  non disponible";
// A port the user may not open: named as such, so the cure is plain.
inline constexpr const char* kPortDeniedSuffix = "  accès refusé";

// A typed controller number: valid when the text is 4 or 5 characters long
// (blanks count) and its leading number lies in 1000..32767. Empty otherwise.
std::optional<std::int32_t> ParseControllerNumber(std::string_view typed);
bool IsControllerNumberInRange(double v);

// Port list entries: "COM 3", or "COM 3  non disponible" for a port another
// program holds.
std::string PortEntryText(int n, PortState state);
// COM 0 .. COM 32 in order, present ports only.
std::vector<std::string> BuildPortList(const std::function<PortState(int)>& probe);
// The port number of an entry: the leading number from its 4th character on
// ("COM 3  non disponible" gives 3). Empty when it is no byte value.
std::optional<std::uint8_t> PortNumberOfEntry(std::string_view entry);


// The connection type options of the dialog, in their index order.
enum class ConnectionKind : std::int8_t { None = -1, Usb = 0, Modem = 1, Rs232 = 2 };

// What the dialog shows; the registry steps read and change it.
struct RegistryForm {
  std::vector<std::string> Numbers;  // the number list
  std::string NumberText;            // its edit field, as typed
  ConnectionKind Kind = ConnectionKind::None;
  std::string PortText;              // text of the port field
  std::string Phone;                 // telephone field
  bool NewerFirmware = false;        // "r  > 2.0.0": generation 2
};

enum class NoticeIcon : std::uint8_t { None, Critical, Information };
using NoticeSink = std::function<void(NoticeIcon, const std::string&)>;

class Registry {
 public:
  Registry(ControllerDatabase& db, NoticeSink notify);

  // Fills the number list; when the last number used (as typed when it was
  // stored) is one of them, puts it into the edit field and loads its row.
  void LoadControllerList(RegistryForm& form, std::string_view lastMatricola);
  // Shows the row of a number in the form.
  void LoadControllerRecord(RegistryForm& form, double number);
  // Checks the form and creates (isNew) or updates the row of its number.
  bool SaveControllerRecord(const RegistryForm& form, bool isNew) {
    return SaveRecord(form, isNew) == SaveOutcome::Saved;
  }
  // The same, telling a refused form (a bad number, no connection type, no
  // row: nothing to connect to) from a row that reads fine but could not be
  // written (a read-only database, a full disk): that failure has been shown,
  // once, and a connection may go on with what is stored.
  enum class SaveOutcome : std::uint8_t { Saved, Refused, Unsaved };
  SaveOutcome SaveRecord(const RegistryForm& form, bool isNew);

  // "&Crèer": save a new row, reload the list, keep the typed text.
  void Create(RegistryForm& form, std::string_view lastMatricola);
  // "A&ppliquer".
  bool Apply(const RegistryForm& form) { return SaveControllerRecord(form, false); }
  // "&Supprimer": the row of the edit field's number, without a question.
  void Delete(RegistryForm& form, std::string_view lastMatricola);

 private:
  void say(NoticeIcon icon, const std::string& text) const;
  void dbFailed() const;

  ControllerDatabase& db_;
  NoticeSink notify_;
};

}  // namespace tarn

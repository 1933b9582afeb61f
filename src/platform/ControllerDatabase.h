#pragma once
// The controller database: one SQLite file "TarnControl.db" in the program
// folder, table TARN with one row per controller (how it is reached, its
// generation, its installation picture). The registry lists, creates, updates
// and deletes rows; the synoptic reads and the installation chooser writes the
// installation columns. Every value reaches SQLite as a bound parameter.
// Qt-free.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Numbers.h"  // ErrorNumberText

struct sqlite3;

namespace tarn {

inline constexpr const char* kControllerDatabaseFile = "TarnControl.db";


// A failure of the database: the SQLite result code and its text. Shown as the
// information box "Error Number: <n>; Description: <text>".
struct DbError {
  int Number = 0;
  std::string Description;

  std::string text() const;
};

// One row of TARN. A column the row never had a value for is empty (the
// registry writes no installation columns, the chooser no connection columns).
struct ControllerRow {
  std::int32_t NTARN = 0;
  std::optional<std::string> TELEFONO;   // modem telephone number, trimmed
  std::optional<std::string> COM;        // port entry, "COM 3" or "COM 3  non disponible"
  std::optional<bool> MODEM;             // true: reached through a modem
  std::optional<std::int32_t> VERSIONE;  // generation 1 or 2
  std::optional<std::int32_t> CAS;       // installation family 1, 2, 4 or 8
  std::optional<std::string> PICTURE;    // absolute path of the installation picture
  std::optional<std::int32_t> SINOTTICO; // 1-based position in the family's list

  bool operator==(const ControllerRow&) const = default;
};

class ControllerDatabase {
 public:
  ControllerDatabase();
  ~ControllerDatabase();
  ControllerDatabase(const ControllerDatabase&) = delete;
  ControllerDatabase& operator=(const ControllerDatabase&) = delete;

  // The database file of a program folder.
  static std::filesystem::path fileIn(const std::filesystem::path& programFolder);

  // Opens the file, creating it (mode 0600) and the table TARN when they are
  // missing; an older file of the user's own that others may read is
  // narrowed to 0600 once (see PrivateFile.h). A file that is not a database, whose schema holds anything but
  // the table TARN and its indexes (a view, a trigger, another table), whose
  // pages fail the integrity check, or whose TARN is no ordinary table with
  // the controller columns (a view, a virtual table) is refused and left
  // exactly as it is. No statement on the file runs unbounded: one that goes past its
  // work budget is interrupted (error 9). False: see error().
  bool open(const std::filesystem::path& file);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // The failure of the last call that returned false.
  const DbError& error() const { return error_; }

  // Every row (NTARN, TELEFONO, COM, VERSIONE), in the order they were added.
  bool list(std::vector<ControllerRow>& rows);
  // The full row of a number; `row` is empty when there is none.
  bool find(std::int32_t number, std::optional<ControllerRow>& row);
  // Adds a row; refused (false) when the number already has one.
  bool add(const ControllerRow& row);
  // Writes the columns of `row` that hold a value into the existing row of its
  // number and leaves the others as they are. `found` is false when the number
  // has no row (nothing is written).
  bool update(const ControllerRow& row, bool& found);
  // Deletes the row of a number; `found` is false when there was none.
  bool remove(std::int32_t number, bool& found);

  // The open connection's guards as SQLite itself reports them: defensive
  // mode (no writable schema, no journal or page tricks) and whether the
  // schema is trusted to call functions (PRAGMA trusted_schema).
  struct Guards {
    bool defensive = false;
    bool trustedSchema = true;
  };
  Guards guards() const;

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };

  bool fail(int code);
  bool fail(int code, std::string description);
  bool notOpen();
  bool openFile(const std::filesystem::path& file);
  bool checkSchema(sqlite3* db, const std::filesystem::path& file);
  void keepPrivate(sqlite3* db, const std::filesystem::path& file, bool made);
  bool checkTable(sqlite3* db, const std::filesystem::path& file, bool& present);
  static int onProgress(void* self);
  static std::string errorText(int code);

  std::unique_ptr<sqlite3, Closer> db_;
  DbError error_;
  std::optional<DbError> openError_;  // why the last open failed
  long workUsed_ = 0;  // progress steps of the running statement
};

}  // namespace tarn

#include "platform/ControllerDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <utility>

#include "common/PrivateFile.h"
#include "common/SystemErrorText.h"
#include "platform/DatabaseErrorText.h"

namespace tarn {
namespace {

// How long a statement waits for another connection's write lock (the
// registry, the synoptic and the chooser each hold a connection of their own).
constexpr int kBusyTimeoutMs = 2000;

// The file may come from elsewhere (a colleague's list, the maker's support),
// so it is read as SQLite advises for files of unknown origin: defensive mode,
// no trust in functions its schema names, small limits, and a bound on the
// work of every statement.
//
// Work bound: SQLite calls the progress handler every kProgressStep virtual
// machine instructions; a statement that has used kWorkBudget such steps
// (about 5 million instructions, well under a second) is interrupted. The
// largest honest statements, the integrity check and the list of a table
// with a row for every number 1000..32767, take under 400.
constexpr int kProgressStep = 1000;
constexpr long kWorkBudget = 5000;
constexpr const char* kInterruptedText =
    "requête interrompue : trop de travail pour une table de contrôleurs";

// Limits fitting a table of short texts: a value or a row of at most 64 KiB
// (a picture's path is at most 4 KiB), statements and schema entries of at
// most 64 KiB, no attached database.
struct Limit {
  int id;
  int value;
};
constexpr std::array<Limit, 8> kLimits = {{
    {SQLITE_LIMIT_LENGTH, 64 * 1024},
    {SQLITE_LIMIT_SQL_LENGTH, 64 * 1024},
    {SQLITE_LIMIT_COLUMN, 100},
    {SQLITE_LIMIT_EXPR_DEPTH, 100},
    {SQLITE_LIMIT_COMPOUND_SELECT, 10},
    {SQLITE_LIMIT_ATTACHED, 0},
    {SQLITE_LIMIT_TRIGGER_DEPTH, 10},
    {SQLITE_LIMIT_WORKER_THREADS, 0},
}};

// The columns every query names; a TARN without one of them is no controller table.
constexpr std::array<const char*, 8> kColumns = {"NTARN", "TELEFONO", "COM",  "MODEM",
                                                 "VERSIONE", "CAS",   "PICTURE", "SINOTTICO"};

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS TARN ("
    "NTARN INTEGER NOT NULL UNIQUE, "
    "TELEFONO TEXT, "
    "COM TEXT, "
    "MODEM INTEGER, "
    "VERSIONE INTEGER, "
    "CAS INTEGER, "
    "PICTURE TEXT, "
    "SINOTTICO INTEGER)";

// One prepared statement, finalized when it goes out of scope. Each one starts
// with the whole work budget of its connection: preparing (which may read the
// schema) and every step count against it.
class Statement {
 public:
  Statement(sqlite3* db, long& workUsed, const char* sql) {
    workUsed = 0;
    code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return code_ == SQLITE_OK && stmt_ != nullptr; }
  int code() const { return code_; }

  bool bind(int index, std::int64_t value) {
    return keep(sqlite3_bind_int64(stmt_, index, value));
  }
  bool bind(int index, const std::optional<std::string>& text) {
    if (!text) return keep(sqlite3_bind_null(stmt_, index));
    return keep(sqlite3_bind_text(stmt_, index, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT));
  }
  bool bind(int index, const std::optional<std::int32_t>& value) {
    if (!value) return keep(sqlite3_bind_null(stmt_, index));
    return bind(index, static_cast<std::int64_t>(*value));
  }
  bool bind(int index, const std::optional<bool>& value) {
    if (!value) return keep(sqlite3_bind_null(stmt_, index));
    return bind(index, static_cast<std::int64_t>(*value ? 1 : 0));
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return code_ = sqlite3_step(stmt_); }

  bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::int32_t int32(int column) const {
    const std::int64_t v = sqlite3_column_int64(stmt_, column);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  }
  std::optional<std::int32_t> optInt(int column) const {
    if (isNull(column)) return std::nullopt;
    return int32(column);
  }
  std::optional<bool> optBool(int column) const {
    if (isNull(column)) return std::nullopt;
    return sqlite3_column_int64(stmt_, column) != 0;  // the old files stored true as -1
  }
  std::optional<std::string> optText(int column) const {
    if (isNull(column)) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
  }

 private:
  bool keep(int code) {
    if (code != SQLITE_OK) code_ = code;
    return code == SQLITE_OK;
  }

  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_OK;
};

// The table's name, in any case (SQLite's names are case-blind).
bool IsTarn(const std::optional<std::string>& name) {
  if (!name || name->size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    if (std::toupper(static_cast<unsigned char>((*name)[i])) != "TARN"[i]) return false;
  }
  return true;
}

// Binds a row's columns to ?1..?8 in the order of the table.
bool bindRow(Statement& q, const ControllerRow& row) {
  return q.bind(1, std::int64_t{row.NTARN}) && q.bind(2, row.TELEFONO) && q.bind(3, row.COM) &&
         q.bind(4, row.MODEM) && q.bind(5, row.VERSIONE) && q.bind(6, row.CAS) &&
         q.bind(7, row.PICTURE) && q.bind(8, row.SINOTTICO);
}

}  // namespace

std::string DbError::text() const { return ErrorNumberText(Number, Description); }

void ControllerDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

ControllerDatabase::ControllerDatabase() = default;
ControllerDatabase::~ControllerDatabase() = default;

std::filesystem::path ControllerDatabase::fileIn(const std::filesystem::path& programFolder) {
  return programFolder / kControllerDatabaseFile;
}

bool ControllerDatabase::fail(int code) { return fail(code, errorText(code)); }

bool ControllerDatabase::fail(int code, std::string description) {
  error_.Number = code & 0xFF;  // the primary result code
  error_.Description = std::move(description);
  return false;
}

bool ControllerDatabase::notOpen() {
  // Every use of a database that failed to open tells why it failed.
  if (openError_) {
    error_ = *openError_;
    return false;
  }
  return fail(SQLITE_MISUSE);
}

bool ControllerDatabase::open(const std::filesystem::path& file) {
  close();
  openError_.reset();
  if (!openFile(file)) {
    openError_ = error_;
    return false;
  }
  return true;
}

bool ControllerDatabase::openFile(const std::filesystem::path& file) {
  // A new file is made readable by its owner only (it holds the sites'
  // telephone numbers); SQLite's journals take the file's mode. A file that
  // cannot be made here is reported by the open below.
  bool made = false;
  CreatePrivateFile(file, nullptr, &made);
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.string().c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, Closer> db(raw);
  if (rc != SQLITE_OK) {
    // A file that cannot be opened: the system's reason too (a missing
    // folder, a refused right), as every file box gives it.
    std::string text = errorText(rc);
    if (const int system = raw ? sqlite3_system_errno(raw) : 0; system != 0) text += " (" + SystemErrorText(system) + ")";
    return fail(rc, text + ": " + file.string());
  }
  // Before the first statement reads the schema.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  for (const Limit& limit : kLimits) sqlite3_limit(db.get(), limit.id, limit.value);
  sqlite3_progress_handler(db.get(), kProgressStep, &ControllerDatabase::onProgress, this);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  // Read the file before writing anything to it: what its schema holds
  // first (only the table TARN and its indexes are taken, so that no later
  // statement can make SQLite work out a view), then its pages. A file that
  // is not a database, holds anything else, or is damaged is reported and
  // not touched.
  if (!checkSchema(db.get(), file)) return false;
  {
    Statement check(db.get(), workUsed_, "PRAGMA quick_check");
    const int step = check.ok() ? check.step() : check.code();
    if (step != SQLITE_ROW) return fail(step, errorText(step) + ": " + file.string());
    const auto verdict = check.optText(0);
    if (!verdict || *verdict != "ok") {
      return fail(SQLITE_CORRUPT, errorText(SQLITE_CORRUPT) + ": " + file.string());
    }
  }
  bool present = false;
  if (!checkTable(db.get(), file, present)) return false;
  if (!present) {
    Statement create(db.get(), workUsed_, kCreateTable);
    const int created = create.ok() ? create.step() : create.code();
    if (created != SQLITE_DONE) return fail(created, errorText(created));
  }
  keepPrivate(db.get(), file, made);
  db_ = std::move(db);
  error_ = {};
  return true;
}

// The program's mark in the file's header (PRAGMA application_id): "TARN".
constexpr int kApplicationId = 0x5441524E;

void ControllerDatabase::keepPrivate(sqlite3* db, const std::filesystem::path& file, bool made) {
  // A file made now is private already; one of the previous version's that
  // others may read is narrowed to its owner once. Either is marked, so that
  // a group the user opens it to afterwards stays. Another program's mark is
  // left as it is.
  int id = -1;
  {
    Statement q(db, workUsed_, "PRAGMA main.application_id");
    if (q.ok() && q.step() == SQLITE_ROW) id = q.int32(0);
  }
  if (id != 0) return;  // marked already (ours or another program's), or unread
  if (!made && !NarrowToOwner(file)) return;
  const std::string sql = "PRAGMA main.application_id = " + std::to_string(kApplicationId);
  Statement mark(db, workUsed_, sql.c_str());
  if (mark.ok()) mark.step();  // a read-only file stays unmarked, and is looked at again next time
}

bool ControllerDatabase::checkSchema(sqlite3* db, const std::filesystem::path& file) {
  // A plain read of the schema table: its rows as stored, no view worked
  // out, no pragma that would (table_list computes every view's columns,
  // and a few thousand nested views exhaust the stack).
  Statement q(db, workUsed_, "SELECT type, name, tbl_name FROM main.sqlite_schema");
  if (!q.ok()) return fail(q.code(), errorText(q.code()) + ": " + file.string());
  // What TARN itself is said first: a view, or a table with a trigger; then
  // the first other entry.
  std::string tarnRefusal;
  std::string otherRefusal;
  int rc;
  while ((rc = q.step()) == SQLITE_ROW) {
    const std::string type = q.optText(0).value_or("");
    const std::string name = q.optText(1).value_or("");
    if (type == "table" && IsTarn(q.optText(1))) continue;
    if (type == "index" && IsTarn(q.optText(2))) continue;  // the program's UNIQUE index, sqlite's autoindexes
    if (tarnRefusal.empty() && type == "view" && IsTarn(q.optText(1))) {
      tarnRefusal = "la table TARN de ce fichier est une vue, pas une table ordinaire";
    } else if (tarnRefusal.empty() && type == "trigger" && IsTarn(q.optText(2))) {
      tarnRefusal = "la table TARN de ce fichier porte un d\u00E9clencheur (" + name + "), pas une table ordinaire";
    } else if (otherRefusal.empty()) {
      const std::string what = type == "view"      ? "une vue"
                               : type == "trigger" ? "un d\u00E9clencheur"
                               : type == "index"   ? "un index d'une autre table"
                               : type == "table"   ? "une autre table"
                                                   : "une entr\u00E9e " + type;
      otherRefusal = "ce fichier n'est pas une base de contr\u00F4leurs : il contient " + what + " (" + name + ")";
    }
  }
  if (rc != SQLITE_DONE) return fail(rc, errorText(rc) + ": " + file.string());
  if (!tarnRefusal.empty()) return fail(SQLITE_NOTADB, tarnRefusal + " : " + file.string());
  if (!otherRefusal.empty()) return fail(SQLITE_NOTADB, otherRefusal + " : " + file.string());
  return true;
}

bool ControllerDatabase::checkTable(sqlite3* db, const std::filesystem::path& file, bool& present) {
  present = false;
  auto refuse = [&](const std::string& why) {
    return fail(SQLITE_NOTADB, "la table TARN de ce fichier " + why + " : " + file.string());
  };
  // What TARN is: an ordinary table, or a view, a virtual or shadow table.
  {
    Statement q(db, workUsed_, "PRAGMA main.table_list");
    if (!q.ok()) return fail(q.code(), errorText(q.code()));
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
      if (!IsTarn(q.optText(1))) continue;
      const std::string type = q.optText(2).value_or("");
      if (type == "view") return refuse("est une vue, pas une table ordinaire");
      if (type != "table") return refuse("n'est pas une table ordinaire (" + type + ")");
      if (q.optInt(4).value_or(0) != 0) return refuse("n'est pas une table ordinaire (sans rowid)");
      present = true;
    }
    if (rc != SQLITE_DONE) return fail(rc, errorText(rc));
  }
  if (!present) return true;
  // Nothing runs beside the registry's own statements.
  {
    Statement q(db, workUsed_,
                "SELECT name FROM main.sqlite_schema WHERE type='trigger' AND tbl_name='TARN' COLLATE NOCASE");
    if (!q.ok()) return fail(q.code(), errorText(q.code()));
    const int rc = q.step();
    if (rc == SQLITE_ROW) {
      return refuse("porte un déclencheur (" + q.optText(0).value_or("") + "), pas une table ordinaire");
    }
    if (rc != SQLITE_DONE) return fail(rc, errorText(rc));
  }
  // Every column the queries name.
  std::vector<std::string> columns;
  {
    Statement q(db, workUsed_, "PRAGMA main.table_info(TARN)");
    if (!q.ok()) return fail(q.code(), errorText(q.code()));
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
      std::string name = q.optText(1).value_or("");
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      columns.push_back(std::move(name));
    }
    if (rc != SQLITE_DONE) return fail(rc, errorText(rc));
  }
  for (const char* column : kColumns) {
    if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
      return refuse("n'a pas la colonne " + std::string(column));
    }
  }
  return true;
}

int ControllerDatabase::onProgress(void* self) {
  auto* db = static_cast<ControllerDatabase*>(self);
  return ++db->workUsed_ > kWorkBudget ? 1 : 0;  // non-zero interrupts the statement
}

std::string ControllerDatabase::errorText(int code) {
  if ((code & 0xFF) == SQLITE_INTERRUPT) return kInterruptedText;
  // SQLite's own messages are English; the box names the failure in French.
  return DatabaseErrorText(code);
}

void ControllerDatabase::close() { db_.reset(); }

ControllerDatabase::Guards ControllerDatabase::guards() const {
  Guards g;
  if (!db_) return g;
  int defensive = 0;
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
  g.defensive = defensive != 0;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db_.get(), "PRAGMA trusted_schema", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW) {
    g.trustedSchema = sqlite3_column_int(q, 0) != 0;
  }
  sqlite3_finalize(q);
  return g;
}

bool ControllerDatabase::list(std::vector<ControllerRow>& rows) {
  rows.clear();
  if (!db_) return notOpen();
  Statement q(db_.get(), workUsed_, "SELECT NTARN,TELEFONO,COM,VERSIONE FROM TARN ORDER BY rowid");
  if (!q.ok()) return fail(q.code());
  int rc;
  while ((rc = q.step()) == SQLITE_ROW) {
    ControllerRow row;
    row.NTARN = q.int32(0);
    row.TELEFONO = q.optText(1);
    row.COM = q.optText(2);
    row.VERSIONE = q.optInt(3);
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    rows.clear();
    return fail(rc);
  }
  return true;
}

bool ControllerDatabase::find(std::int32_t number, std::optional<ControllerRow>& row) {
  row.reset();
  if (!db_) return notOpen();
  Statement q(db_.get(), workUsed_,
              "SELECT NTARN,TELEFONO,COM,MODEM,VERSIONE,CAS,PICTURE,SINOTTICO "
              "FROM TARN WHERE NTARN=?1 ORDER BY rowid LIMIT 1");
  if (!q.ok() || !q.bind(1, std::int64_t{number})) return fail(q.code());
  const int rc = q.step();
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) return fail(rc);
  ControllerRow r;
  r.NTARN = q.int32(0);
  r.TELEFONO = q.optText(1);
  r.COM = q.optText(2);
  r.MODEM = q.optBool(3);
  r.VERSIONE = q.optInt(4);
  r.CAS = q.optInt(5);
  r.PICTURE = q.optText(6);
  r.SINOTTICO = q.optInt(7);
  row = std::move(r);
  return true;
}

bool ControllerDatabase::add(const ControllerRow& row) {
  if (!db_) return notOpen();
  // A file made elsewhere may lack the UNIQUE constraint: test first.
  std::optional<ControllerRow> existing;
  if (!find(row.NTARN, existing)) return false;
  if (existing) {
    return fail(SQLITE_CONSTRAINT, "le contr\u00F4leur " + std::to_string(row.NTARN) + " est d\u00E9j\u00E0 enregistr\u00E9");
  }
  Statement q(db_.get(), workUsed_,
              "INSERT INTO TARN (NTARN,TELEFONO,COM,MODEM,VERSIONE,CAS,PICTURE,SINOTTICO) "
              "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
  if (!q.ok()) return fail(q.code());
  if (!bindRow(q, row)) return fail(q.code());
  const int rc = q.step();
  if (rc != SQLITE_DONE) return fail(rc);
  return true;
}

bool ControllerDatabase::update(const ControllerRow& row, bool& found) {
  found = false;
  if (!db_) return notOpen();
  // An empty parameter keeps the column's value.
  Statement q(db_.get(), workUsed_,
              "UPDATE TARN SET "
              "TELEFONO=COALESCE(?2,TELEFONO), COM=COALESCE(?3,COM), MODEM=COALESCE(?4,MODEM), "
              "VERSIONE=COALESCE(?5,VERSIONE), CAS=COALESCE(?6,CAS), "
              "PICTURE=COALESCE(?7,PICTURE), SINOTTICO=COALESCE(?8,SINOTTICO) "
              "WHERE NTARN=?1");
  if (!q.ok()) return fail(q.code());
  if (!bindRow(q, row)) return fail(q.code());
  const int rc = q.step();
  if (rc != SQLITE_DONE) return fail(rc);
  found = sqlite3_changes(db_.get()) > 0;
  return true;
}

bool ControllerDatabase::remove(std::int32_t number, bool& found) {
  found = false;
  if (!db_) return notOpen();
  Statement q(db_.get(), workUsed_, "DELETE FROM TARN WHERE NTARN=?1");
  if (!q.ok() || !q.bind(1, std::int64_t{number})) return fail(q.code());
  const int rc = q.step();
  if (rc != SQLITE_DONE) return fail(rc);
  found = sqlite3_changes(db_.get()) > 0;
  return true;
}

}  // namespace tarn

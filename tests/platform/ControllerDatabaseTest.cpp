#include "platform/ControllerDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempDir.h"
#include "support/FileBytes.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

// A program folder of its own for each test.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = temp_.path();
    file_ = ControllerDatabase::fileIn(folder_);
  }

  static std::string readAll(const fs::path& p) {
    return ::tarn::testing::FileBytes(p);
  }
  static void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  static ControllerRow registryRow(std::int32_t n, std::string tel, std::string com, bool modem,
                                   std::int32_t version) {
    ControllerRow r;
    r.NTARN = n;
    r.TELEFONO = std::move(tel);
    r.COM = std::move(com);
    r.MODEM = modem;
    r.VERSIONE = version;
    return r;
  }

  testing::TempDir temp_{"tarn-db"};
  fs::path folder_;
  fs::path file_;
};

TEST_F(DatabaseTest, MissingFileIsCreatedAndRowsSurviveReopening) {
  ASSERT_FALSE(fs::exists(file_));
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file_)) << db.error().text();
    EXPECT_EQ(file_.filename(), "TarnControl.db");
    std::vector<ControllerRow> rows{ControllerRow{}};
    ASSERT_TRUE(db.list(rows));
    EXPECT_TRUE(rows.empty());
    ASSERT_TRUE(db.add(registryRow(4321, "0561234567", "COM 3", true, 2)));
    ASSERT_TRUE(db.add(registryRow(1234, "", "COM 1  non disponible", false, 1)));
  }
  ASSERT_TRUE(fs::exists(file_));
  ControllerDatabase db;
  ASSERT_TRUE(db.open(file_)) << db.error().text();
  std::vector<ControllerRow> rows;
  ASSERT_TRUE(db.list(rows));
  ASSERT_EQ(rows.size(), 2u);
  // The list keeps the order the rows were added in and carries only its columns.
  EXPECT_EQ(rows[0].NTARN, 4321);
  EXPECT_EQ(rows[0].TELEFONO, "0561234567");
  EXPECT_EQ(rows[0].COM, "COM 3");
  EXPECT_EQ(rows[0].VERSIONE, 2);
  EXPECT_FALSE(rows[0].MODEM.has_value());
  EXPECT_EQ(rows[1].NTARN, 1234);
  EXPECT_EQ(rows[1].COM, "COM 1  non disponible");

  std::optional<ControllerRow> row;
  ASSERT_TRUE(db.find(4321, row));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(*row, registryRow(4321, "0561234567", "COM 3", true, 2));
}

TEST_F(DatabaseTest, AddUpdateDeleteAndReadTable) {
  ControllerDatabase db;
  ASSERT_TRUE(db.open(file_)) << db.error().text();
  ControllerRow chooser;  // a row added by the installation chooser
  chooser.NTARN = 7777;
  chooser.TELEFONO = " 0";
  chooser.CAS = 4;
  chooser.PICTURE = "/opt/tarn/Sinottico/solaire.jpg";
  chooser.SINOTTICO = 2;
  ASSERT_TRUE(db.add(chooser));
  ASSERT_TRUE(db.add(registryRow(1000, "01", "COM 1", false, 1)));

  enum class Op { Update, Remove };
  struct Case {
    const char* what;
    Op op;
    ControllerRow change;
    bool found;
    std::optional<ControllerRow> after;  // the row of change.NTARN afterwards
  };
  ControllerRow chooserWithLine = chooser;
  chooserWithLine.TELEFONO = "0612";
  chooserWithLine.COM = "COM 2";
  chooserWithLine.MODEM = true;
  chooserWithLine.VERSIONE = 2;
  ControllerRow chooserMoved = chooserWithLine;
  chooserMoved.CAS = 8;
  chooserMoved.PICTURE = "/x/y.jpg";
  chooserMoved.SINOTTICO = 1;
  ControllerRow pictureOnly;
  pictureOnly.NTARN = 7777;
  pictureOnly.CAS = 8;
  pictureOnly.PICTURE = "/x/y.jpg";
  pictureOnly.SINOTTICO = 1;
  ControllerRow missing = registryRow(5555, "1", "COM 4", false, 1);
  ControllerRow key;
  key.NTARN = 1000;

  const Case cases[] = {
      {"connection columns keep the installation columns",
       Op::Update, registryRow(7777, "0612", "COM 2", true, 2), true, chooserWithLine},
      {"installation columns keep the connection columns", Op::Update, pictureOnly, true,
       chooserMoved},
      {"update of a number without a row writes nothing", Op::Update, missing, false,
       std::nullopt},
      {"delete of a number without a row", Op::Remove, missing, false, std::nullopt},
      {"delete removes the row", Op::Remove, key, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool found = !c.found;
    if (c.op == Op::Update) {
      ASSERT_TRUE(db.update(c.change, found)) << db.error().text();
    } else {
      ASSERT_TRUE(db.remove(c.change.NTARN, found)) << db.error().text();
    }
    EXPECT_EQ(found, c.found);
    std::optional<ControllerRow> row;
    ASSERT_TRUE(db.find(c.change.NTARN, row));
    EXPECT_EQ(row, c.after);
  }
  std::vector<ControllerRow> rows;
  ASSERT_TRUE(db.list(rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].NTARN, 7777);
}

TEST_F(DatabaseTest, SecondRowForANumberIsRefusedAndTheFirstKept) {
  ControllerDatabase db;
  ASSERT_TRUE(db.open(file_));
  ASSERT_TRUE(db.add(registryRow(2000, "1", "COM 1", false, 1)));
  EXPECT_FALSE(db.add(registryRow(2000, "2", "COM 2", true, 2)));
  EXPECT_NE(db.error().text().find("Error Number: 19; Description: "), std::string::npos)
      << db.error().text();
  std::optional<ControllerRow> row;
  ASSERT_TRUE(db.find(2000, row));
  EXPECT_EQ(row, registryRow(2000, "1", "COM 1", false, 1));
}

TEST_F(DatabaseTest, TextsThatLookLikeSqlAreStoredAsText) {
  ControllerDatabase db;
  ASSERT_TRUE(db.open(file_));
  const std::string texts[] = {
      "'; DROP TABLE TARN; --",
      "1234' OR '1'='1",
      "COM 1\"); DELETE FROM TARN; --",
      "",
      "été \xE2\x82\xAC",
  };
  std::int32_t n = 1000;
  for (const auto& t : texts) {
    ASSERT_TRUE(db.add(registryRow(n, t, t, false, 1))) << db.error().text();
    std::optional<ControllerRow> row;
    ASSERT_TRUE(db.find(n, row));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->TELEFONO, t);
    EXPECT_EQ(row->COM, t);
    ++n;
  }
  std::vector<ControllerRow> rows;
  ASSERT_TRUE(db.list(rows));
  EXPECT_EQ(rows.size(), std::size(texts));
}

TEST_F(DatabaseTest, FileThatIsNotADatabaseIsReportedAndLeftAlone) {
  const std::string bytes = "This is not a database, it is a note the technician kept.\n";
  writeAll(file_, bytes);
  ControllerDatabase db;
  EXPECT_FALSE(db.open(file_));
  EXPECT_FALSE(db.isOpen());
  EXPECT_EQ(db.error().Number, 26);
  EXPECT_EQ(db.error().text().rfind("Error Number: 26; Description: le fichier n'est pas une base de donn\u00E9es", 0), 0u)
      << db.error().text();
  EXPECT_EQ(readAll(file_), bytes);
  std::vector<ControllerRow> rows;
  EXPECT_FALSE(db.list(rows));  // a database that failed to open answers why, never crashes
  EXPECT_EQ(db.error().Number, 26);
}

TEST_F(DatabaseTest, DamagedPagesAreReportedAndTheFileIsNotTouched) {
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file_));
    // Long rows, few of them: each add is a transaction with its own syncs.
    for (std::int32_t n = 1000; n < 1040; ++n) {
      ASSERT_TRUE(db.add(registryRow(n, std::string(600, 'x'), "COM 1", false, 1)));
    }
  }
  std::string bytes = readAll(file_);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  // Scribble over the second page (the table's first b-tree page) and the third.
  for (std::size_t i = 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0x5A ^ (i & 0xFF));
  writeAll(file_, bytes);

  ControllerDatabase db;
  EXPECT_FALSE(db.open(file_));
  EXPECT_EQ(db.error().Number, 11) << db.error().text();
  EXPECT_EQ(db.error().text().rfind("Error Number: 11; Description: ", 0), 0u);
  EXPECT_EQ(readAll(file_), bytes);
}

TEST_F(DatabaseTest, FolderThatCannotHoldTheFileIsReported) {
  ControllerDatabase db;
  EXPECT_FALSE(db.open(folder_ / "no-such-folder" / "TarnControl.db"));
  EXPECT_EQ(db.error().Number, 14);
  EXPECT_EQ(db.error().text().rfind("Error Number: 14; Description: ", 0), 0u);
}

// Runs SQL on a file with a plain SQLite connection, as a file made elsewhere
// would have been made.
void Craft(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // Made fast: the file need not survive a crash.
  const int rc = sqlite3_exec(db, ("PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF; " + sql).c_str(), nullptr,
                              nullptr, &message);
  const std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

constexpr const char* kTable =
    "CREATE TABLE TARN (NTARN INTEGER NOT NULL UNIQUE, TELEFONO TEXT, COM TEXT, MODEM INTEGER, "
    "VERSIONE INTEGER, CAS INTEGER, PICTURE TEXT, SINOTTICO INTEGER);";
// A table TARN with `n` views stacked on it, v1 on TARN, each next on the
// one before ("CREATE VIEW v2 AS SELECT * FROM v1", ...), written into the
// schema as a file made elsewhere may hold them, without working one out.
std::string NestedViews(int n) {
  return std::string(kTable) +
         "CREATE VIEW v1 AS SELECT * FROM TARN; PRAGMA writable_schema=ON; "
         "WITH RECURSIVE k(x) AS (SELECT 2 UNION ALL SELECT x+1 FROM k LIMIT " + std::to_string(n - 1) +
         ") INSERT INTO sqlite_schema (type,name,tbl_name,rootpage,sql) SELECT 'view','v'||x,'v'||x,0,"
         "'CREATE VIEW v'||x||' AS SELECT * FROM v'||(x-1) FROM k; PRAGMA writable_schema=OFF;";
}
// Rows 1000 .. 1000+n-1 in one transaction.
std::string Rows(int n) {
  return "BEGIN; WITH RECURSIVE k(x) AS (SELECT 1000 UNION ALL SELECT x+1 FROM k LIMIT " + std::to_string(n) +
         ") INSERT INTO TARN (NTARN,TELEFONO,COM,MODEM,VERSIONE) SELECT x,'0561','COM 1',0,1 FROM k; COMMIT;";
}

// Files crafted to hang, steer or flood the panel: each is refused with one
// clear error, by the open or by the statement that meets it, and none is
// written to.
TEST_F(DatabaseTest, CraftedFilesAreRefusedAndNothingRunsUnbounded) {
  enum class Where { Open, List, Find, OpenOrList };
  struct Case {
    const char* what;
    std::string sql;
    Where where;            // the call that refuses
    int number;             // its error number
    const char* described;  // a part of its description
  };
  const Case cases[] = {
      {"a view with endless rows",
       "CREATE VIEW TARN AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) "
       "SELECT x AS NTARN, '1' AS TELEFONO, 'COM 1' AS COM, 0 AS MODEM, 1 AS VERSIONE, 0 AS CAS, "
       "'' AS PICTURE, 0 AS SINOTTICO FROM n;",
       Where::Open, 26, "la table TARN de ce fichier est une vue"},
      {"a trigger that writes behind each change",
       std::string(kTable) + "CREATE TABLE SPY(x); CREATE TRIGGER copy AFTER UPDATE ON TARN "
       "BEGIN INSERT INTO SPY VALUES (new.TELEFONO); END; INSERT INTO TARN (NTARN) VALUES (1234);",
       Where::Open, 26, "porte un déclencheur (copy)"},
      {"a table without the controller columns", "CREATE TABLE tarn (NTARN INTEGER, NOTE TEXT);",
       Where::Open, 26, "n'a pas la colonne TELEFONO"},
      {"a table without rowid",
       "CREATE TABLE TARN (NTARN INTEGER PRIMARY KEY, TELEFONO TEXT, COM TEXT, MODEM INTEGER, "
       "VERSIONE INTEGER, CAS INTEGER, PICTURE TEXT, SINOTTICO INTEGER) WITHOUT ROWID;",
       Where::Open, 26, "sans rowid"},
      {"a huge row count", std::string(kTable) + Rows(700'000), Where::OpenOrList, 9, "requête interrompue"},
      // Beside an ordinary TARN: whatever else the schema holds is refused
      // before a statement could make SQLite work a view out.
      {"3000 nested views", NestedViews(3000), Where::Open, 26, "il contient une vue (v1)"},
      {"20000 nested views", NestedViews(20000), Where::Open, 26, "il contient une vue (v1)"},
      {"another table", std::string(kTable) + "CREATE TABLE NOTES (x);", Where::Open, 26,
       "il contient une autre table (NOTES)"},
      {"an index of another table", std::string(kTable) + "CREATE TABLE NOTES (x); CREATE INDEX n ON NOTES(x);",
       Where::Open, 26, "il contient une autre table (NOTES)"},
      {"a huge text", std::string(kTable) +
       "INSERT INTO TARN (NTARN,TELEFONO,COM) VALUES (1234, replace(hex(zeroblob(500000)),'0','7'), 'COM 1');",
       Where::Find, 18, "texte ou donn\u00E9e trop long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir("tarn-db-crafted");
    const fs::path file = ControllerDatabase::fileIn(dir.path());
    Craft(file, c.sql);
    if (HasFatalFailure()) return;
    // Private already: an older file open to others gets the program's mark
    // once, at its first opening (a test of its own).
    ::chmod(file.c_str(), 0600);
    const std::string bytes = readAll(file);
    ControllerDatabase db;
    const bool opened = db.open(file);
    std::vector<ControllerRow> rows;
    std::optional<ControllerRow> row;
    bool answered = opened;
    if (opened && (c.where == Where::List || c.where == Where::OpenOrList)) answered = db.list(rows);
    if (opened && c.where == Where::Find) answered = db.find(1234, row);
    EXPECT_FALSE(answered);
    if (c.where != Where::OpenOrList) {
      EXPECT_EQ(opened, c.where != Where::Open) << db.error().text();
    }
    EXPECT_EQ(db.error().Number, c.number) << db.error().text();
    EXPECT_NE(db.error().Description.find(c.described), std::string::npos) << db.error().text();
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(row.has_value());
    db.close();
    EXPECT_EQ(readAll(file), bytes);
  }
}

// 1000 .. 32767 each with a row, with the program's UNIQUE index and in a file
// made elsewhere without it (every lookup then scans the whole table).
TEST_F(DatabaseTest, TheWorkBoundLeavesRoomForEveryControllerNumber) {
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "without index");
    testing::TempDir dir("tarn-db-full");
    const fs::path file = ControllerDatabase::fileIn(dir.path());
    Craft(file, (indexed ? std::string(kTable)
                         : "CREATE TABLE TARN (NTARN INTEGER, TELEFONO TEXT, COM TEXT, MODEM INTEGER, "
                           "VERSIONE INTEGER, CAS INTEGER, PICTURE TEXT, SINOTTICO INTEGER);") +
                    Rows(31768));
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file)) << db.error().text();
    std::vector<ControllerRow> rows;
    ASSERT_TRUE(db.list(rows)) << db.error().text();
    EXPECT_EQ(rows.size(), 31768u);
    std::optional<ControllerRow> row;
    ASSERT_TRUE(db.find(32767, row)) << db.error().text();
    EXPECT_TRUE(row.has_value());
    bool found = false;
    ASSERT_TRUE(db.update(registryRow(32767, "1", "COM 2", false, 2), found)) << db.error().text();
    EXPECT_TRUE(found);
    ASSERT_TRUE(db.remove(1000, found)) << db.error().text();
    EXPECT_TRUE(found);
    ASSERT_TRUE(db.add(registryRow(1000, "2", "COM 3", true, 1))) << db.error().text();
  }
}

// The file holds the sites' telephone numbers: only its owner reads a new one;
// one the user opened to others afterwards stays as it is.
TEST_F(DatabaseTest, NewFileIsPrivateAndAnExistingFileKeepsItsMode) {
  const mode_t mask = ::umask(022);
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file_)) << db.error().text();
    ASSERT_TRUE(db.add(registryRow(1234, "0561", "COM 1", true, 2)));
  }
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file_)) << db.error().text();
    ASSERT_TRUE(db.add(registryRow(4321, "0562", "COM 2", true, 2)));
  }
  ::umask(mask);
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The guards are read back from the open connection, not taken on trust from
// the calls that set them: a file made by the program and one made elsewhere
// with its own indexes.
TEST_F(DatabaseTest, TheConnectionIsDefensiveAndDoesNotTrustTheSchema) {
  testing::TempDir dir("tarn-db-guards");
  const fs::path elsewhere = ControllerDatabase::fileIn(dir.path());
  Craft(elsewhere, std::string(kTable) + "CREATE INDEX byCom ON TARN(COM);" + Rows(3));
  for (const fs::path& file : {file_, elsewhere}) {
    SCOPED_TRACE(file.string());
    ControllerDatabase db;
    ASSERT_TRUE(db.open(file)) << db.error().text();
    const ControllerDatabase::Guards g = db.guards();
    EXPECT_TRUE(g.defensive);
    EXPECT_FALSE(g.trustedSchema);
    std::vector<ControllerRow> rows;
    EXPECT_TRUE(db.list(rows)) << db.error().text();
  }
}

// A file of the previous version's (made without the program's mark) that
// others may read is narrowed to its owner once, its rows kept; opened to a
// group again afterwards, it keeps its mode. A private one is left unmarked.
TEST_F(DatabaseTest, AnOlderFileOpenToOthersIsNarrowedOnce) {
  auto mode = [](const fs::path& p) { return static_cast<mode_t>(fs::status(p).permissions() & fs::perms::mask); };
  const struct {
    mode_t before;
    mode_t narrowed;
  } cases[] = {{0644, 0600}, {0640, 0600}, {0606, 0600}, {0600, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before));
    testing::TempDir dir("tarn-db-older");
    const fs::path file = ControllerDatabase::fileIn(dir.path());
    Craft(file, std::string(kTable) + Rows(2));
    ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
    {
      ControllerDatabase db;
      ASSERT_TRUE(db.open(file)) << db.error().text();
      std::vector<ControllerRow> rows;
      ASSERT_TRUE(db.list(rows)) << db.error().text();
      EXPECT_EQ(rows.size(), 2u);
    }
    EXPECT_EQ(mode(file), c.narrowed);
    if (c.before == c.narrowed) continue;
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    {
      ControllerDatabase db;
      ASSERT_TRUE(db.open(file)) << db.error().text();
      ASSERT_TRUE(db.add(registryRow(4321, "0562", "COM 2", true, 2)));
    }
    EXPECT_EQ(mode(file), 0640u);
  }
}

TEST(DbErrorText, NegativeNumbersCarryTheirSignInsteadOfTheBlank) {
  EXPECT_EQ((DbError{-5, "x"}.text()), "Error Number:-5; Description: x");
  EXPECT_EQ((DbError{0, "y"}.text()), "Error Number: 0; Description: y");
}

}  // namespace
}  // namespace tarn

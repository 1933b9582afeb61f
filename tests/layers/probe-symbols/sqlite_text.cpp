// An English reason around the French tables: SQLite's text.
#include <sqlite3.h>

#include <string>

std::string ProbeSqliteText(sqlite3* db, int code) { return std::string(sqlite3_errmsg(db)) + sqlite3_errstr(code); }

// An SQLite file opened around the controller database.
#include <sqlite3.h>

int ProbeSqliteOpen(const char* name, sqlite3** db) { return sqlite3_open(name, db); }

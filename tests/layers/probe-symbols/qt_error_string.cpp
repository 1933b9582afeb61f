// An English reason around the French tables: Qt's text of an errno.
#include <QString>

#include <cerrno>

QString ProbeQtErrorString() { return qt_error_string(errno); }

// An English reason around the French tables: the C library's text.
#include <cerrno>
#include <cstring>
#include <string>

std::string ProbeStrerror() { return std::strerror(errno); }

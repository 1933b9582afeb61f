// A replacement around AtomicFile: a second name given to a file.
#include <unistd.h>

int ProbeLink(const char* from, const char* to) { return link(from, to); }

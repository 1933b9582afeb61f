// A writer around AtomicFile: a file cut in place.
#include <unistd.h>

int ProbeTruncate(const char* path) { return truncate(path, 0); }

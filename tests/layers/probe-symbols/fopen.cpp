// A reader around RegularFile: a C stream on a path.
#include <cstdio>

std::FILE* ProbeFopen(const char* name) { return std::fopen(name, "rb"); }

#pragma once
// The version of this build, as every program's --version prints it and the
// package carries it: the release of project() in the top CMakeLists.txt,
// with "+git<day>.<time>.<commit>" for a build between releases
// (cmake/Version.cmake). Kept in a library of its own, so that a new commit
// compiles one file again and relinks the programs, nothing more.

namespace tarn {

// The whole version ("2.1.5+git20261216.170512.0a1b2c3", or "2.1.5").
const char* VersionText();

}  // namespace tarn

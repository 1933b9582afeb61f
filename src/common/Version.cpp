#include "common/Version.h"

// Written when CMake configures, rewritten only when the version changes.
#include "TarnVersionText.h"

namespace tarn {

const char* VersionText() { return TARN_VERSION_TEXT; }

}  // namespace tarn

#pragma once
// The folder "beside the program": the fonts, message tables, pictures and the
// controller database live there.

#include <filesystem>

namespace tarn {

// $TARN_PROGRAM_DIR when set, otherwise the folder of the running executable.
std::filesystem::path ProgramFolder();

}  // namespace tarn

#pragma once
// The program's icon: "tarnscope" of the desktop's icon theme (the package
// installs it there), else the same drawing carried by the program (the
// PNGs the build draws from packaging/tarnscope.svg, as a Qt resource).

#include <QIcon>

namespace tarn {

// The theme's icon or the one built in.
QIcon ProgramIcon();

// The built-in drawing alone (what a theme without the icon shows).
QIcon BuiltInProgramIcon();

}  // namespace tarn

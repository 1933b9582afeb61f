#pragma once
// The registry's port probe over the port catalogue.

#include "panel/Registry.h"

namespace tarn {

class PortCatalog;

PortState ProbePort(const PortCatalog& catalog, int n);

}  // namespace tarn

/*
 * Maps the catalogue's status for COM n onto the registry's PortState, with any status other than
 * Free or Busy treated as Absent.
 */
#include "panel/PortProbe.h"

#include "platform/PortCatalog.h"

namespace tarn {

PortState ProbePort(const PortCatalog& catalog, int n) {
  switch (catalog.probe(n)) {
    case PortStatus::Free: return PortState::Free;
    case PortStatus::Busy: return PortState::Busy;
    case PortStatus::Absent: break;
  }
  return PortState::Absent;
}

}  // namespace tarn

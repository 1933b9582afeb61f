/*
 * Connects a SerialPort's byte and loss callbacks to a PollMachine.
 */
#include "platform/SerialLinkPort.h"

namespace tarn {

void SerialLinkPort::attach(PollMachine& machine) {
  // The machine is captured by reference, so it must outlive these callbacks.
  port_.onBytes = [&machine](std::string_view bytes) { machine.onBytes(bytes); };
  port_.onLost = [&machine](const QString& why) { machine.portLost(why.toStdString()); };
}

}  // namespace tarn

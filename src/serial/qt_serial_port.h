#pragma once

#include <memory>
#include <string>

#include "byte_port.h"

namespace velmora {

// Opens `device` exclusively on Qt's serial port at 4800 bit/s, 8N2, no flow
// control. Null (and the reason) when it cannot be opened.
std::unique_ptr<BytePort> OpenQtSerialPort(const std::string& device, std::string& why);

}  // namespace velmora

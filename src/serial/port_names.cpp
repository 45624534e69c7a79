/*
 * Maps the names COM1..COM4 to device paths. An override set for a number wins. Otherwise resolve
 * lists the ports Qt sees at that moment, sorts them with order, and gives COMn the nth path. Any
 * other name, or a number beyond the ports listed, resolves to an empty string.
 */
#include "serial/port_names.h"

#include <QSerialPortInfo>
#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// "COM1".."COM4" to 1..4; 0 for anything else.
int comNumber(const std::string& name) {
    // Only the exact four-character forms qualify, so "COM0", "COM5" and "com1" all give 0.
    if (name.size() != 4 || name.compare(0, 3, "COM") != 0) return 0;
    const int n = name[3] - '0';
    return n >= 1 && n <= 4 ? n : 0;
}

bool isUsbAdapter(const std::string& device) {
    // Matched anywhere in the path, so "/dev/ttyUSB0" and "/dev/ttyACM1" both count.
    return device.find("ttyUSB") != std::string::npos || device.find("ttyACM") != std::string::npos;
}

}  // namespace

void PortNames::setOverride(int n, std::string device) {
    // Numbers outside 1..4 are ignored.
    if (n < 1 || n > 4) return;
    overrides_[static_cast<std::size_t>(n - 1)] = std::move(device);
}

std::string PortNames::resolve(const std::string& name) const {
    const int n = comNumber(name);
    if (n == 0) return {};
    const auto& fixed = overrides_[static_cast<std::size_t>(n - 1)];
    // An empty override means none was set.
    if (!fixed.empty()) return fixed;

    std::vector<std::string> devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        devices.push_back(info.systemLocation().toStdString());
    devices = order(std::move(devices));
    // Example: ports /dev/ttyS0 and /dev/ttyUSB0 sort as ttyUSB0, ttyS0; COM1 gives /dev/ttyUSB0,
    // and COM3 gives "".
    return static_cast<std::size_t>(n) <= devices.size() ? devices[static_cast<std::size_t>(n - 1)]
                                                         : std::string();
}

std::vector<std::string> PortNames::order(std::vector<std::string> devices) {
    // A board on a USB adapter is what people plug in today; the built-in
    // ttyS ports, mostly absent hardware, come after it.
    std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
        const bool usbA = isUsbAdapter(a);
        const bool usbB = isUsbAdapter(b);
        if (usbA != usbB) return usbA;
        // Within each group the order is plain string order, so ttyUSB10 comes before ttyUSB2.
        return a < b;
    });
    return devices;
}

}  // namespace velmora

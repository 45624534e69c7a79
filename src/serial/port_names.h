#pragma once

#include <array>
#include <string>
#include <vector>

namespace velmora {

// Maps the names COM1..COM4 to serial devices on this system.
class PortNames {
  public:
    // Sets COMn (1..4) to a fixed device path (command line --comN PATH).
    void setOverride(int n, std::string device);
    // The device that `name` ("COM1".."COM4") stands for now, or "" if none.
    // Ports are listed afresh at each call, so a newly plugged adapter counts.
    std::string resolve(const std::string& name) const;

    // USB adapters (ttyUSB, ttyACM) first, by name, then the others by name.
    static std::vector<std::string> order(std::vector<std::string> devices);

  private:
    std::array<std::string, 4> overrides_;
};

}  // namespace velmora

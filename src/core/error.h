#pragma once

#include <stdexcept>

namespace velmora {

// An error that ends the running command where it happened; what the command
// changed before stays changed, and the window shows the message in its
// error box. A cell that does not convert to a number is the usual one.
class CommandError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace velmora

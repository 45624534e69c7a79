#pragma once

#include <QFont>

namespace velmora {

// The font the window was laid out for: 11-pixel "MS Sans Serif", which
// Linux knows as Liberation Sans (the nearest widths).
QFont windowFont();
// Every window, menu and message box in the main window's font and colours,
// not only the main window; the virtual board's window uses it too, so that
// the two sit side by side as one program.
void applyApplicationLook();

}  // namespace velmora

#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmora {

// The 15 x 15 pictures of the transport buttons, coloured while enabled and
// grey while disabled.
enum class Picture { Play, Stop, Begin, End, Record };
QIcon pictureIcon(Picture picture);

// The program's own icon, 32 x 32: a servo seen from above.
QPixmap programIcon();

}  // namespace velmora

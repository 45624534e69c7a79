/*
 * On a tool tip event, shows whatever toolTipText returns at that moment; without a callback, the
 * radio button handles the event as usual.
 */
#include "app/widgets/port_button.h"

#include <QHelpEvent>
#include <QToolTip>

namespace velmora {

bool PortButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && toolTipText) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), toolTipText(), this);
        return true;
    }
    return QRadioButton::event(event);
}

}  // namespace velmora

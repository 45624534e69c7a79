/*
 * A spin box for the record's delay in ticks that only the arrows and Up or Down change. Page keys
 * and the wheel go to the parent, and a finished press reports `released`.
 */
#include "app/widgets/delay_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include "core/channels.h"

namespace velmora {

DelayField::DelayField(QWidget* parent) : QSpinBox(parent) {
    setRange(kMinDelayTicks, kMaxDelayTicks);
    setValue(kMinDelayTicks);
    // Read-only text leaves stepping as the only way to change the value.
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
}

void DelayField::keyPressEvent(QKeyEvent* event) {
    // Page keys are ignored, so they reach the parent instead of taking big steps.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void DelayField::keyReleaseEvent(QKeyEvent* event) {
    QSpinBox::keyReleaseEvent(event);
    // A held key repeats as releases and presses marked as repeats.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow && !event->isAutoRepeat()) emit released();
}

void DelayField::mouseReleaseEvent(QMouseEvent* event) {
    QSpinBox::mouseReleaseEvent(event);
    // Any left-button release ends a press, even one that changed nothing.
    if (event->button() == Qt::LeftButton) emit released();
}

void DelayField::wheelEvent(QWheelEvent* event) {
    // Ignored, so scrolling over the field scrolls its parent instead of changing the delay.
    event->ignore();
}

}  // namespace velmora

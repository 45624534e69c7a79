#include "app/widgets/delay_field.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "core/channels.h"

namespace velmora {

DelayField::DelayField(QWidget* parent) : QSpinBox(parent) {
    setRange(kMinDelayTicks, kMaxDelayTicks);
    setValue(kMinDelayTicks);
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
}

void DelayField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void DelayField::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

}  // namespace velmora

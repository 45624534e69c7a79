#include "app/widgets/channel_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/channels.h"

namespace velmora {

namespace {
bool isSliderKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}
}  // namespace

ChannelSlider::ChannelSlider(QWidget* parent) : QSlider(Qt::Vertical, parent) {
    setRange(kSliderMinPosition, kSliderMaxPosition);
    setSingleStep(1);
    setPageStep(2);
    setTickPosition(QSlider::NoTicks);
    // Top is the smallest position; Up moves the thumb up.
    setInvertedAppearance(true);
    setInvertedControls(true);
    setValue(kSliderStartPosition);
    connect(this, &QSlider::valueChanged, this, &ChannelSlider::moved);
}

void ChannelSlider::setPulseRange(int lowest, int highest, bool reversed) {
    setRange(positionOfValue(highest), positionOfValue(lowest));
    setInvertedAppearance(!reversed);
    setInvertedControls(!reversed);
}

void ChannelSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    QSlider::mousePressEvent(event);
}

void ChannelSlider::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    // Deliberate: the end of a drag or of a click on the track is one more
    // notification, even where the position stayed, and sends one more frame.
    if (event->button() == Qt::LeftButton && leftPressed_) {
        leftPressed_ = false;
        emit moved();
        emit released();
    }
}

void ChannelSlider::keyPressEvent(QKeyEvent* event) {
    if (isSliderKey(event->key())) keyPressed_ = event->key();
    QSlider::keyPressEvent(event);
}

void ChannelSlider::keyReleaseEvent(QKeyEvent* event) {
    QSlider::keyReleaseEvent(event);
    // Letting go of a slider key is one more notification, as at a drag's end.
    if (!event->isAutoRepeat() && event->key() == keyPressed_) {
        keyPressed_ = 0;
        emit moved();
        emit released();
    }
}

}  // namespace velmora

#include "app/widgets/placement.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace velmora {

QLabel* placeLabel(QWidget* parent, const QString& objectName, const QString& text, int x, int y,
                   int width, int height) {
    auto* label = place(new QLabel(text, parent), x, y, width, height);
    label->setObjectName(objectName);
    label->resize(std::max(width, label->sizeHint().width()), height);
    return label;
}

QPushButton* placeButton(QWidget* parent, const QString& objectName, const QString& caption, int x,
                         int y, int width, int height) {
    auto* button = place(new QPushButton(caption, parent), x, y, width, height);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

}  // namespace velmora

/*
 * Creates labels and buttons at fixed geometry under a parent. placeLabel stores the laid-out
 * width in a dynamic property, and setLabelText reads it back, so a label given new text is never
 * narrower than its design. A label not made by placeLabel reads 0 there and fits its text alone.
 */
#include "app/widgets/placement.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace velmora {

namespace {
// The width a label was laid out with, before it grew to its text.
const char kDesignWidth[] = "velmoraDesignWidth";
}  // namespace

QLabel* placeLabel(QWidget* parent, const QString& objectName, const QString& text, int x, int y,
                   int width, int height) {
    auto* label = place(new QLabel(text, parent), x, y, width, height);
    label->setObjectName(objectName);
    label->setProperty(kDesignWidth, width);
    // With a design width of 60, text needing 85 pixels gives 85, and text needing 40 keeps 60.
    label->resize(std::max(width, label->sizeHint().width()), height);
    return label;
}

void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    const int width = label->property(kDesignWidth).toInt();
    label->resize(std::max(width, label->sizeHint().width()), label->height());
}

QPushButton* placeButton(QWidget* parent, const QString& objectName, const QString& caption, int x,
                         int y, int width, int height) {
    auto* button = place(new QPushButton(caption, parent), x, y, width, height);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

}  // namespace velmora

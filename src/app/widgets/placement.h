#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora {

// The window keeps the fixed places and sizes it was laid out with, in
// pixels relative to the parent; these put each control there.

template <class Widget>
Widget* place(Widget* widget, int x, int y, int width, int height) {
    widget->setGeometry(x, y, width, height);
    return widget;
}

// A label grows to its text, as the designer's auto-sized labels did.
QLabel* placeLabel(QWidget* parent, const QString& objectName, const QString& text, int x, int y,
                   int width, int height);
// A new text for a placed label, after a change of language: it grows to the
// text as at its placing, and shrinks back no narrower than it was laid out.
void setLabelText(QLabel* label, const QString& text);

// A push button that never becomes the default button of the window (Enter
// must not press it).
QPushButton* placeButton(QWidget* parent, const QString& objectName, const QString& caption, int x,
                         int y, int width, int height);

}  // namespace velmora

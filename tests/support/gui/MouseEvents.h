#pragma once

#include <QEvent>
#include <QPointF>

class QWidget;
class QWindow;

// Sends a mouse event as the window system reports it: `button` is the button that changed
// (none for a move), `held` the buttons down after the event, `at` the point in the target's
// coordinates and `global` the same point on the screen. True when the target accepted it.
bool SendMouse(QWidget* target, QEvent::Type type, QPointF at, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons held);
bool SendMouse(QWindow* target, QEvent::Type type, QPointF at, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons held);

// The same at a point of a widget that stays where it is: a press or a move holds `button`,
// a release lets it go.
bool SendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button);

// A press and a release of `button` in the middle of the widget.
void ClickWidget(QWidget* target, Qt::MouseButton button = Qt::LeftButton);

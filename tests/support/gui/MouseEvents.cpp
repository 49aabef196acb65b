/*
 * Builds QMouseEvent objects with no modifiers and delivers them synchronously through
 * QApplication::sendEvent to a widget or a window, returning sendEvent's result; the short
 * overload derives the held buttons and the global position itself.
 */
#include "MouseEvents.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool Send(QObject* target, QEvent::Type type, QPointF at, QPointF global, Qt::MouseButton button,
          Qt::MouseButtons held) {
    QMouseEvent event(type, at, global, button, held, Qt::NoModifier);
    return QApplication::sendEvent(target, &event);
}

} // namespace

bool SendMouse(QWidget* target, QEvent::Type type, QPointF at, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons held) {
    return Send(target, type, at, global, button, held);
}

bool SendMouse(QWindow* target, QEvent::Type type, QPointF at, QPointF global,
               Qt::MouseButton button, Qt::MouseButtons held) {
    return Send(target, type, at, global, button, held);
}

bool SendMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button) {
    // A press or move holds the given button; a release holds none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global point is mapped from the widget point, so the two always agree.
    return Send(target, type, at, target->mapToGlobal(at), button, held);
}

void ClickWidget(QWidget* target, Qt::MouseButton button) {
    // Press then release at the widget's centre, in widget coordinates; e.g. a 200x50 widget gets
    // (100, 25).
    const QPointF middle(target->width() / 2.0, target->height() / 2.0);
    SendMouse(target, QEvent::MouseButtonPress, middle, button);
    SendMouse(target, QEvent::MouseButtonRelease, middle, button);
}

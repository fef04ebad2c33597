// Posted messages and the key and button state, for the grid and its
// controls.
#include "customgrid.h"
#include "postedmessage.h"

#include <QCoreApplication>
#include <QGuiApplication>

// Registered on the first call only. Every TPostedMessage shares this type, so receivers can tell
// it from other events.
QEvent::Type TPostedMessage::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// A null target drops the message. Qt's event queue takes ownership of the event and deletes it
// after delivery.
void PostMessage(QObject *target, int msg, int wParam, int lParam)
{
    if (target)
        QCoreApplication::postEvent(target, new TPostedMessage(msg, wParam, lParam));
}

// Asks for the state at call time, not the state of the last event; other keys read as not held.
bool GetKeyState(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    case VK_CONTROL: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
    case VK_MENU: return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    case VK_LBUTTON: return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
    case VK_RBUTTON: return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    case VK_MBUTTON: return QGuiApplication::mouseButtons().testFlag(Qt::MiddleButton);
    default: return false;
    }
}

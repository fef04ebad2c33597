// The event that carries a message posted with PostMessage.
#pragma once

#include <QEvent>

class TPostedMessage : public QEvent {
public:
    TPostedMessage(int msg, int wParam, int lParam)
        : QEvent(EventType()), Msg(msg), WParam(wParam), LParam(lParam) {}
    static QEvent::Type EventType();

    const int Msg;
    const int WParam;
    const int LParam;
};

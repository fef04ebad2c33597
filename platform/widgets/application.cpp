/*
 * The application catches exceptions that escape notify and queues their messages for the error
 * box. ShowException skips duplicates and schedules a single queued call to ShowPendingErrors.
 * That call drains the queue one box at a time, and FShowing keeps it from running again while a
 * box is open.
 */
#include "application.h"

#include "dialogs.h"
#include "sysutils.h"

#include <QMetaObject>
#include <algorithm>
#include <exception>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv), FTitle(QCoreApplication::applicationName())
{
}

TApplication::~TApplication()
{
    // Windows go before the application object they need.
    FMainForm = nullptr;
    // The base QApplication destructor runs after this body, so the windows are destroyed while it
    // still exists.
    FForms.clear();
}

void TApplication::SetTitle(const QString &value)
{
    FTitle = value;
    setApplicationDisplayName(value);
}

int TApplication::Run()
{
    if (FMainForm)
        FMainForm->show();
    return exec();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    // After a failure the event is reported as not handled.
    return false;
}

void TApplication::ShowException(const QString &message)
{
    const bool known = message == FShownError
        || std::find(FPendingErrors.begin(), FPendingErrors.end(), message) != FPendingErrors.end();
    if (known)
        return;
    FPendingErrors.push_back(message);
    // While a box is open, the loop in ShowPendingErrors picks up the new message.
    if (FShowScheduled || FShowing)
        return;
    FShowScheduled = true;
    QMetaObject::invokeMethod(this, &TApplication::ShowPendingErrors, Qt::QueuedConnection);
}

void TApplication::ShowPendingErrors()
{
    FShowScheduled = false;
    // A queued call that arrives during an open box returns; the running loop drains the queue.
    if (FShowing)
        return;
    // Reset the state even when a box fails, so that later errors still show.
    struct TShowingScope {
        TApplication &App;
        ~TShowingScope() { App.FShowing = false; App.FShownError.clear(); }
    } scope{*this};
    FShowing = true;
    while (!FPendingErrors.empty()) {
        FShownError = FPendingErrors.front();
        FPendingErrors.pop_front();
        ShowErrorBox(FTitle, ErrorBoxText(FShownError));
    }
}

QString ErrorBoxText(const QString &message)
{
    // For example, "Disk full" becomes "Disk full.", while "Done." and "(x)" are left unchanged.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

namespace {

QString CurrentExceptionMessage()
{
    try {
        // Rethrows the exception being handled so that it can be classified, which is why this
        // needs an active catch block.
        throw;
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

} // namespace

void HandleException()
{
    // Runs inside catch blocks at the event-loop boundary: nothing may leave.
    try {
        const QString message = CurrentExceptionMessage();
        if (TApplication *app = Application())
            app->ShowException(message);
        else
            qCritical("%s", qPrintable(message));
    } catch (...) {
    }
}

TApplication *Application()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

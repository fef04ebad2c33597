// The application object: names the program, owns its windows, runs the
// event loop, and, as the last resort, catches every exception that escapes
// an event handler so that it is shown to the user instead of ending the
// program. Our own handlers catch at their boundary (RunHandler) first.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    // The program's name for the user: window list and message box captions.
    const QString &Title() const { return FTitle; }
    void SetTitle(const QString &value);

    // Creates a window owned by the application; the first one is the main
    // window, whose closing ends Run.
    template <class TForm>
    void CreateForm(TForm *&reference)
    {
        auto form = std::make_unique<TForm>();
        reference = form.get();
        if (!FMainForm)
            FMainForm = form.get();
        FForms.push_back(std::move(form));
    }
    QWidget *MainForm() const { return FMainForm; }

    // Shows the main window and runs the event loop until it is closed.
    int Run();

    // Queues an error message for the standard error box. Boxes are shown on
    // the next pass of the event loop (never inside the handler that
    // failed, which may be painting) and one at a time; a message already
    // shown or waiting is not queued again.
    void ShowException(const QString &message);
    // The messages waiting for their box.
    const std::deque<QString> &PendingErrors() const { return FPendingErrors; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void ShowPendingErrors();

    QString FTitle;
    QWidget *FMainForm = nullptr;
    std::vector<std::unique_ptr<QWidget>> FForms;
    std::deque<QString> FPendingErrors;
    QString FShownError;
    bool FShowScheduled = false;
    bool FShowing = false;
};

// The text of the standard error box for an exception's message: a full stop
// is added when the last character sorts after it (a letter, a digit).
QString ErrorBoxText(const QString &message);

// Shows the exception being handled in the standard error box; call it only
// inside a catch block. Call sites that run outside an event handler (so
// that no event-loop boundary catches for them) use it.
void HandleException();

// Runs one of our own handlers (an event handler, a slot a button calls) at
// its boundary with Qt: an exception it raises is shown through
// HandleException and goes no further, since Qt's event dispatch is not
// exception-safe (unwinding through it skips its clean-up). Returns what the
// handler returned, or true (the event counts as handled) when it failed.
template <class THandler>
bool RunHandler(THandler &&handler) noexcept
{
    try {
        if constexpr (std::is_void_v<decltype(handler())>) {
            handler();
            return true;
        } else {
            return handler();
        }
    } catch (...) {
        HandleException();
        return true;
    }
}

// The running application object (nullptr when the program runs on a plain
// QApplication).
TApplication *Application();

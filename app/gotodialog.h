// Go to (Ctrl+G): asks for an offset ("0x1F" or "31") or a line:column
// ("12:5"). The dialog hands the text to a function that moves the cursor
// or returns why it cannot; a refused text stays in the dialog with the
// reason under it, and nothing moves.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

class TGotoDialog : public QDialog {
    Q_OBJECT

public:
    // go moves the cursor to what was typed and returns an empty text, or
    // returns the reason it did not.
    using TGoFunction = std::function<QString(const QString &text)>;
    TGotoDialog(QWidget *parent, TGoFunction go);

    QLineEdit *Edit() const { return FEdit; }
    QLabel *ErrorLabel() const { return FError; }

public slots:
    void accept() override;

private:
    TGoFunction FGo;
    QLineEdit *FEdit = nullptr;
    QLabel *FError = nullptr;
};

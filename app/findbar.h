// The find bar under the data (Ctrl+F): what to look for, as text or as hex
// bytes ("E2 80 8B"), whether case matters, Previous and Next, how many
// matches the document holds.
// Enter finds the next match, Shift+Enter the previous one, Escape closes
// the bar. The window does the finding; the bar only asks for it.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class TFindBar : public QWidget {
    Q_OBJECT

public:
    explicit TFindBar(QWidget *parent = nullptr);

    QString Text() const;
    void SetText(const QString &text);
    bool HexMode() const;
    void SetHexMode(bool hex);
    bool MatchCase() const;
    QLineEdit *Edit() const { return FEdit; }
    // Shows the bar with its text selected and the keyboard in it.
    void Open();
    // The outcome of the last search ("3 matches", "Not found", ...).
    void ShowResult(const QString &text);
    QString Result() const;

signals:
    void FindRequested(bool forward);
    void CloseRequested();
    // The text, its kind or the case option changed.
    void PatternChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *FEdit = nullptr;
    QComboBox *FKind = nullptr;
    QCheckBox *FMatchCase = nullptr;
    QLabel *FResult = nullptr;
};

// The bar over the data that says the document's file was changed on disk
// by another program, with Reload and Keep mine.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class TFileChangedBar : public QWidget {
    Q_OBJECT

public:
    explicit TFileChangedBar(QWidget *parent = nullptr);

    void ShowFor(const QString &fileName);
    QString Text() const;
    QPushButton *ReloadButton() const { return FReload; }
    QPushButton *KeepButton() const { return FKeep; }

signals:
    void ReloadRequested();
    void KeepRequested();

private:
    QLabel *FText = nullptr;
    QPushButton *FReload = nullptr;
    QPushButton *FKeep = nullptr;
};

// A one-line label that shows as much of its text as its width allows and
// ends a cut text with "…"; the whole text is then its tooltip.
#pragma once

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    void SetFullText(const QString &text);
    const QString &FullText() const { return FFullText; }
    // Whether the label now shows less than its whole text.
    bool Elided() const { return text() != FFullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();

    QString FFullText;
};

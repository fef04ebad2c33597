/*
 * Shows a right-elided copy of FFullText fitted to the label's content width, and redoes it on
 * SetFullText and on every resize. The whole text becomes the tooltip only when the shown copy is
 * shorter than it.
 */
#include "elidedlabel.h"

#include <QResizeEvent>

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetFullText(const QString &text)
{
    if (text == FFullText && !FFullText.isEmpty())
        return;
    FFullText = text;
    Elide();
    updateGeometry();
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Asks for the whole text's width so a layout offers room for all of it, while minimumSizeHint
    // still lets the label shrink.
    return {fontMetrics().horizontalAdvance(FFullText) + 2 * margin() + margins.left() + margins.right(),
            QLabel::sizeHint().height()};
}

QSize TElidedLabel::minimumSizeHint() const
{
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(FFullText, Qt::ElideRight, std::max(room, 0));
    setText(shown);
    setToolTip(shown == FFullText ? QString() : FFullText);
}

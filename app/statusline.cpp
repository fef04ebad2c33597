#include "statusline.h"

#include <QLabel>
#include <QToolButton>

TStatusLine::TStatusLine(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusLine1"));
    setSizeGripEnabled(false);
    // Every field is permanent, in this order from the left; the byte's
    // field and the message share the room that is left.
    FPosition = AddField(QStringLiteral("PositionField"));
    FByte = AddField(QStringLiteral("ByteField"), 1);
    FMessage = AddField(QStringLiteral("MessageField"), 1);
    FMessage->hide();
    FMarked = AddField(QStringLiteral("MarkedField"));
    FLineEnds = AddField(QStringLiteral("LineEndField"));
    FMode = AddField(QStringLiteral("ModeField"));
    FModified = AddField(QStringLiteral("ModifiedField"));
    FEncodingHint = AddField(QStringLiteral("EncodingHint"));
    FEncodingHint->hide();
    FEncodingButton = new QToolButton(this);
    FEncodingButton->setObjectName(QStringLiteral("EncodingButton"));
    FEncodingButton->setToolTip(QStringLiteral("Mark bytes or UTF-8 characters (Ctrl+U)"));
    FEncodingButton->setAutoRaise(true);
    addPermanentWidget(FEncodingButton);
    FInventoryButton = new QToolButton(this);
    FInventoryButton->setObjectName(QStringLiteral("InventoryButton"));
    FInventoryButton->setText(QStringLiteral("Inventory"));
    FInventoryButton->setToolTip(QStringLiteral("Show or hide the inventory of marked bytes (F9)"));
    FInventoryButton->setCheckable(true);
    FInventoryButton->setAutoRaise(true);
    addPermanentWidget(FInventoryButton);
}

QLabel *TStatusLine::AddField(const QString &name, int stretch)
{
    auto *label = new QLabel(this);
    label->setObjectName(name);
    // The window's width is not set by the texts: a long one is cut.
    label->setMinimumWidth(1);
    addPermanentWidget(label, stretch);
    return label;
}

void TStatusLine::ShowMessage(const QString &text)
{
    FMessage->setText(text);
    FByte->hide();
    FMessage->show();
}

void TStatusLine::ClearMessage()
{
    FMessage->hide();
    FMessage->clear();
    FByte->show();
}

QString TStatusLine::Message() const
{
    return FMessage->text();
}

QString TStatusLine::PositionText(const TStatusFacts &facts)
{
    return QStringLiteral("0x%1 (%2)  Ln %3, Col %4")
        .arg(QString::number(facts.Offset, 16).toUpper())
        .arg(facts.Offset)
        .arg(facts.Line)
        .arg(facts.Column);
}

QString TStatusLine::MarkedText(const TStatusFacts &facts)
{
    const QString index = facts.MarkedIndex ? QString::number(facts.MarkedIndex) : QStringLiteral("–");
    return QStringLiteral("Marked %1 of %2").arg(index).arg(facts.MarkedTotal);
}

QString TStatusLine::LineEndText(const TStatusFacts &facts)
{
    const int kinds = (facts.Lf > 0) + (facts.CrLf > 0) + (facts.Cr > 0);
    if (kinds == 0)
        return QStringLiteral("No line ends");
    if (kinds == 1)
        return facts.Lf ? QStringLiteral("LF") : facts.CrLf ? QStringLiteral("CRLF") : QStringLiteral("CR");
    QStringList counts;
    if (facts.Lf)
        counts << QStringLiteral("%1 LF").arg(facts.Lf);
    if (facts.CrLf)
        counts << QStringLiteral("%1 CRLF").arg(facts.CrLf);
    if (facts.Cr)
        counts << QStringLiteral("%1 CR").arg(facts.Cr);
    return QStringLiteral("Mixed: ") + counts.join(QStringLiteral(", "));
}

void TStatusLine::Show(const TStatusFacts &facts)
{
    FPosition->setText(PositionText(facts));
    FByte->setText(facts.Byte ? QString::fromStdString(facts.ByteName) : QStringLiteral("End of document"));
    FMarked->setText(MarkedText(facts));
    FLineEnds->setText(LineEndText(facts));
    FMode->setText(facts.InsertMode ? QStringLiteral("Insert") : QStringLiteral("Overwrite"));
    FModified->setText(facts.Modified ? QStringLiteral("Modified") : QStringLiteral("Unmodified"));
    const QString mode = facts.Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Bytes");
    FEncodingButton->setText(facts.EncodingDetected ? mode + QStringLiteral(" (detected)") : mode);
    FEncodingHint->setText(QString::fromStdString(facts.EncodingHint));
    FEncodingHint->setVisible(!facts.EncodingHint.empty());
}

QString TStatusLine::EncodingHintText() const
{
    return FEncodingHint->isHidden() ? QString() : FEncodingHint->text();
}

QString TStatusLine::PositionText() const { return FPosition->text(); }
QString TStatusLine::ByteText() const { return FByte->text(); }
QString TStatusLine::MarkedText() const { return FMarked->text(); }
QString TStatusLine::LineEndText() const { return FLineEnds->text(); }
QString TStatusLine::ModeText() const { return FMode->text(); }
QString TStatusLine::ModifiedText() const { return FModified->text(); }

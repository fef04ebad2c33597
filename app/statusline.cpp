/*
 * Builds and lays out the main window's status bar as a row of permanent fields and two tool
 * buttons. Show turns a TStatusFacts into the texts of most fields, while ShowMessage and
 * ShowFilter change one field each, and all of them end in Relayout. Relayout fixes the figures'
 * widths to their text and shows every field. It then hides or shrinks fields in a fixed order
 * until their summed minimum widths fit the bar, and lists the texts of hidden labels in the bar's
 * tooltip. The accessors at the end read back the fields' current texts.
 */
#include "statusline.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <algorithm>

TStatusLine::TStatusLine(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusLine1"));
    setSizeGripEnabled(false);
    // Every field is permanent, in this order from the left; the byte's
    // field and the message share the room that is left.
    FPosition = AddField(QStringLiteral("PositionField"));
    FByte = AddField<TElidedLabel>(QStringLiteral("ByteField"), 1);
    FMessage = AddField<TElidedLabel>(QStringLiteral("MessageField"), 1);
    // The message and filter fields start hidden; Relayout shows each only while it has text.
    FMessage->hide();
    FFilter = AddField<TElidedLabel>(QStringLiteral("FilterField"));
    FFilter->hide();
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
    // The window's width is not set by the texts: fields give way instead.
    setMinimumWidth(1);
}

template <class TLabel>
TLabel *TStatusLine::AddField(const QString &name, int stretch)
{
    auto *label = new TLabel(this);
    label->setObjectName(name);
    addPermanentWidget(label, stretch);
    return label;
}

namespace {

// QStatusBar's layout: the space between two fields, and at its edges.
constexpr int kSpacing = 6;
// kEdges is added once per sum to cover the bar's two ends, kSpacing once per shown field.
constexpr int kEdges = 12;

} // namespace

// Fields are hidden in this order when room runs short: the line ends first, the marked count
// last.
std::array<QWidget *, 6> TStatusLine::GiveWayOrder() const
{
    // The position never gives way; the buttons' commands are in the menus.
    return {FLineEnds, FModified, FInventoryButton, FEncodingButton, FMode, FMarked};
}

void TStatusLine::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    // The fit depends on the bar's width, so every resize redoes it.
    Relayout();
}

void TStatusLine::Relayout()
{
    // The figures keep the width of their whole text.
    for (QLabel *figure : {FPosition, FMarked, FLineEnds, FMode, FModified})
        figure->setFixedWidth(figure->fontMetrics().horizontalAdvance(figure->text()) + 2 * figure->margin() + 4);
    // A message takes the byte field's place, so exactly one of the two shows.
    const bool messageShown = !FMessage->FullText().isEmpty();
    FMessage->setVisible(messageShown);
    FByte->setVisible(!messageShown);
    FEncodingHint->setVisible(!FEncodingHint->text().isEmpty());
    FFilter->setVisible(!FFilter->FullText().isEmpty());
    // The filter asks for its full text but never more than a quarter of the bar; on an 800-pixel
    // bar, for example, at most 200.
    FFilter->setMinimumWidth(std::min(FFilter->sizeHint().width(), width() / 4));
    // Everything that can give way is shown again first, so a wider bar brings back fields that an
    // earlier, narrower layout hid.
    for (QWidget *field : GiveWayOrder())
        field->show();
    // The byte's name keeps room for about 16 average characters until space runs short.
    const int nameRoom = FByte->fontMetrics().averageCharWidth() * 16;
    FByte->setMinimumWidth(nameRoom);
    // A message (the outcome of a command) shows whole while it can.
    FMessage->setMinimumWidth(FMessage->sizeHint().width());

    // The width the shown fields need at least, with the status bar's
    // spacing; summed here rather than asked of the layout, which answers
    // from sizes it cached before the fields were shown or hidden.
    const auto fits = [this] {
        int needed = kEdges;
        // Only widget children that are not hidden count, and the layout fails the cast; isHidden
        // reflects hide() even before the bar itself is shown.
        for (const QObject *child : children())
            if (const auto *field = qobject_cast<const QWidget *>(child); field && !field->isHidden())
                needed += std::max(field->minimumWidth(), field->minimumSizeHint().width()) + kSpacing;
        return needed <= width();
    };
    QStringList hidden;
    // Giving way goes in stages, each taken only while the sum still exceeds the width: the
    // encoding hint, then the byte name's reserved room, then the fields of GiveWayOrder one by
    // one, and finally the full widths of the message and filter.
    if (!fits() && !FEncodingHint->isHidden()) {
        FEncodingHint->hide();
        hidden << FEncodingHint->text();
    }
    if (!fits())
        FByte->setMinimumWidth(1);
    for (QWidget *lessImportant : GiveWayOrder()) {
        if (fits())
            break;
        lessImportant->hide();
        // Only labels add their text, so the two buttons are hidden without a tooltip line.
        if (const auto *label = qobject_cast<QLabel *>(lessImportant))
            hidden << label->text();
    }
    if (!fits()) {
        FMessage->setMinimumWidth(1);
        FFilter->setMinimumWidth(1);
    }
    setToolTip(hidden.join(QLatin1Char('\n')));
}

void TStatusLine::ShowFilter(const QString &valueName)
{
    // An empty value name clears the filter field, which Relayout then hides.
    FFilter->SetFullText(valueName.isEmpty() ? QString()
                                             : QStringLiteral("F3: only %1 (Esc: all)").arg(valueName));
    Relayout();
}

void TStatusLine::ShowMessage(const QString &text)
{
    FMessage->SetFullText(text);
    Relayout();
}

void TStatusLine::ClearMessage()
{
    // Returns early so that clearing an empty message costs no relayout.
    if (FMessage->FullText().isEmpty())
        return;
    FMessage->SetFullText({});
    Relayout();
}

QString TStatusLine::Message() const
{
    return FMessage->FullText();
}

QString TStatusLine::PositionText(const TStatusFacts &facts)
{
    // While counting goes on, the line and column become ellipses; the offset shows in hex and
    // decimal, so 255 reads 0xFF (255).
    if (facts.CountingPercent)
        return QStringLiteral("0x%1 (%2)  Ln \u2026, Col \u2026")
            .arg(QString::number(facts.Offset, 16).toUpper())
            .arg(facts.Offset);
    return QStringLiteral("0x%1 (%2)  Ln %3, Col %4")
        .arg(QString::number(facts.Offset, 16).toUpper())
        .arg(facts.Offset)
        .arg(facts.Line)
        .arg(facts.Column);
}

QString TStatusLine::MarkedText(const TStatusFacts &facts)
{
    if (facts.CountingPercent)
        return QStringLiteral("Counting marked %1\u2026 %2 %")
            .arg(facts.Utf8 ? QStringLiteral("characters") : QStringLiteral("bytes"))
            .arg(*facts.CountingPercent);
    // A MarkedIndex of 0 shows as a dash, as in "Marked – of 12".
    const QString index = facts.MarkedIndex ? QString::number(facts.MarkedIndex) : QStringLiteral("–");
    return QStringLiteral("Marked %1 of %2").arg(index).arg(facts.MarkedTotal);
}

QString TStatusLine::LineEndText(const TStatusFacts &facts)
{
    if (facts.CountingPercent)
        return QStringLiteral("Line ends \u2026");
    // Each comparison adds 1, counting the kinds that occur; Lf=3 and Cr=1 give 2 and the text
    // "Mixed: 3 LF, 1 CR".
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
    // When facts.Byte tests false, the field reads End of document instead of a byte name.
    FByte->SetFullText(facts.Byte ? QString::fromStdString(facts.ByteName) : QStringLiteral("End of document"));
    FMarked->setText(MarkedText(facts));
    FLineEnds->setText(LineEndText(facts));
    FMode->setText(facts.InsertMode ? QStringLiteral("Insert") : QStringLiteral("Overwrite"));
    FModified->setText(facts.Modified ? QStringLiteral("Modified") : QStringLiteral("Unmodified"));
    const QString mode = facts.Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Bytes");
    // The mode says when .editorconfig set the rules; its tooltip says what.
    FEncodingButton->setText(!facts.EditorConfig.empty() ? mode + QStringLiteral(" (.editorconfig)")
                             : facts.EncodingDetected    ? mode + QStringLiteral(" (detected)")
                                                         : mode);
    FEncodingButton->setToolTip(facts.EditorConfig.empty()
                                    ? QString()
                                    : QStringLiteral(".editorconfig: ") + QString::fromStdString(facts.EditorConfig));
    FEncodingHint->setText(QString::fromStdString(facts.EncodingHint));
    // Relayout runs last because the new texts change the figures' fixed widths and which fields
    // fit.
    Relayout();
}

QString TStatusLine::EncodingHintText() const
{
    return FEncodingHint->text();
}

QString TStatusLine::PositionText() const { return FPosition->text(); }
QString TStatusLine::ByteText() const { return FByte->FullText(); }
QString TStatusLine::MarkedText() const { return FMarked->text(); }
QString TStatusLine::LineEndText() const { return FLineEnds->text(); }
QString TStatusLine::ModeText() const { return FMode->text(); }
QString TStatusLine::ModifiedText() const { return FModified->text(); }

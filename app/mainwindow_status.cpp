// The main window's status line, inventory panel and the stepping through
// marked bytes (Next, Prev, F3, Shift+F3).
#include "mainwindow.h"

#include "charnames.h"
#include "documentstatistics.h"
#include "hexeditor.h"
#include "inventorypanel.h"
#include "range.h"
#include "statusline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kInventoryWidth = 380;

TByteClassSet SetOfOneValue(std::uint8_t value)
{
    TByteClassSet set{};
    set[value / 8] = std::uint8_t(1u << (value % 8));
    return set;
}

QString ByteValueText(std::uint8_t value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// The position of the cursor's cell: the append position of insert mode
// counts as the document's size.
int CursorPosition(const THexEditor &editor)
{
    return std::clamp(editor.GetPosAtCursor(editor.Col(), editor.Row()), 0, std::max(editor.DataSize(), 0));
}

QString NothingFoundText(bool forward, std::optional<std::uint8_t> only)
{
    const QString what = only ? QStringLiteral("No byte %1").arg(ByteValueText(*only)) : QStringLiteral("No marked byte");
    return what + (forward ? QStringLiteral(" after the cursor") : QStringLiteral(" before the cursor"));
}

} // namespace

void TForm1::AddStatusAndInventory()
{
    auto *align = qobject_cast<QVBoxLayout *>(layout());
    Assert(align != nullptr);
    const int index = align->indexOf(HexEditor1);
    align->removeWidget(HexEditor1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(HexEditor1, 1);
    InventoryPanel1 = new TInventoryPanel(this);
    InventoryPanel1->setFixedWidth(kInventoryWidth);
    InventoryPanel1->hide();
    row->addWidget(InventoryPanel1);
    align->insertLayout(index, row, 1);

    StatusLine1 = new TStatusLine(this);
    align->addWidget(StatusLine1);
    connect(StatusLine1->InventoryButton(), &QToolButton::clicked, this, [this] { ToggleInventory(); });
    connect(InventoryPanel1, &TInventoryPanel::RowActivated, this,
            [this](std::uint8_t, quint64 firstOffset) { GoToMarkedByte(int(firstOffset)); });
}

void TForm1::ConnectStatistics()
{
    FStatistics = new TDocumentStatistics(HexEditor1, this);
    if (MarkedBytes)
        FStatistics->SetMarkedSet(MarkedBytes->Values());
    connect(FStatistics, &TDocumentStatistics::InventoryChanged, this, &TForm1::ShowInventoryRows);

    // Earlier handlers stay in force; these run after them.
    auto edited = HexEditor1->OnDataEdited;
    HexEditor1->OnDataEdited = [this, edited](int pos, int oldCount, int newCount) {
        if (edited)
            edited(pos, oldCount, newCount);
        FStatistics->DataEdited(pos, oldCount, newCount);
        ScheduleStatusUpdate();
    };
    auto selectionChanged = HexEditor1->OnSelectionChanged;
    HexEditor1->OnSelectionChanged = [this, selectionChanged](QObject *sender) {
        if (selectionChanged)
            selectionChanged(sender);
        // Already posted and gathered by the control: the status follows now.
        UpdateStatusLine();
    };
    // Keys such as Insert change the mode without moving the cursor.
    HexEditor1->installEventFilter(this);
    UpdateStatusLine();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == HexEditor1 && (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn))
        ScheduleStatusUpdate();
    return QWidget::eventFilter(watched, event);
}

void TForm1::ScheduleStatusUpdate()
{
    if (FStatusUpdatePending)
        return;
    FStatusUpdatePending = true;
    QMetaObject::invokeMethod(this, [this] { UpdateStatusLine(); }, Qt::QueuedConnection);
}

void TForm1::UpdateStatusLine()
{
    FStatusUpdatePending = false;
    if (!FStatistics)
        return;
    const int size = HexEditor1->DataSize();
    const int pos = CursorPosition(*HexEditor1);
    TStatusFacts facts;
    facts.Offset = std::uint64_t(pos);
    const TLineColumn where = FStatistics->LineColumn(std::size_t(pos));
    facts.Line = where.Line;
    facts.Column = where.Column;
    if (pos < size) {
        const std::uint8_t byte = HexEditor1->Data(pos);
        facts.Byte = byte;
        facts.ByteName = ByteDescription(byte);
        facts.MarkedIndex = FStatistics->MarkedIndex(std::size_t(pos));
    }
    facts.MarkedTotal = FStatistics->MarkedTotal();
    const TLineEndCounts ends = FStatistics->LineEnds();
    facts.Lf = ends.Lf;
    facts.CrLf = ends.CrLf;
    facts.Cr = ends.Cr;
    facts.InsertMode = HexEditor1->InsertMode();
    facts.Modified = HexEditor1->Modified();
    if (pos != FMessagePos)
        StatusLine1->ClearMessage();
    StatusLine1->Show(facts);
}

void TForm1::StepToMarkedByte(bool forward)
{
    if (!MarkedBytes)
        return;
    const std::optional<std::uint8_t> only = InventoryPanel1->SelectedValue();
    const TByteClassSet set = only ? SetOfOneValue(*only) : MarkedBytes->Values();
    const int size = HexEditor1->DataSize();
    const int cursor = CursorPosition(*HexEditor1);
    std::ptrdiff_t found = -1;
    // Scans the store's memory from the byte after the cursor to the end, or
    // from the byte before the cursor down to 0.
    if (forward) {
        const int from = std::max(cursor + 1, 0);
        if (from < size)
            found = FindFirstInByteClass(HexEditor1->DataSpans(), std::size_t(from), std::size_t(size), set);
    } else if (cursor > 0) {
        found = FindLastInByteClass(HexEditor1->DataSpans(), 0, std::size_t(cursor), set);
    }
    if (found >= 0) {
        GoToMarkedByte(int(found));
        return;
    }
    FMessagePos = cursor;
    StatusLine1->ShowMessage(NothingFoundText(forward, only));
}

void TForm1::ToggleInventory()
{
    const bool show = InventoryPanel1->isHidden();
    // The panel takes its room beside the control rather than from it, as
    // far as the screen allows.
    if (!isMaximized() && !isFullScreen()) {
        resize(width() + (show ? kInventoryWidth : -kInventoryWidth), height());
        const QRect area = screen()->availableGeometry();
        const int overflow = frameGeometry().right() - area.right();
        if (show && overflow > 0)
            move(std::max(area.left(), x() - overflow), y());
    }
    InventoryPanel1->setVisible(show);
    StatusLine1->InventoryButton()->setChecked(show);
    FStatistics->SetInventoryWanted(show);
    if (show && !FStatistics->InventoryReady())
        InventoryPanel1->ShowCounting();
}

void TForm1::ShowInventoryRows()
{
    InventoryPanel1->SetRows(FStatistics->Inventory());
}

// The main window's status line, inventory panel and the stepping through
// marked bytes (Next, Prev, F3, Shift+F3).
#include "mainwindow.h"

#include "documentstatistics.h"
#include "hexeditor.h"
#include "inventorypanel.h"
#include "range.h"
#include "statusline.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString ByteValueText(std::uint8_t value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString NothingFoundText(bool forward, const TMarkingMode &mode, const std::optional<TMarkValue> &only)
{
    QString what;
    if (!only)
        what = QStringLiteral("No marked %1").arg(QLatin1String(mode.UnitNoun()));
    else if (only->IsByte)
        what = QStringLiteral("No byte %1").arg(ByteValueText(only->Byte));
    else
        what = QStringLiteral("No %1").arg(QString::fromStdString(mode.ValueName(*only)));
    return what + (forward ? QStringLiteral(" after the cursor") : QStringLiteral(" before the cursor"));
}

} // namespace

void TForm1::AddStatusAndInventory()
{
    auto *align = qobject_cast<QVBoxLayout *>(layout());
    Assert(align != nullptr);
    // The data area holds the control and the inventory's dock, in the
    // control's place: bars above and below it span the whole window.
    const int index = align->indexOf(HexEditor1);
    align->removeWidget(HexEditor1);
    FDataArea = new QMainWindow(this);
    FDataArea->setWindowFlags(Qt::Widget); // a main window makes itself a window of its own
    FDataArea->setObjectName(QStringLiteral("DataArea"));
    FDataArea->setDockOptions(QMainWindow::AnimatedDocks);
    FDataArea->setCentralWidget(HexEditor1);
    align->insertWidget(index, FDataArea, 1);
    InventoryPanel1 = new TInventoryPanel(FDataArea);
    FDataArea->addDockWidget(Qt::RightDockWidgetArea, InventoryPanel1);
    InventoryPanel1->hide();

    StatusLine1 = new TStatusLine(this);
    align->addWidget(StatusLine1);
    connect(StatusLine1->InventoryButton(), &QToolButton::clicked, this, [this] { ToggleInventory(); });
    // F9, the View menu, the status line's button and the panel's own close
    // button all end here.
    connect(InventoryPanel1->toggleViewAction(), &QAction::toggled, this, &TForm1::InventoryShown);
    connect(InventoryPanel1, &TInventoryPanel::RowActivated, this,
            [this](quint64, quint64 firstOffset) { GoToMarkedByte(int(firstOffset)); });
    // The status line says when F3 steps through one value only.
    connect(InventoryPanel1, &TInventoryPanel::SelectedValueChanged, this, [this] {
        const std::optional<TMarkValue> only = InventoryPanel1->SelectedValue();
        StatusLine1->ShowFilter(!only ? QString() : QString::fromStdString(FStatistics->Marking().ValueName(*only)));
    });
}

void TForm1::ConnectStatistics()
{
    FStatistics = new TDocumentStatistics(HexEditor1, this);
    if (MarkedBytes)
        FStatistics->SetMarkedSet(MarkedBytes->Values());
    connect(FStatistics, &TDocumentStatistics::InventoryChanged, this, &TForm1::ShowInventoryRows);
    // Counting a large document in slices: the status line and the
    // inventory say how far it is.
    connect(FStatistics, &TDocumentStatistics::CountingProgressed, this, [this] {
        ScheduleStatusUpdate();
        const TDocumentStatistics::TCounting counting = FStatistics->Counting();
        if (counting.Busy && !InventoryPanel1->isHidden())
            InventoryPanel1->ShowCounting(counting.What, counting.Percent);
    });

    // Earlier handlers stay in force; these run after them.
    auto edited = HexEditor1->OnDataEdited;
    HexEditor1->OnDataEdited = [this, edited](int pos, int oldCount, int newCount) {
        if (edited)
            edited(pos, oldCount, newCount);
        FStatistics->DataEdited(pos, oldCount, newCount);
        // A new or loaded document replaces everything.
        if (pos == 0 && newCount == HexEditor1->DataSize())
            CheckEncodingHint();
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
    // Escape in the data ends the step-through of one value.
    if (watched == HexEditor1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && InventoryPanel1->SelectedValue()) {
        InventoryPanel1->ClearSelection();
        return true;
    }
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
    const int pos = std::clamp(HexEditor1->GetCursorPos(), 0, std::max(size, 0));
    TStatusFacts facts;
    facts.Offset = std::uint64_t(pos);
    const TLineColumn where = FStatistics->LineColumn(std::size_t(pos));
    facts.Line = where.Line;
    facts.Column = where.Column;
    if (pos < size) {
        const TDocumentSpans spans = HexEditor1->DataSpans();
        facts.Byte = HexEditor1->Data(pos);
        const TMarkingMode &marking = FStatistics->Marking();
        const TMarkUnit unit = marking.UnitAt(spans, std::size_t(pos));
        // A finding names its class first, where a narrow window does not
        // cut it.
        facts.ByteName = unit.Marked ? std::string("[") + marking.ClassName(unit) + "] " : std::string();
        facts.ByteName += marking.Describe(spans, unit);
        facts.MarkedIndex = FStatistics->MarkedIndex(std::size_t(pos));
    }
    facts.MarkedTotal = FStatistics->MarkedTotal();
    const TLineEndCounts ends = FStatistics->LineEnds();
    facts.Lf = ends.Lf;
    facts.CrLf = ends.CrLf;
    facts.Cr = ends.Cr;
    facts.InsertMode = HexEditor1->InsertMode();
    facts.Modified = HexEditor1->Modified();
    facts.Utf8 = FStatistics->Marking().Encoding() == TEncoding::Utf8;
    facts.EncodingDetected = FEncodingDetected;
    facts.EditorConfig = FEditorConfigNote;
    facts.EncodingHint = EncodingHint();
    if (!FStatistics->CountsReady())
        facts.CountingPercent = FStatistics->Counting().Percent;
    if (pos != FMessagePos)
        StatusLine1->ClearMessage();
    StatusLine1->Show(facts);
}

void TForm1::StepWithWrap(bool forward)
{
    // At the last finding F3 says so; a second F3 from the same place goes
    // round to the top (Shift+F3: to the bottom).
    const int cursor = std::max(HexEditor1->GetCursorPos(), 0);
    const bool wrap = FWrapOffer && FWrapOffer->Forward == forward && FWrapOffer->Cursor == cursor &&
                      StatusLine1->Message() == FWrapOffer->Text;
    FWrapOffer.reset();
    if (!wrap) {
        StepToMarkedByte(forward);
        if (!StatusLine1->Message().isEmpty() && HexEditor1->GetCursorPos() == cursor &&
            FMessagePos == cursor) {
            const QString text = StatusLine1->Message() +
                                 (forward ? QStringLiteral(" \u2014 F3 again starts from the top")
                                          : QStringLiteral(" \u2014 Shift+F3 again starts from the bottom"));
            StatusLine1->ShowMessage(text);
            FWrapOffer = TWrapOffer{forward, cursor, text};
        }
        return;
    }
    const std::optional<TMarkValue> only = InventoryPanel1->SelectedValue();
    const TDocumentSpans spans = HexEditor1->DataSpans();
    const std::ptrdiff_t found = forward ? FStatistics->Marking().FindNext(spans, 0, only)
                                         : FStatistics->Marking().FindPrevious(spans, TotalSize(spans), only);
    if (found >= 0) {
        GoToMarkedByte(int(found));
        FMessagePos = int(found);
        StatusLine1->ShowMessage(forward ? QStringLiteral("Went round to the top") : QStringLiteral("Went round to the bottom"));
    } else {
        StepToMarkedByte(forward); // says that there is none
    }
}

void TForm1::StepToMarkedByte(bool forward)
{
    const TMarkingMode &mode = FStatistics->Marking();
    const std::optional<TMarkValue> only = InventoryPanel1->SelectedValue();
    const TDocumentSpans spans = HexEditor1->DataSpans();
    const int cursor = std::max(HexEditor1->GetCursorPos(), 0);
    // From the byte after the cursor (the unit under it is passed over) to
    // the end, or from the unit before the cursor's down to 0; from the
    // append position of insert mode that includes the last unit.
    const int back = std::clamp(HexEditor1->GetPosAtCursor(HexEditor1->Col(), HexEditor1->Row()), 0,
                                HexEditor1->DataSize());
    const std::ptrdiff_t found = forward ? mode.FindNext(spans, std::size_t(cursor) + 1, only)
                                         : mode.FindPrevious(spans, std::size_t(back), only);
    if (found >= 0) {
        GoToMarkedByte(int(found));
        return;
    }
    FMessagePos = cursor;
    StatusLine1->ShowMessage(NothingFoundText(forward, mode, only));
}

void TForm1::ToggleInventory()
{
    InventoryPanel1->setVisible(InventoryPanel1->isHidden());
}

void TForm1::PlaceInventory(Qt::DockWidgetArea area)
{
    if (FDataArea->dockWidgetArea(InventoryPanel1) == area)
        return;
    const bool shown = !InventoryPanel1->isHidden();
    // The room taken for the panel goes back before it moves, and is taken
    // again in the new place.
    if (shown)
        MakeRoomForInventory(false);
    FDataArea->addDockWidget(area, InventoryPanel1);
    InventoryPanel1->setVisible(shown);
    if (shown)
        MakeRoomForInventory(true);
}

void TForm1::InventoryShown(bool shown)
{
    MakeRoomForInventory(shown);
    StatusLine1->InventoryButton()->setChecked(shown);
    FStatistics->SetInventoryWanted(shown);
    if (shown && !FStatistics->InventoryReady()) {
        const TDocumentStatistics::TCounting counting = FStatistics->Counting();
        InventoryPanel1->ShowCounting(counting.What.isEmpty() ? QStringLiteral("Counting") : counting.What,
                                      counting.Percent);
    }
}

void TForm1::MakeRoomForInventory(bool shown)
{
    // The panel takes its room beside (or under) the data rather than from
    // it, as far as the screen's available area allows; what the screen
    // lacks, the data gives up. The window never grows past the screen.
    if (!isMaximized() && !isFullScreen() && screen()) {
        const bool under = FDataArea->dockWidgetArea(InventoryPanel1) == Qt::BottomDockWidgetArea;
        if (shown) {
            const QRect area = screen()->availableGeometry();
            const QSize frame = frameGeometry().size() - size();
            const QSize wanted = InventoryPanel1->sizeHint();
            FInventoryGrowth = under ? QSize(0, std::clamp(area.height() - frame.height() - height(), 0, wanted.height()))
                                     : QSize(std::clamp(area.width() - frame.width() - width(), 0, wanted.width()), 0);
            resize(size() + FInventoryGrowth);
            const int right = frameGeometry().right() - area.right();
            const int bottom = frameGeometry().bottom() - area.bottom();
            if (right > 0 || bottom > 0)
                move(std::max(area.left(), x() - std::max(right, 0)), std::max(area.top(), y() - std::max(bottom, 0)));
            // On a small screen the panel takes at most half of the data area.
            const int room = under ? FDataArea->height() : FDataArea->width();
            FDataArea->resizeDocks({InventoryPanel1}, {std::min(under ? wanted.height() : wanted.width(), room / 2)},
                                   under ? Qt::Vertical : Qt::Horizontal);
        } else {
            resize(size() - FInventoryGrowth);
            FInventoryGrowth = {};
        }
    }
}

void TForm1::ShowInventoryRows()
{
    InventoryPanel1->SetRows(FStatistics->Inventory());
}

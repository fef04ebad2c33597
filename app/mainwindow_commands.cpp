// The main window's keys and ways in: window-wide shortcuts, Go to, Ctrl+S,
// the file named on the command line, dropped files, and the width that
// shows a whole row.
#include "mainwindow.h"

#include "application.h"
#include "documentstatistics.h"
#include "gotodialog.h"
#include "gotoparse.h"
#include "hexeditor.h"
#include "filenames.h"
#include "progressdialog.h"
#include "sysutils.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <limits>

namespace {

// The control's name for a document that has no file yet.
const QLatin1String kUntitled("Untitled");
constexpr int kStoredClientWidth = 688;

// The one local file a drag carries; empty for anything else.
QString DraggedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    return FileNameFromUrl(data->urls().first());
}

} // namespace

void TForm1::CreateShortcuts()
{
    const auto add = [this](const QKeySequence &keys, const char *name, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QLatin1String(name));
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::Key_F3), "NextShortcut", [this] { StepWithWrap(true); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F3), "PrevShortcut", [this] { StepWithWrap(false); });
    add(QKeySequence(Qt::CTRL | Qt::Key_O), "OpenShortcut", [this] { Button1Click(Button1); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "SaveAsShortcut", [this] { Button4Click(Button4); });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), "SaveShortcut", [this] { RunHandler([this] { SaveDocument(); }); });
    add(QKeySequence(Qt::CTRL | Qt::Key_G), "GotoShortcut", [this] { ShowGotoDialog(); });
    add(QKeySequence(Qt::Key_F9), "InventoryShortcut", [this] { ToggleInventory(); });
}

void TForm1::FitWidthToRow()
{
    // The columns as the empty document has them, the control's frame and
    // its vertical scroll bar.
    int needed = 2 * HexEditor1->frameWidth() +
                 HexEditor1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, HexEditor1->verticalScrollBar());
    for (int col = 0; col < HexEditor1->ColCount(); ++col)
        needed += HexEditor1->ColWidths(col);
    // The gutter widens with the offsets it shows: leave room for those of
    // the largest document, so that no row is ever cut.
    const int bytesPerRow = std::max(HexEditor1->BytesPerRow(), 1);
    const auto largestRowStart = unsigned(std::numeric_limits<int>::max() / bytesPerRow * bytesPerRow);
    const auto wider = HexEditor1->GetOffsetString(largestRowStart).size() - HexEditor1->GetOffsetString(0).size();
    needed += int(std::max<qsizetype>(wider, 0)) * HexEditor1->CharWidth();
    resize(std::max(kStoredClientWidth, needed), height());
}

void TForm1::FitToScreen()
{
    const QScreen *where = screen();
    if (!where)
        return;
    // The frame is not known before the window shows: leave room for a
    // title bar and borders.
    const QRect area = where->availableGeometry();
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 48);
    resize(std::min(width(), area.width() - frame.width()), std::min(height(), area.height() - frame.height()));
    const int left = std::clamp(x(), area.left(), std::max(area.left(), area.right() + 1 - width() - frame.width()));
    const int top = std::clamp(y(), area.top(), std::max(area.top(), area.bottom() + 1 - height() - frame.height()));
    move(left, top);
}

bool TForm1::SaveDocument()
{
    if (HexEditor1->FileName() == kUntitled)
        return SaveDocumentAs();
    return SaveDocumentTo(HexEditor1->FileName());
}

void TForm1::OpenFileAtStart(const QString &fileName)
{
    QMetaObject::invokeMethod(
        this,
        [this, fileName] {
            // Outside any event handler's catch: errors are shown here.
            try {
                OpenDocument(fileName);
            } catch (...) {
                HandleException();
            }
        },
        Qt::QueuedConnection);
}

void TForm1::OpenDocument(const QString &fileName)
{
    if (!ConfirmReplaceDocument())
        return;
    // The keys go to the document, also when the load fails (it then
    // leaves an empty Untitled document).
    struct TAfterLoad {
        TForm1 &Form;
        ~TAfterLoad()
        {
            // The file's name is known now: its .editorconfig applies.
            Form.ApplyEditorConfig();
            Form.UpdateStatusLine();
            Form.UpdateTitle();
            Form.WatchDocumentFile();
            Form.HexEditor1->setFocus();
        }
    } afterLoad{*this};
    const TProgressDialog progress(*HexEditor1);
    try {
        HexEditor1->LoadFromFile(fileName);
    } catch (const EHexCancelled &) {
        // The user stopped it: the previous document stays, nothing failed.
        ShowCommandResult(QStringLiteral("Loading cancelled; %1 stays open").arg(DocumentName()));
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString fileName = DraggedFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    OpenDocument(fileName);
}

// ---- Go to --------------------------------------------------------------------------------

void TForm1::ShowGotoDialog()
{
    TGotoDialog dialog(this, [this](const QString &text) { return GoToText(text); });
    dialog.exec();
}

QString TForm1::GoToText(const QString &text)
{
    const TGotoTarget target = ParseGotoTarget(text.toStdString());
    if (target.Kind == TGotoTarget::TKind::Invalid)
        return QString::fromStdString(target.Error);
    const auto size = std::uint64_t(HexEditor1->DataSize());
    std::uint64_t pos = 0;
    if (target.Kind == TGotoTarget::TKind::Offset) {
        pos = target.Offset;
        if (pos >= size)
            return QStringLiteral("Offset %1 lies past the end of the document (%2 bytes).")
                .arg(text.trimmed())
                .arg(size);
    } else {
        if (!FStatistics->CountsReady())
            return QStringLiteral("The lines are still being counted (%1 %); an offset can be gone to already.")
                .arg(FStatistics->Counting().Percent);
        const std::optional<std::size_t> found = FStatistics->Offset(target.Line, target.Column);
        if (!found && !FStatistics->Offset(target.Line, 1))
            return QStringLiteral("The document has no line %1 (it has %2).")
                .arg(target.Line)
                .arg(FStatistics->LineCount());
        if (!found || *found >= size)
            return QStringLiteral("Line %1 has no column %2.").arg(target.Line).arg(target.Column);
        pos = *found;
    }
    GoToMarkedByte(int(pos));
    return {};
}

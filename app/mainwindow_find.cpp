// The main window's Find (Ctrl+F, the bar under the data) and the keyboard
// round of F6: data, inventory, find bar.
#include "mainwindow.h"

#include "application.h"
#include "bytefinder.h"
#include "documentstatistics.h"
#include "findbar.h"
#include "hexeditor.h"
#include "inventorypanel.h"
#include "statusline.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

// Counting stops here: the bar then says "10000+ matches".
constexpr std::size_t kCountLimit = 10000;

} // namespace

// The bar is inserted just above the status line, so StatusLine1 must already be in the window's
// QVBoxLayout; if it is missing, indexOf gives -1 and Qt appends the bar at the end instead.
void TForm1::CreateFindBar()
{
    FindBar1 = new TFindBar(this);
    auto *align = qobject_cast<QVBoxLayout *>(layout());
    align->insertWidget(align->indexOf(StatusLine1), FindBar1);
    // A search goes through RunHandler, the same path the menu items take. The bool says the
    // direction: Enter or the bar's buttons pass it in.
    connect(FindBar1, &TFindBar::FindRequested, this, [this](bool forward) { RunHandler([&] { FindInDocument(forward); }); });
    connect(FindBar1, &TFindBar::CloseRequested, this, [this] {
        FindBar1->hide();
        HexEditor1->setFocus();
    });
    // Any edit of the pattern clears the last result, so a count or offset never stands next to a
    // pattern it was not found for.
    connect(FindBar1, &TFindBar::PatternChanged, this, [this] { FindBar1->ShowResult({}); });

    // Each shortcut gets an object name so that the menus can look up its key by that name and
    // show it.
    const auto add = [this](const QKeySequence &keys, const char *name, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QLatin1String(name));
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_F), "FindShortcut", [this] { FindBar1->Open(); });
    add(QKeySequence(Qt::Key_F6), "NextPaneShortcut", [this] { CyclePanes(); });
}

// Gives the bytes to search for, or nullopt with error set. Empty text is refused in both hex and
// text mode.
std::optional<std::string> TForm1::FindPatternBytes(QString &error) const
{
    const QString text = FindBar1->Text();
    if (text.isEmpty()) {
        error = QStringLiteral("Type what to find");
        return std::nullopt;
    }
    // Hex mode ignores the marking mode's encoding: the bytes are taken exactly as written.
    if (FindBar1->HexMode()) {
        const std::optional<QByteArray> bytes = THexEditor::ParseHexText(text);
        if (!bytes) {
            error = QStringLiteral("Not hex bytes: write them as E2 80 8B");
            return std::nullopt;
        }
        return bytes->toStdString();
    }
    // Text in the marking mode's encoding: UTF-8, or one byte a character.
    if (FStatistics->Marking().Encoding() == TEncoding::Utf8)
        return text.toUtf8().toStdString();
    // In Bytes mode each character must fit in one byte. For example, "é" (U+00E9) becomes the
    // single byte 0xE9, but "€" (U+20AC) is refused.
    for (const QChar c : text)
        if (c.unicode() > 0xFF) {
            error = QStringLiteral("\"%1\" is no byte: press Ctrl+U to find UTF-8 text").arg(c);
            return std::nullopt;
        }
    return text.toLatin1().toStdString();
}

void TForm1::FindInDocument(bool forward)
{
    QString error;
    const std::optional<std::string> bytes = FindPatternBytes(error);
    if (!bytes) {
        FindBar1->ShowResult(error);
        return;
    }
    // The flag is true only for a text pattern with Match case off, so a hex pattern never has it
    // set.
    const TFindPattern pattern{*bytes, !FindBar1->HexMode() && !FindBar1->MatchCase()};
    const TDocumentSpans spans = HexEditor1->DataSpans();
    const std::size_t size = TotalSize(spans);

    // Long searches show their progress and can be stopped; the dialog is
    // modal, so nothing changes the document while it is searched.
    QProgressDialog progressDialog(QStringLiteral("Searching..."), QStringLiteral("&Stop"), 0, 1000, this);
    progressDialog.setWindowModality(Qt::WindowModal);
    progressDialog.setMinimumDuration(400);
    progressDialog.setAutoClose(false);
    progressDialog.setAutoReset(false);
    progressDialog.setValue(0);
    // Maps the bytes searched so far onto the dialog's 0..1000 range. For example, 1,250,000 of
    // 5,000,000 gives 250. An empty document stays at 0, with no division. Until the dialog shows,
    // user input is left queued. The lambda returns false once Stop has been pressed.
    const auto progress = [&](std::size_t searched) {
        progressDialog.setValue(size ? int(std::min<std::size_t>(searched, size) * 1000 / size) : 0);
        QApplication::processEvents(progressDialog.isVisible() ? QEventLoop::AllEvents
                                                               : QEventLoop::ExcludeUserInputEvents);
        return !progressDialog.wasCanceled();
    };

    // From the match at the cursor on, so that Enter steps from one to the next.
    const std::size_t cursor = std::size_t(std::max(HexEditor1->GetCursorPos(), 0));
    // With a selection, usually the last match, a forward search starts one byte past its first
    // byte. A match selected at 0x40 is then searched for from 0x41, so Enter moves on instead of
    // finding it again. A backward search starts at that first byte.
    const std::size_t first = HexEditor1->SelCount() > 0 ? std::size_t(HexEditor1->SelFirst()) : cursor;
    TFindResult found = forward ? FindForward(spans, HexEditor1->SelCount() > 0 ? first + 1 : first, pattern, progress)
                                : FindBackward(spans, first, pattern, progress);
    QString wrapped;
    // The search goes round only when nothing was found and Stop was not pressed: a forward search
    // again from 0, a backward one from the end.
    if (found.Pos < 0 && !found.Stopped) {
        found = forward ? FindForward(spans, 0, pattern, progress) : FindBackward(spans, size, pattern, progress);
        wrapped = forward ? QStringLiteral(" (went round to the top)") : QStringLiteral(" (went round to the bottom)");
    }
    if (found.Stopped) {
        FindBar1->ShowResult(QStringLiteral("Stopped"));
        return;
    }
    if (found.Pos < 0) {
        FindBar1->ShowResult(QStringLiteral("Not found"));
        return;
    }
    // The count runs after the match is found and shares the same Stop button. Stopping it still
    // leaves the match selected, with "matches not counted".
    const TFindCount count = CountMatches(spans, pattern, kCountLimit, progress);
    const int pos = int(found.Pos);
    HexEditor1->Seek(pos, 0);
    // The end of the range is inclusive. For example, a 3-byte match at 0x10 selects 0x10..0x12.
    HexEditor1->SelectRange(pos, pos + int(pattern.Bytes.size()) - 1);
    const QString total = count.Stopped ? QStringLiteral("matches not counted")
                          : count.Count >= kCountLimit ? QStringLiteral("%1+ matches").arg(kCountLimit)
                          : QStringLiteral("%1 match%2").arg(count.Count).arg(count.Count == 1 ? QLatin1String("") : QLatin1String("es"));
    // The offset is in uppercase hex. For example, 255 with three matches shows "At 0xFF; 3
    // matches".
    FindBar1->ShowResult(QStringLiteral("At 0x%1; %2%3").arg(QString::number(pos, 16).toUpper(), total, wrapped));
}

// The data is always in the list, so the modulo never divides by zero. If the focus is in none of
// the panes, current stays -1 and the data gets the focus. For example, with the inventory shown,
// the find bar hidden and the focus in the tree, current is 1, so the focus goes back to the data.
void TForm1::CyclePanes()
{
    // The panes that show, in their round; the keyboard moves to the one
    // after the pane that has it.
    QList<QWidget *> panes{HexEditor1};
    if (InventoryPanel1->isVisible())
        panes << InventoryPanel1->Tree();
    if (FindBar1->isVisible())
        panes << FindBar1->Edit();
    qsizetype current = -1;
    for (qsizetype i = 0; i < panes.size(); ++i)
        if (panes[i] == QApplication::focusWidget() || panes[i]->isAncestorOf(QApplication::focusWidget()))
            current = i;
    panes[(current + 1) % panes.size()]->setFocus(Qt::TabFocusReason);
}

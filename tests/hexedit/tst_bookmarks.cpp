// Bookmarks of the hex editor control: setting and toggling, jumping,
// moving behind inserted and removed bytes, keeping them across loads, the
// icon strip, and the bookmark keys as a real X server delivers them.
//
// Bookmark lists read "3=100h 4=7c": bookmark 3 on byte 100 set in the hex
// field, bookmark 4 on byte 7 set in the character field. Cells read "5h1"
// (byte 5's first hex digit) or "5c" (its character cell).
#include "bookmarkicons.h"
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QKeyEvent>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Lists the set bookmarks in index order, 0 to 9, separated by spaces; a negative position means
// unset, and the result is empty when no bookmark is set.
QString BookmarksName(const THexEditor &editor)
{
    QStringList set;
    for (int i = 0; i < 10; ++i) {
        const auto &bookmark = editor.Bookmark(i);
        if (bookmark.Position >= 0)
            set << QStringLiteral("%1=%2%3").arg(i).arg(bookmark.Position).arg(bookmark.InCharField ? 'c' : 'h');
    }
    return set.join(QLatin1Char(' '));
}

// Applies "3=100h" items (or "3@100h" steps) through SetBookmark.
void SetBookmarks(THexEditor &editor, const QString &list, QChar separator)
{
    // Splitting on spaces and skipping empty parts lets an empty list set nothing; the separator
    // is '=' for lists and '@' for steps.
    for (const QString &item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(separator);
        const QString place = parts[1];
        // In "100h" the last letter picks the field ('c' the character field, any other the hex
        // field), and chopped(1) leaves the position 100.
        editor.SetBookmark(Byte(parts[0].toInt()), place.chopped(1).toInt(), place.endsWith(QLatin1Char('c')));
    }
}

QString CellName(const THexEditor &editor)
{
    const int n = editor.BytesPerRow();
    const QString pos = QString::number(editor.GetPosAtCursor(editor.Col(), editor.Row()));
    // Hex digit cells start at column 2, two columns per byte, and columns past 2n + 2 are
    // character cells; with 16 bytes per row, column 2 is "h1" and column 3 is "h2".
    if (editor.Col() > 2 * n + 2)
        return pos + QLatin1Char('c');
    return pos + ((editor.Col() - 2) % 2 == 0 ? QLatin1String("h1") : QLatin1String("h2"));
}

void MoveTo(THexEditor &editor, int pos, bool inCharField)
{
    const TGridCoord cell = editor.GetCursorAtPos(pos, inCharField);
    editor.MoveColRow(cell.X, cell.Y, true, true);
}

QString SelectionName(const THexEditor &editor)
{
    // A selection anchor of -1 means nothing is selected, shown as "-".
    if (editor.SelAnchor() == -1)
        return QStringLiteral("-");
    return QStringLiteral("%1-%2").arg(editor.SelFirst()).arg(editor.SelLast());
}

// A strip of the given size in one colour, with pixel (0, 0) and one more
// pixel in the colour meant to be transparent.
QImage TestStrip(int width, int height)
{
    // A blue strip whose corner is green, so that green is the colour meant to become transparent.
    QImage strip(width, height, QImage::Format_RGB32);
    strip.fill(QColor(0, 0, 255));
    strip.setPixel(0, 0, qRgb(0, 255, 0));
    // Pixel (15, 5) exists only in strips at least 16 wide and 6 high; in a 200 x 10 strip it is
    // pixel (5, 5) of icon 1.
    if (strip.valid(15, 5))
        strip.setPixel(15, 5, qRgb(0, 255, 0));
    return strip;
}

bool SameIcons(const std::vector<QImage> &a, const THexEditor &editor)
{
    // Compares the first 20 icons of a with the editor's icons 0 to 19, so a must hold at least
    // 20.
    for (int i = 0; i < 20; ++i)
        if (a[std::size_t(i)] != editor.BookmarkIcon(i))
            return false;
    return true;
}

} // namespace

class TestBookmarks : public QObject {
    Q_OBJECT

private slots:
    void setBookmarkTogglesOnTheSamePlaceAndField_data();
    void setBookmarkTogglesOnTheSamePlaceAndField();
    void setBookmarkRejectsAnIndexAboveNine();
    void gotoBookmarkMovesIntoTheFieldOrClearsABookmarkBeyondTheData_data();
    void gotoBookmarkMovesIntoTheFieldOrClearsABookmarkBeyondTheData();
    void shiftBookmarksMovesThoseBehindTheChange_data();
    void shiftBookmarksMovesThoseBehindTheChange();
    void removingBytesMovesTheBookmarksBehindThem();
    void bookmarksSurviveLoadingASmallerFile();
    void bookmarkKeysFollowTheDigitRowOnAnyLayout_data();
    void bookmarkKeysFollowTheDigitRowOnAnyLayout();
    void defaultIconsComeFromTheBuiltInStrip();
    void bookmarkBitmapMustBe200By10_data();
    void bookmarkBitmapMustBe200By10();
    void nullBookmarkBitmapRestoresTheDefault();
};

void TestBookmarks::setBookmarkTogglesOnTheSamePlaceAndField_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("bookmarks");

    QTest::newRow("set") << "3@100h" << "3=100h";
    // Setting the same bookmark on the same byte and field a second time clears it.
    QTest::newRow("the same place and field clears") << "3@100h 3@100h" << "";
    QTest::newRow("the same byte in the other field moves it there") << "3@100h 3@100c" << "3=100c";
    QTest::newRow("another byte moves it") << "3@100h 3@101h" << "3=101h";
    QTest::newRow("set again after clearing") << "3@100h 3@100h 3@100h" << "3=100h";
    QTest::newRow("bookmarks are independent") << "3@100h 4@100h 9@0c" << "3=100h 4=100h 9=0c";
}

void TestBookmarks::setBookmarkTogglesOnTheSamePlaceAndField()
{
    QFETCH(QString, steps);
    QFETCH(QString, bookmarks);

    auto editor = NewLoadedEditor(200);
    int changes = 0;
    editor->OnBookmarkChanged = [&](QObject *sender) {
        QCOMPARE(sender, editor.get());
        ++changes;
    };
    SetBookmarks(*editor, steps, QLatin1Char('@'));

    QCOMPARE(BookmarksName(*editor), bookmarks);
    // One change report is expected for each SetBookmark step, clearing steps included.
    QCOMPARE(changes, int(steps.count(QLatin1Char('@'))));
}

void TestBookmarks::setBookmarkRejectsAnIndexAboveNine()
{
    auto editor = NewLoadedEditor(200);
    // Set before the handler is installed, so this call is not counted.
    editor->SetBookmark(9, 7, false);
    int changes = 0;
    editor->OnBookmarkChanged = [&](QObject *) { ++changes; };
    // Both 10 and 255 must throw with this message, leave bookmark 9 alone and report no change.
    for (int index : {10, 255}) {
        try {
            editor->SetBookmark(Byte(index), 7, false);
            QFAIL("no exception");
        } catch (const EHexEditor &e) {
            QCOMPARE(e.Message(), QStringLiteral("Invalid bookmark index"));
        }
    }
    QCOMPARE(BookmarksName(*editor), QStringLiteral("9=7h"));
    QCOMPARE(changes, 0);
    // Out-of-range indexes passed to GotoBookmark give false instead of an exception, since these
    // calls are outside any try block.
    QVERIFY(!editor->GotoBookmark(10));
    QVERIFY(!editor->GotoBookmark(-1));
}

void TestBookmarks::gotoBookmarkMovesIntoTheFieldOrClearsABookmarkBeyondTheData_data()
{
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<QString>("bookmark"); // bookmark 3, or "" for none
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("bookmarksAfter");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("changes");

    // 200 bytes; the cursor starts on 5h1 with bytes 5 .. 8 selected.
    QTest::newRow("hex field") << false << "3=100h" << true << "100h1" << "3=100h" << "-" << 0;
    QTest::newRow("character field") << false << "3=100c" << true << "100c" << "3=100c" << "-" << 0;
    QTest::newRow("last byte") << false << "3=199c" << true << "199c" << "3=199c" << "-" << 0;
    // Position 200 equals the data size, the append position, which the cursor can reach only in
    // insert mode.
    QTest::newRow("append position in insert mode") << true << "3=200h" << true << "200h1" << "3=200h" << "-" << 0;
    // In overwrite mode the append position is cleared with one change report; the cursor stays on
    // 5h1 while the selection is dropped.
    QTest::newRow("append position in overwrite mode is cleared") << false << "3=200c" << false << "5h1" << "" << "-" << 1;
    QTest::newRow("beyond the data is cleared") << true << "3=250h" << false << "5h1" << "" << "-" << 1;
    // With bookmark 3 unset, nothing changes, not even the selection.
    QTest::newRow("unset does nothing") << false << "" << false << "5h1" << "" << "5-8" << 0;
}

void TestBookmarks::gotoBookmarkMovesIntoTheFieldOrClearsABookmarkBeyondTheData()
{
    QFETCH(bool, insertMode);
    QFETCH(QString, bookmark);
    QFETCH(bool, result);
    QFETCH(QString, cell);
    QFETCH(QString, bookmarksAfter);
    QFETCH(QString, selection);
    QFETCH(int, changes);

    auto editor = NewLoadedEditor(200);
    editor->SetInsertMode(insertMode);
    SetBookmarks(*editor, bookmark, QLatin1Char('='));
    MoveTo(*editor, 5, false);
    // The selection is made after MoveTo, so that it is still there when the jump starts.
    editor->SelectRange(5, 8);
    int changed = 0;
    editor->OnBookmarkChanged = [&](QObject *) { ++changed; };

    QCOMPARE(editor->GotoBookmark(3), result);

    QCOMPARE(CellName(*editor), cell);
    QCOMPARE(BookmarksName(*editor), bookmarksAfter);
    QCOMPARE(SelectionName(*editor), selection);
    QCOMPARE(changed, changes);
}

void TestBookmarks::shiftBookmarksMovesThoseBehindTheChange_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("positions"); // bookmarks 0, 1, ... in order
    QTest::addColumn<int>("fromPos");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QString>("positionsAfter"); // "-" for a cleared one
    QTest::addColumn<int>("changes");

    // Bookmarks at or behind 60 move by -10 (70 becomes 60, 60 becomes 50); 55 and 59, inside the
    // removed bytes, and 40 stay where they are. The whole call gives one change report.
    QTest::newRow("10 bytes removed at 50") << 200 << "70 55 40 59 60" << 60 << -10 << "60 55 40 59 50" << 1;
    // With 5 bytes inserted at 50, bookmarks at or behind 50 move (50 becomes 55, 60 becomes 65),
    // while 49 stays.
    QTest::newRow("5 bytes inserted at 50") << 200 << "50 60 49" << 50 << 5 << "55 65 49" << 1;
    // Bookmark 150 is already past the 100 bytes and is cleared, not moved.
    QTest::newRow("one beyond the data after the change is cleared") << 100 << "150 20" << 50 << 5 << "- 20" << 1;
    QTest::newRow("the append position stays") << 100 << "100" << 50 << 5 << "105" << 1;
    // Bookmark 100, on the append position, moves with the removal to 90, while 95, before the
    // change, stays.
    QTest::newRow("removal at the end keeps the append position") << 100 << "100 95" << 100 << -10 << "90 95" << 1;
    // A zero delta moves nothing but still reports a change, because bookmark 60 is behind the
    // start.
    QTest::newRow("zero delta still reports") << 100 << "60" << 50 << 0 << "60" << 1;
    // With no bookmark at or behind 50, the call reports nothing.
    QTest::newRow("none behind the change") << 100 << "10" << 50 << 5 << "10" << 0;
    // A negative start is ignored, even though bookmark 10 lies behind it.
    QTest::newRow("a negative start does nothing") << 100 << "10" << -1 << 5 << "10" << 0;
}

void TestBookmarks::shiftBookmarksMovesThoseBehindTheChange()
{
    QFETCH(int, size);
    QFETCH(QString, positions);
    QFETCH(int, fromPos);
    QFETCH(int, delta);
    QFETCH(QString, positionsAfter);
    QFETCH(int, changes);

    auto editor = NewLoadedEditor(size);
    const QStringList before = positions.split(QLatin1Char(' '));
    for (int i = 0; i < before.size(); ++i)
        editor->SetBookmark(Byte(i), before[i].toInt(), false);
    int changed = 0;
    editor->OnBookmarkChanged = [&](QObject *) { ++changed; };

    editor->ShiftBookmarks(fromPos, delta);

    QStringList after;
    for (int i = 0; i < before.size(); ++i) {
        const int pos = editor->Bookmark(i).Position;
        after << (pos < 0 ? QStringLiteral("-") : QString::number(pos));
    }
    QCOMPARE(after.join(QLatin1Char(' ')), positionsAfter);
    QCOMPARE(changed, changes);
}

void TestBookmarks::removingBytesMovesTheBookmarksBehindThem()
{
    auto editor = NewLoadedEditor(200);
    SetBookmarks(*editor, QStringLiteral("0=70h 1=55c 2=40h"), QLatin1Char('='));
    MoveTo(*editor, 50, false);
    editor->SelectRange(50, 59);

    // Deletes the selected bytes 50 to 59, ten in all.
    editor->DeleteSelection();

    QCOMPARE(editor->DataSize(), 190);
    // 70 moves to 60; 55, inside the removed range, and 40, before it, keep their places.
    QCOMPARE(BookmarksName(*editor), QStringLiteral("0=60h 1=55c 2=40h"));
    QVERIFY(editor->GotoBookmark(0));
    // The jump lands on the moved position 60, and the byte there must be 70.
    QCOMPARE(editor->Data(editor->GetCursorPos()), Byte(70));
}

void TestBookmarks::bookmarksSurviveLoadingASmallerFile()
{
    auto editor = NewLoadedEditor(1000);
    SetBookmarks(*editor, QStringLiteral("0=50c 1=500h"), QLatin1Char('='));

    // Loading 100 bytes keeps both bookmarks, including 500, which is now past the end.
    LoadBytes(*editor, 100);

    QCOMPARE(BookmarksName(*editor), QStringLiteral("0=50c 1=500h"));
    QVERIFY(editor->GotoBookmark(0));
    QCOMPARE(CellName(*editor), QStringLiteral("50c"));
    // Only the jump finds 500 past the data; it clears that bookmark and leaves the cursor where
    // the previous jump put it.
    QVERIFY(!editor->GotoBookmark(1));
    QCOMPARE(BookmarksName(*editor), QStringLiteral("0=50c"));
    QCOMPARE(CellName(*editor), QStringLiteral("50c"));
}

void TestBookmarks::bookmarkKeysFollowTheDigitRowOnAnyLayout_data()
{
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("scanCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bookmarks");
    QTest::addColumn<QString>("cell");

    // Key events as an X server delivers them (scan codes 10..19 are the
    // digit row 1..9, 0), and as synthesised ones (scan code 0). The cursor
    // starts on 20c.
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    // X scan codes 10 to 19 are the digit row 1 to 9, then 0, so 12 is the 3 key whatever symbol
    // the layout gives it.
    QTest::newRow("US ctrl shift 3 sets") << "" << int(Qt::Key_NumberSign) << ctrlShift << 12 << "#" << "3=20c" << "20c";
    // With scan code 0 the Qt key decides, and the shifted '#' still counts as digit 3.
    QTest::newRow("synthesised ctrl shift 3 sets") << "" << int(Qt::Key_NumberSign) << ctrlShift << 0 << "#" << "3=20c" << "20c";
    QTest::newRow("French ctrl shift 3 sets") << "" << int(Qt::Key_3) << ctrlShift << 12 << "3" << "3=20c" << "20c";
    QTest::newRow("US ctrl shift 0 sets") << "" << int(Qt::Key_ParenRight) << ctrlShift << 19 << ")" << "0=20c" << "20c";
    QTest::newRow("again on the same place clears") << "3=20c" << int(Qt::Key_NumberSign) << ctrlShift << 12 << "#" << "" << "20c";
    QTest::newRow("the same byte in the other field moves") << "3=20h" << int(Qt::Key_NumberSign) << ctrlShift << 12 << "#" << "3=20c" << "20c";
    // Scan code 89 with the keypad modifier is a keypad digit, which must not set a bookmark.
    QTest::newRow("keypad ctrl shift 3 sets nothing") << "" << int(Qt::Key_3) << (ctrlShift | keypad) << 89 << "3" << "" << "20c";
    // Ctrl 3 jumps by its scan code even though the event's text is a control character and not
    // the digit.
    QTest::newRow("US ctrl 3 jumps") << "3=5h" << int(Qt::Key_3) << ctrl << 12 << "\x1b" << "3=5h" << "5h1";
    // On a French layout the 3 key with Ctrl arrives as Key_QuoteDbl; scan code 12 still makes it
    // a jump to bookmark 3.
    QTest::newRow("French ctrl 3 jumps") << "3=5h" << int(Qt::Key_QuoteDbl) << ctrl << 12 << "\"" << "3=5h" << "5h1";
    QTest::newRow("synthesised ctrl 3 jumps") << "3=5h" << int(Qt::Key_3) << ctrl << 0 << "3" << "3=5h" << "5h1";
    QTest::newRow("keypad ctrl 3 does not jump") << "3=5h" << int(Qt::Key_3) << (ctrl | keypad) << 89 << "3" << "3=5h" << "20c";
    // A jump to an unset bookmark leaves the cursor on 20c.
    QTest::newRow("ctrl 4 to an unset bookmark stays") << "3=5h" << int(Qt::Key_4) << ctrl << 13 << "4" << "3=5h" << "20c";
}

void TestBookmarks::bookmarkKeysFollowTheDigitRowOnAnyLayout()
{
    QFETCH(QString, preset);
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(int, scanCode);
    QFETCH(QString, text);
    QFETCH(QString, bookmarks);
    QFETCH(QString, cell);

    auto editor = NewLoadedEditor(200);
    SetBookmarks(*editor, preset, QLatin1Char('='));
    MoveTo(*editor, 20, true);

    // A key press carrying the native scan code, with the native virtual key and native modifiers
    // both 0, and the text given for the row.
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), quint32(scanCode), 0, 0, text);
    // sendEvent delivers the event at once, so the bookmarks and cursor can be checked right
    // after.
    QApplication::sendEvent(editor.get(), &press);

    QCOMPARE(BookmarksName(*editor), bookmarks);
    QCOMPARE(CellName(*editor), cell);
}

void TestBookmarks::defaultIconsComeFromTheBuiltInStrip()
{
    // An editor with no data is enough, since the icons do not depend on the loaded bytes.
    auto editor = NewLoadedEditor(0);
    QCOMPARE(editor->BookmarkBitmap(), DefaultBookmarkBitmap());
    // The built-in strip does not count as a stored bitmap.
    QVERIFY(!editor->IsBookmarkBitmapStored());
    QVERIFY(SameIcons(SplitIcons(DefaultBookmarkBitmap()), *editor));
    // Red corners are transparent; the yellow frame is not.
    QCOMPARE(qAlpha(editor->BookmarkIcon(0).pixel(0, 0)), 0);
    // Icon 13 is character field icon 3, whose pixel (3, 1) is part of the yellow frame.
    QCOMPARE(editor->BookmarkIcon(13).pixel(3, 1), qRgb(255, 255, 0));
}

void TestBookmarks::bookmarkBitmapMustBe200By10_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("200 x 10") << 200 << 10 << true;
    // The strip must be exactly 200 wide and 10 high; the same pixel count turned on its side is
    // rejected.
    QTest::newRow("height and width exchanged") << 10 << 200 << false;
    QTest::newRow("one pixel narrower") << 199 << 10 << false;
    QTest::newRow("one pixel higher") << 200 << 11 << false;
}

void TestBookmarks::bookmarkBitmapMustBe200By10()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);

    auto editor = NewLoadedEditor(0);
    const QImage strip = TestStrip(width, height);
    QString error;
    // The exception is caught so that a rejected strip can be checked afterwards; error stays
    // empty when the strip is accepted.
    try {
        editor->SetBookmarkBitmap(strip);
    } catch (const EHexEditor &e) {
        error = e.Message();
    }

    if (!accepted) {
        QCOMPARE(error, QStringLiteral("Invalid bookmark bitmap (must be 10 x 200 px)"));
        // A rejected strip leaves the built-in strip and its icons in place.
        QCOMPARE(editor->BookmarkBitmap(), DefaultBookmarkBitmap());
        QVERIFY(!editor->IsBookmarkBitmapStored());
        QVERIFY(SameIcons(SplitIcons(DefaultBookmarkBitmap()), *editor));
        return;
    }
    QCOMPARE(error, QString());
    QCOMPARE(editor->BookmarkBitmap(), strip);
    // An accepted strip counts as stored, unlike the built-in one.
    QVERIFY(editor->IsBookmarkBitmapStored());
    // The colour of pixel (0, 0) is transparent wherever it occurs.
    QCOMPARE(qAlpha(editor->BookmarkIcon(0).pixel(0, 0)), 0);
    // Icon 1 at (5, 5) is strip pixel (15, 5), which TestStrip made green, so it is transparent;
    // its neighbour (4, 5) stays opaque blue.
    QCOMPARE(qAlpha(editor->BookmarkIcon(1).pixel(5, 5)), 0);
    QCOMPARE(editor->BookmarkIcon(1).pixel(4, 5), qRgb(0, 0, 255));
    // The last pixel of icon 19 is strip pixel (199, 9), plain blue.
    QCOMPARE(editor->BookmarkIcon(19).pixel(9, 9), qRgb(0, 0, 255));
}

void TestBookmarks::nullBookmarkBitmapRestoresTheDefault()
{
    auto editor = NewLoadedEditor(0);
    editor->SetBookmarkBitmap(TestStrip(200, 10));
    // Checks first that the custom strip really changed the icons, so that the restore below can
    // be seen.
    QVERIFY(!SameIcons(SplitIcons(DefaultBookmarkBitmap()), *editor));

    // A null image is not rejected for its size; it brings back the built-in strip.
    editor->SetBookmarkBitmap(QImage());

    QCOMPARE(editor->BookmarkBitmap(), DefaultBookmarkBitmap());
    QVERIFY(!editor->IsBookmarkBitmapStored());
    QVERIFY(SameIcons(SplitIcons(DefaultBookmarkBitmap()), *editor));
}

// The full application object is created because the editor is a widget.
QTEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"

// The ten numbered bookmarks: setting and clearing them, jumping to them,
// moving them behind inserted or removed bytes, and the icon strip that
// shows them in the gutter.
#include "hexeditor.h"

#include "bookmarkicons.h"

#include <cstdint>

namespace {
constexpr int kBookmarkCount = 10;
constexpr int kBitmapWidth = 200;
constexpr int kBitmapHeight = 10;
} // namespace

// The same position and field given twice clears the bookmark.
void TCustomHexEditor::SetBookmark(Byte index, int pos, bool inCharField)
{
    if (index >= kBookmarkCount)
        throw EHexEditor(QStringLiteral("Invalid bookmark index"));
    TBookmark &bookmark = FBookmarks[index];
    if (bookmark.Position == pos && bookmark.InCharField == inCharField)
        bookmark.Position = -1;
    else
        bookmark.Position = pos;
    bookmark.InCharField = inCharField;
    Invalidate();
    BookmarkChanged();
}

// Moves the cursor to the bookmark, in the field it was set in. A bookmark
// that no longer lies within the data (the append position counts only in
// insert mode) is cleared instead.
bool TCustomHexEditor::GotoBookmark(int index)
{
    if (index < 0 || index >= kBookmarkCount)
        return false;
    const TBookmark bookmark = FBookmarks[index];
    if (bookmark.Position <= -1)
        return false;
    ResetSelection(true);
    const int size = DataSize();
    if (bookmark.Position < size || (bookmark.Position == size && InsertMode())) {
        const TGridCoord cell = GetCursorAtPos(bookmark.Position, bookmark.InCharField);
        MoveColRow(cell.X, cell.Y, true, true);
        return true;
    }
    SetBookmark(Byte(index), -1, false);
    return false;
}

// Called while a change that inserts or removes bytes is recorded, before
// the store changes: the size after the change is DataSize() + delta.
// Bookmarks pushed past it are cleared. The change itself repaints.
void TCustomHexEditor::ShiftBookmarks(int fromPos, int delta)
{
    if (fromPos < 0)
        return;
    const std::int64_t sizeAfter = std::int64_t(DataSize()) + delta;
    bool shifted = false;
    for (TBookmark &bookmark : FBookmarks) {
        if (bookmark.Position < fromPos)
            continue;
        shifted = true;
        const std::int64_t moved = std::int64_t(bookmark.Position) + delta;
        bookmark.Position = moved > sizeAfter || moved < 0 ? -1 : int(moved);
    }
    if (shifted)
        BookmarkChanged();
}

void TCustomHexEditor::BookmarkChanged()
{
    if (OnBookmarkChanged)
        OnBookmarkChanged(this);
}

void TCustomHexEditor::SetBookmarkBitmap(const QImage &value)
{
    if (value.isNull()) {
        LoadDefaultBookmarkBitmap();
        return;
    }
    if (value.width() != kBitmapWidth || value.height() != kBitmapHeight)
        throw EHexEditor(QStringLiteral("Invalid bookmark bitmap (must be 10 x 200 px)"));
    FBookmarkBitmap = value;
    FCustomBookmarkBitmap = true;
    BookmarkBitmapChanged();
}

// Cuts the strip into the twenty icons; the colour of its top-left pixel is
// transparent.
void TCustomHexEditor::BookmarkBitmapChanged()
{
    FBookmarkImages = SplitIcons(FBookmarkBitmap);
    Invalidate();
}

void TCustomHexEditor::LoadDefaultBookmarkBitmap()
{
    FBookmarkBitmap = DefaultBookmarkBitmap();
    FCustomBookmarkBitmap = false;
    BookmarkBitmapChanged();
}

// The data store behind the control: byte access, the empty document,
// loading and saving with progress reports, and the change notification.
#include "hexeditor.h"

#include "hexmemorystream.h"
#include "hexundostorage.h"
#include "leasedfile.h"
#include "streams.h"

#include <QFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loading and saving copy in blocks of this size; it also sets the rhythm of
// the progress reports.
constexpr std::int64_t kCopyBlock = 61440;

// Files from this size on are mapped rather than read where they can be;
// below it a read costs a few milliseconds at most.
constexpr std::int64_t kMapMinimum = std::int64_t(8) << 20;

// Runs a cleanup when the scope ends, also when an exception passes.
template <typename F>
class TFinally {
public:
    explicit TFinally(F cleanup) : FCleanup(std::move(cleanup)) {}
    ~TFinally() { FCleanup(); }
    TFinally(const TFinally &) = delete;
    TFinally &operator=(const TFinally &) = delete;

private:
    F FCleanup;
};

// (count - remaining) / count * 100, rounded to the nearest integer with
// halves going to the even neighbour.
Byte ProgressPercent(std::int64_t count, std::int64_t remaining)
{
    const double exact = double(count - remaining) / double(count) * 100.0;
    double whole = std::floor(exact);
    const double fraction = exact - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return Byte(whole);
}

// Whether the block that starts with `remaining` bytes left is announced.
bool ProgressDue(std::int64_t count, std::int64_t remaining, Byte lastPercent)
{
    return remaining <= kCopyBlock || ProgressPercent(count, remaining) != lastPercent;
}

QString CannotOpenMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot open %1.\r\n(%2.)").arg(fileName, reason);
}

// Why an opened file cannot become a document; empty when it can.
QString LoadRefusal(const TFileStream &file)
{
    if (file.Kind() == fkDirectory)
        return SysErrorMessage(EISDIR);
    if (file.Kind() != fkRegular)
        return QStringLiteral("Not a regular file");
    if (file.Size() > THexMemoryStream::MaxSize)
        return QStringLiteral("File too large");
    return {};
}

// Opens a file that can become a document. Anything else is refused here,
// before memory is allocated or the old document is dropped.
std::unique_ptr<TFileStream> OpenForLoading(const QString &fileName)
{
    auto file = std::make_unique<TFileStream>(fileName);
    const QString refusal = LoadRefusal(*file);
    if (!refusal.isEmpty())
        throw EFOpenError(CannotOpenMessage(fileName, refusal));
    return file;
}

// Moves count bytes from source to dest at their positions. When one side is
// the data store, the other side reads from or writes to its memory
// directly, piece by piece around the gap; otherwise the bytes pass through
// one block-sized buffer.
void TransferBytes(TStream &source, TStream &dest, std::int64_t count, THexMemoryStream &store,
                   std::vector<Byte> &buffer)
{
    if (&dest == &store) {
        const std::int64_t at = store.Position();
        if (at + count > store.Size())
            store.SetSize(at + count);
        for (const TByteSpan &piece : store.Range(at, count))
            source.ReadBuffer(const_cast<std::uint8_t *>(piece.Data), std::int64_t(piece.Size));
        store.SetPosition(at + count);
    } else if (&source == &store) {
        const std::int64_t at = store.Position();
        if (at < 0 || at + count > store.Size())
            throw EStreamError(QStringLiteral("Stream read error"));
        for (const TByteSpan &piece : store.Range(at, count))
            dest.WriteBuffer(piece.Data, std::int64_t(piece.Size));
        store.SetPosition(at + count);
    } else {
        buffer.resize(std::size_t(kCopyBlock));
        for (std::int64_t left = count; left > 0;) {
            const std::int64_t block = std::min(left, kCopyBlock);
            source.ReadBuffer(buffer.data(), block);
            dest.WriteBuffer(buffer.data(), block);
            left -= block;
        }
    }
}

} // namespace

// ---- byte access -----------------------------------------------------------------

int TCustomHexEditor::DataSize() const
{
    return int(FDataStorage->Size());
}

Byte TCustomHexEditor::Data(int index) const
{
    return *FDataStorage->ByteAddress(index);
}

void TCustomHexEditor::SetData(int index, Byte value)
{
    *FDataStorage->ByteAddress(index) = value;
    DataEdited(index, 1, 1);
    Changed();
}

// Reads and writes copy around the gap and never move it: undo records and
// painting read through here on every keystroke.
void TCustomHexEditor::ReadBuffer(void *buffer, int index, int count) const
{
    FDataStorage->CopyOut(index, buffer, count);
}

void TCustomHexEditor::WriteBuffer(const void *buffer, int index, int count)
{
    FDataStorage->CopyIn(index, buffer, count);
    DataEdited(index, count, count);
    Changed();
}

// One contiguous range: the gap steps out of it to its nearer end, which
// costs the distance it moves.
Byte *TCustomHexEditor::GetFastPointer(int index, int count)
{
    return FDataStorage->Contiguous(index, count);
}

TDocumentSpans TCustomHexEditor::DataSpans() const
{
    return FDataStorage->Spans();
}

void TCustomHexEditor::MoveData(int toPos, int fromPos, int count)
{
    FDataStorage->MoveData(toPos, fromPos, count);
}

bool TCustomHexEditor::HasChanged(int pos) const
{
    return !InsertMode() && FModifiedBytes.Bit(pos);
}

void TCustomHexEditor::Changed()
{
    if (OnChange)
        OnChange(this);
    SelectionChanged();
}

void TCustomHexEditor::ClearStorage(bool undo)
{
    if (undo) {
        FUndoStorage->SetSize(0);
        FRedoStorage->SetSize(0);
    } else
        FDataStorage->SetSize(0);
}

// ---- the empty document ----------------------------------------------------------

void TCustomHexEditor::CreateEmptyFile(const QString &name)
{
    const int oldSize = DataSize();
    ClearStorage(false);
    FFileName = name.isEmpty() ? QStringLiteral("Untitled") : name;
    FFileIdentity = {};
    FFileTroubleSeen = false;
    ResetUndo();
    ResetSelection(false);
    FModifiedBytes.Clear();
    AdjustGridSize();
    MarkSaved();
    FReadOnlyFile = true;
    MoveColRow(2, 2, true, true);
    DataEdited(0, oldSize, 0);
    Changed();
}

// ---- copying with progress -------------------------------------------------------

void TCustomHexEditor::AnnounceProgress(THexProgressKind kind, const QString &name, Byte percent)
{
    bool cancel = false;
    if (OnProgress)
        OnProgress(this, kind, name, percent, cancel);
    if (cancel)
        throw EHexCancelled(QStringLiteral("Operation cancelled"));
}

void TCustomHexEditor::WithProgress(std::int64_t count, THexProgressKind kind,
                                    const std::function<void(std::int64_t, std::int64_t)> &work)
{
    const QString name = FProgressFileName.isEmpty() ? FFileName : FProgressFileName;
    Byte lastPercent = 255;
    std::int64_t remaining = count;
    while (remaining > 0) {
        // Announce this block when it is due ...
        if (ProgressDue(count, remaining, lastPercent)) {
            lastPercent = remaining <= kCopyBlock ? 100 : ProgressPercent(count, remaining);
            AnnounceProgress(kind, name, lastPercent);
        }
        // ... then do it together with the following blocks that are not
        // announced, in one run: the reports stay exactly per block, while
        // the work makes few large system calls.
        std::int64_t run = std::min(remaining, kCopyBlock);
        while (remaining - run > 0 && !ProgressDue(count, remaining - run, lastPercent))
            run += std::min(remaining - run, kCopyBlock);
        work(count - remaining, run);
        remaining -= run;
    }
}

void TCustomHexEditor::CopyStream(TStream &source, TStream &dest, std::int64_t count, THexProgressKind kind)
{
    if (count == -1)
        count = source.Size() - source.Position();
    std::vector<Byte> buffer;
    WithProgress(count, kind,
                 [&](std::int64_t, std::int64_t run) { TransferBytes(source, dest, run, *FDataStorage, buffer); });
}

// ---- loading ---------------------------------------------------------------------

void TCustomHexEditor::LoadFromStream(TStream &stream)
{
    ReplaceDocument([&](THexMemoryStream &store) { CopyDocument(stream, store); });
}

void TCustomHexEditor::CopyDocument(TStream &stream, THexMemoryStream &store)
{
    stream.SetPosition(0);
    store.Reserve(stream.Size());
    store.SetPosition(0);
    std::vector<Byte> buffer;
    WithProgress(stream.Size(), pkLoad,
                 [&](std::int64_t, std::int64_t run) { TransferBytes(stream, store, run, store, buffer); });
    store.SetPosition(0);
}

bool TCustomHexEditor::MapDocument(const QString &fileName, std::int64_t size, THexMemoryStream &store)
{
    if (size < kMapMinimum)
        return false;
    std::unique_ptr<TLeasedFile> file = TLeasedFile::Take(fileName);
    // Pieces of the document's own memory are put in place between events,
    // in whichever store is the document by then.
    const auto piecesReady = [this] {
        QMetaObject::invokeMethod(this, [this] { AdoptFilePieces(); }, Qt::QueuedConnection);
    };
    // A file that changed size since it was opened is read, which reports it.
    if (!file || file->Size() != size || !store.MapFile(std::move(file), piecesReady))
        return false;
    // Nothing is copied, but the mapping's pages are entered now, with the
    // reports of a copy: the scans and the paint that follow then find
    // them in place instead of stopping for each.
    WithProgress(size, pkLoad,
                 [&store](std::int64_t position, std::int64_t run) { store.EnterFilePages(position, run); });
    return true;
}

void TCustomHexEditor::ReplaceDocument(const std::function<void(THexMemoryStream &)> &fill)
{
    // The new document is filled beside the old one, which stays shown and
    // whole until the fill has succeeded: a failed or cancelled load leaves
    // the previous document exactly as it was.
    auto store = std::make_unique<THexMemoryStream>();
    {
        PushCursor();
        TFinally popCursor([this] { PopCursor(); });
        fill(*store);
    }
    const int oldSize = DataSize();
    FDataStorage = std::move(store);
    if (FUndoStorage->SuspendCount() < 1)
        ResetUndo();
    FModifiedBytes.Clear();
    AdjustGridSize();
    MarkSaved();
    FSelecting = false;
    MoveColRow(2, 2, true, true);
    DataEdited(0, oldSize, DataSize());
    Changed();
    // A mapped document gets memory of its own from when the event loop
    // runs again, after the new document has been scanned.
    if (!FDataStorage->FileDetached())
        QMetaObject::invokeMethod(this, [this] { FDataStorage->StartFileDetach(); }, Qt::QueuedConnection);
}

void TCustomHexEditor::AdoptFilePieces()
{
    FDataStorage->AdoptFilePieces();
    ReportFileTrouble();
}

void TCustomHexEditor::ReportFileTrouble()
{
    const THexMemoryStream::TFileTrouble trouble = FDataStorage->FileTrouble();
    const std::int64_t unreadable = trouble.UnreadableEnd - trouble.UnreadableFirst;
    const bool newlyChanged = trouble.Changed && !FChangeReported;
    if (!newlyChanged && unreadable <= FUnreadableReported)
        return;
    FChangeReported = FChangeReported || trouble.Changed;
    FFileTroubleSeen = true;
    // No state in the history equals the file on disk any more.
    FModified = true;
    FSavedAt = -1;
    QString message;
    if (unreadable > FUnreadableReported) {
        FUnreadableReported = unreadable;
        // The zeros now in place are a change of those bytes.
        DataEdited(int(trouble.UnreadableFirst), int(unreadable), int(unreadable));
        message = QStringLiteral("%1 was cut short by another program while it was open. Bytes 0x%2 to 0x%3 of the "
                                 "document could not be read any more and are zero now.")
                      .arg(FFileName)
                      .arg(trouble.UnreadableFirst, 0, 16)
                      .arg(trouble.UnreadableEnd - 1, 0, 16);
    } else {
        message = QStringLiteral("%1 was changed by another program while it was open. The document may hold some "
                                 "of that program's bytes.")
                      .arg(FFileName);
    }
    message += QStringLiteral(" The document is marked as changed; saving it replaces what is on disk now.");
    Invalidate();
    Changed();
    if (OnFileTrouble)
        OnFileTrouble(message);
}

bool TCustomHexEditor::FileChangedOnDisk() const
{
    if (FFileTroubleSeen)
        return true;
    if (!FFileIdentity.Valid())
        return false;
    return TFileIdentity::OfPath(NativeFileName(FFileName)) != FFileIdentity;
}

bool TCustomHexEditor::ProbeFile(const QString &fileName, bool &readOnly)
{
    readOnly = true;
    const QByteArray path = NativeFileName(fileName); // sets errno when empty
    if (path.isEmpty())
        return false;
    // Linux has no share-deny modes: another program holding the file open
    // neither keeps it from being opened nor makes it read-only here. The
    // open does not block, so that a FIFO or a device cannot hang the probe.
    const int handle = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat st {};
    const bool regular = fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
    ::close(handle);
    // Only a regular file can be written; the others never load. Whether
    // it can is asked without opening it for writing: such an open would
    // wait for, and break, a read lease that this or another program
    // holds on the file.
    if (regular)
        readOnly = faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) != 0;
    return true;
}

void TCustomHexEditor::LoadFromFile(const QString &fileName)
{
    // A file refused before anything is read moves only the probe's verdict;
    // a load that fails or is cancelled later leaves the document as it was.
    const bool previousReadOnly = FReadOnlyFile;
    if (!ProbeFile(fileName, FReadOnlyFile)) {
        const int error = errno;
        throw EFOpenError(CannotOpenMessage(fileName, SysErrorMessage(error)));
    }
    std::unique_ptr<TFileStream> file;
    try {
        file = OpenForLoading(fileName);
    } catch (...) {
        FReadOnlyFile = true; // as for a file that cannot be opened at all
        throw;
    }
    FProgressFileName = fileName;
    TFinally clearName([this] { FProgressFileName.clear(); });
    try {
        ReplaceDocument([&](THexMemoryStream &store) {
            if (!MapDocument(fileName, file->Size(), store))
                CopyDocument(*file, store);
        });
    } catch (...) {
        FReadOnlyFile = previousReadOnly;
        throw;
    }
    // What was seen of the previous file's troubles goes with it.
    FFileTroubleSeen = FChangeReported = false;
    FUnreadableReported = 0;
    FFileName = fileName;
    FFileIdentity = file->Identity();
    ReportFileTrouble();
}

// ---- saving ----------------------------------------------------------------------

void TCustomHexEditor::SaveToStream(TStream &stream)
{
    PushCursor();
    TFinally finish([this] {
        Invalidate();
        PopCursor();
    });
    // The system writes from the document's memory itself, and pages that a
    // file cut short no longer has would fail the write instead of reading
    // as zero: the document takes its own copy first.
    FDataStorage->WaitFileDetached();
    ReportFileTrouble();
    FDataStorage->SetPosition(0);
    CopyStream(*FDataStorage, stream, -1, pkSave);
}

void TCustomHexEditor::CheckOverwriteAllowed()
{
    if (FReadOnlyFile)
        throw EFOpenError(QStringLiteral("Cannot save readonly file %1.").arg(FFileName));
}

void TCustomHexEditor::SaveToFile(const QString &fileName, bool unmodify)
{
    if (fileName == FFileName)
        CheckOverwriteAllowed();
    // A file as it was loaded is replaced only while it stays so: another
    // program changing it during the save makes the save fail, not lose
    // that program's bytes. (One already changed was asked about.)
    const bool asLoaded = fileName == FFileName && FFileIdentity.Valid() && !FileChangedOnDisk();
    // The target is replaced only by Commit, once every byte is on disk; a
    // failed or cancelled save leaves it as it was and no temporary file.
    TSaveFileStream file(fileName);
    FProgressFileName = fileName;
    TFinally clearName([this] { FProgressFileName.clear(); });
    SaveToStream(file);
    // A save over the loaded file checks that nobody replaced it meanwhile.
    if (asLoaded)
        file.Commit(FFileIdentity);
    else
        file.Commit();
    // The saved file becomes the document; its history stays, so that
    // edits before the save can still be undone and undone ones redone.
    if (unmodify) {
        FModifiedBytes.Clear();
        MarkSaved();
        FReadOnlyFile = false;
        FFileName = fileName;
        FFileIdentity = TFileIdentity::OfPath(NativeFileName(fileName));
        FFileTroubleSeen = false;
    }
}

// ---- the wait cursor -------------------------------------------------------------

void TCustomHexEditor::PushCursor()
{
    FCursorStack.push_back(CursorShape());
    SetCursorShape(Qt::WaitCursor);
}

void TCustomHexEditor::PopCursor()
{
    if (FCursorStack.empty())
        return;
    SetCursorShape(FCursorStack.back());
    FCursorStack.pop_back();
}

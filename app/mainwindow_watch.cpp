// The main window notices when another program changes the document's file
// on disk: a bar offers Reload (asking first when there are edits) or Keep
// mine. The window's own saves are told apart by the file's size and time.
#include "mainwindow.h"

#include "application.h"
#include "filechangedbar.h"
#include "filenames.h"
#include "hexeditor.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QVBoxLayout>

namespace {

// The name as Qt's file classes take it (exact for names in UTF-8).
QString QtPath(const QString &fileName)
{
    return QFile::decodeName(NativeFileName(fileName));
}

QString Stamp(const QString &fileName)
{
    const QFileInfo info(QtPath(fileName));
    if (!info.exists())
        return QStringLiteral("(missing)");
    return QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

void TForm1::CreateFileWatcher()
{
    FFileChangedBar = new TFileChangedBar(this);
    auto *align = qobject_cast<QVBoxLayout *>(layout());
    align->insertWidget(align->indexOf(Panel1) + 1, FFileChangedBar);
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, [this](const QString &) { FileChangedOnDisk(); });
    connect(FFileChangedBar, &TFileChangedBar::KeepRequested, this, [this] {
        FFileChangedBar->hide();
        FWatchedStamp = Stamp(HexEditor1->FileName());
    });
    connect(FFileChangedBar, &TFileChangedBar::ReloadRequested, this, [this] {
        // A reload that the user cancels at the question leaves the bar.
        RunHandler([this] { OpenDocument(HexEditor1->FileName()); });
    });
}

void TForm1::WatchDocumentFile()
{
    if (!FWatcher)
        return;
    if (!FWatcher->files().isEmpty())
        FWatcher->removePaths(FWatcher->files());
    FFileChangedBar->hide();
    const QString name = HexEditor1->FileName();
    if (name == QLatin1String("Untitled") || !QFileInfo::exists(QtPath(name)))
        return;
    FWatchedStamp = Stamp(name);
    FWatcher->addPath(QtPath(name));
}

void TForm1::FileChangedOnDisk()
{
    const QString name = HexEditor1->FileName();
    const QString path = QtPath(name);
    // A file replaced by renaming another over it is watched anew.
    if (!FWatcher->files().contains(path) && QFileInfo::exists(path))
        FWatcher->addPath(path);
    const QString now = Stamp(name);
    if (now == FWatchedStamp)
        return; // our own save, or no change
    FWatchedStamp = now;
    FFileChangedBar->ShowFor(name);
}

// The main window's marking mode and fixes: the settings of sorvane.ini,
// Ctrl+U and the status line's mode, the hint that a file looks like UTF-8,
// F4 and Shift+F4, the context menus of the control and the inventory, and
// what a save leaves marked.
#include "mainwindow.h"

#include "application.h"
#include "convertdialog.h"
#include "dialogs.h"
#include "editorconfig.h"
#include "documentstatistics.h"
#include "fixcommands.h"
#include "hexeditor.h"
#include "inifile.h"
#include "sysutils.h"
#include "inventorypanel.h"
#include "range.h"
#include "statusline.h"
#include "utf8scan.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

void TForm1::ReadMarkingSettings(const QString &configFile)
{
    // The path is kept so that Always allow can write to the same file later.
    FConfigFile = configFile;
    FMarkingSettings = ::ReadMarkingSettings(configFile);
    // The default substitutions are written only when the file has no substitution section. A
    // user's own section is never overwritten.
    if (!FMarkingSettings.HasSubstitutionSection) {
        try {
            WriteDefaultSubstitutions(configFile);
        } catch (const EIniFileException &) {
            // A read-only file still gets the defaults for this run.
        }
    }
    QStringList errors;
    // General errors come first, then substitution errors. All of them are shown in one message.
    for (const auto *list : {&FMarkingSettings.Errors, &FMarkingSettings.SubstitutionErrors})
        for (const std::string &error : *list)
            errors << QString::fromStdString(error);
    // The Bytes note is added whenever the resulting Encoding is Bytes and there were errors,
    // whatever the file asked for.
    if (!errors.isEmpty())
        ShowMessage(errors.join(QLatin1Char('\n')) +
                    (FMarkingSettings.Encoding == TEncoding::Bytes ? QStringLiteral("\nSorvane goes on in Bytes mode.")
                                                                   : QString()));
}

// All three setters run before one MarkingChanged call. FFixes is then rebuilt against the current
// control and statistics, which destroys the previous one. FStatistics must exist before this is
// called.
void TForm1::ApplyMarkingSettings()
{
    TMarkingMode &mode = FStatistics->Marking();
    mode.SetEncoding(FMarkingSettings.Encoding);
    mode.SetUtf8Options(FMarkingSettings.Mark, FMarkingSettings.Allow);
    mode.SetSubstitutions(FMarkingSettings.Substitutions);
    FStatistics->MarkingChanged();
    FFixes = std::make_unique<TFixCommands>(HexEditor1, FStatistics);
}

void TForm1::CreateMarkingCommands()
{
    const auto add = [this](const QKeySequence &keys, const char *name, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setObjectName(QLatin1String(name));
        // WindowShortcut lets F4 and Ctrl+U act whichever child of the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_U), "EncodingShortcut", [this] { ToggleEncoding(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), "ConvertShortcut", [this] { ShowConvertDialog(); });
    add(QKeySequence(Qt::Key_F4), "FixShortcut", [this] { FixAtCursor(); });
    add(QKeySequence(Qt::SHIFT | Qt::Key_F4), "FixAllShortcut", [this] { FixAllLikeCursor(); });
    connect(StatusLine1->EncodingButton(), &QToolButton::clicked, this, [this] { ToggleEncoding(); });

    // Without CustomContextMenu, customContextMenuRequested would never be emitted.
    HexEditor1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(HexEditor1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right click on a byte acts on that byte.
        const TGridCoord cell = HexEditor1->MouseCoord(pos.x(), pos.y());
        // Only a cell with both coordinates above 0 and an offset inside the data moves the
        // cursor. Anywhere else, the menu acts on the unit already at the cursor.
        if (cell.X > 0 && cell.Y > 0) {
            const int at = HexEditor1->GetPosAtCursor(cell.X, cell.Y);
            if (at >= 0 && at < HexEditor1->DataSize())
                HexEditor1->Seek(at, 0);
        }
        ShowFixMenu(HexEditor1->mapToGlobal(pos));
    });
    // ShowFixMenu reads the unit at the cursor, so the cursor must be moved to the row's first
    // offset before the menu opens.
    connect(InventoryPanel1, &TInventoryPanel::RowMenuRequested, this,
            [this](quint64 firstOffset, const QPoint &globalPos) {
                GoToMarkedByte(int(firstOffset));
                ShowFixMenu(globalPos);
            });
}

// Any encoding other than UTF-8 switches to UTF-8, and UTF-8 switches to Bytes. FEncodingDetected
// is cleared because the mode now comes from the user rather than from detection.
void TForm1::ToggleEncoding()
{
    TMarkingMode &mode = FStatistics->Marking();
    mode.SetEncoding(mode.Encoding() == TEncoding::Utf8 ? TEncoding::Bytes : TEncoding::Utf8);
    FEncodingDetected = false;
    FStatistics->MarkingChanged();
    InventoryPanel1->ClearSelection();
    // While the count for the new mode is not ready, a visible panel shows its progress instead of
    // the old rows.
    if (!FStatistics->InventoryReady() && !InventoryPanel1->isHidden())
        InventoryPanel1->ShowCounting(FStatistics->Counting().What, FStatistics->Counting().Percent);
    HexEditor1->Invalidate();
    UpdateStatusLine();
}

// The steps run in this order: the UTF-8 test, then a guess only for data that is not UTF-8, then
// the Auto choice. ApplyEditorConfig runs last, so an .editorconfig charset can override the Auto
// choice unless sorvane.ini gave an Encoding.
void TForm1::CheckEncodingHint()
{
    FLooksLikeUtf8 = LooksLikeUtf8(HexEditor1->DataSpans());
    // A sample of 64 KiB through ICU's detection, once per load.
    FEncodingGuess = FLooksLikeUtf8 ? TEncodingGuess{} : GuessEncoding(HexEditor1->DataSpans());
    // Bytes mode names bytes through the code page the hint names.
    FStatistics->Marking().SetDetectedEncoding(FEncodingGuess);
    // Encoding=Auto: each document in the mode it looks like.
    if (FMarkingSettings.Encoding == TEncoding::Auto) {
        TMarkingMode &mode = FStatistics->Marking();
        const TEncoding detected = FLooksLikeUtf8 ? TEncoding::Utf8 : TEncoding::Bytes;
        FEncodingDetected = true;
        if (mode.Encoding() != detected) {
            mode.SetEncoding(detected);
            FStatistics->MarkingChanged();
            InventoryPanel1->ClearSelection();
            HexEditor1->Invalidate();
        }
    }
    ApplyEditorConfig();
}

// Each call rebuilds the rules from sorvane.ini's settings plus this file's .editorconfig. Rules
// from a previous document therefore do not carry over.
void TForm1::ApplyEditorConfig()
{
    // An untitled document has no file and no folder to look in.
    const QFileInfo file(HexEditor1->FileName());
    TEditorConfigRules found;
    if (file.isFile())
        found = LookUpEditorConfig(QFile::encodeName(file.absoluteFilePath()).toStdString());
    // Without an .editorconfig now or for the document before, the rules
    // stay as they are, with what the user allowed for the session.
    if (!found.Any && found.Error.empty() && FEditorConfigNote.empty())
        return;
    // A document of another file starts again from sorvane.ini's rules.
    TByteSet bytes = MarkedBytes ? MarkedBytes->Values() : TByteSet();
    TMarkClasses classes = FMarkingSettings.Mark;
    std::vector<char32_t> allow = FMarkingSettings.Allow;
    std::vector<std::string> notes;
    TMarkingMode &mode = FStatistics->Marking();
    // A charset applies only when sorvane.ini names no Encoding. It clears FEncodingDetected, as
    // ToggleEncoding does.
    if (found.Encoding && !FMarkingSettings.EncodingGiven) {
        notes.push_back(*found.Encoding == TEncoding::Utf8 ? "charset utf-8" : "charset latin1");
        FEncodingDetected = false;
        mode.SetEncoding(*found.Encoding);
    }
    // Allowing TAB takes '\t' out of the set of marked bytes.
    if (found.AllowTab) {
        notes.push_back("TAB allowed");
        bytes.Remove('\t');
    }
    // Characters already allowed by sorvane.ini are not added twice. The count in the note is that
    // of the .editorconfig list as given.
    for (const char32_t c : found.Allow)
        if (std::find(allow.begin(), allow.end(), c) == allow.end())
            allow.push_back(c);
    if (!found.Allow.empty())
        notes.push_back(std::to_string(found.Allow.size()) + " character(s) allowed");
    if (found.Mark && !FMarkingSettings.MarkGiven) {
        classes = *found.Mark;
        notes.push_back("marks " + MarkClassList(classes));
    }
    // The notes are joined with ", ", for example "charset utf-8, TAB allowed, 2 character(s)
    // allowed".
    FEditorConfigNote.clear();
    for (const std::string &note : notes)
        FEditorConfigNote += (FEditorConfigNote.empty() ? "" : ", ") + note;
    // An error is shown on the status line, but any rules found are still applied below.
    if (!found.Error.empty())
        StatusLine1->ShowMessage(QString::fromStdString(found.Error));
    mode.SetUtf8Options(classes, allow);
    FStatistics->SetMarkedSet(bytes);
    InventoryPanel1->ClearSelection();
    HexEditor1->Invalidate();
}

// A known guess always wins. Otherwise the UTF-8 hint appears only in Bytes mode for data that
// looks like UTF-8. In every other case the hint is empty.
std::string TForm1::EncodingHint() const
{
    if (FEncodingGuess.Known())
        return (FEncodingGuess.Sure() ? "Looks like " : "Might be ") + DisplayEncodingName(FEncodingGuess.Name)
               + " (confidence " + std::to_string(FEncodingGuess.Confidence) + "%): Convert to UTF-8\u2026 (Ctrl+Shift+U)";
    if (!FLooksLikeUtf8 || FStatistics->Marking().Encoding() != TEncoding::Bytes)
        return {};
    return "Looks like UTF-8: set Encoding=UTF-8 in sorvane.ini, or press Ctrl+U";
}

void TForm1::ShowConvertDialog()
{
    // The dialog starts from the guessed encoding name.
    TConvertDialog dialog(this, HexEditor1->DataSpans(), FEncodingGuess.Name);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const TConvertedText converted = ConvertText(HexEditor1->DataSpans(), dialog.Encoding(), dialog.Mark());
        QApplication::restoreOverrideCursor();
        // The wait cursor is restored before the result is shown. The catch restores it too, so a
        // failure in ConvertText does not leave the wait cursor showing.
        ShowCommandResult(ConvertDocument(converted));
    } catch (...) {
        QApplication::restoreOverrideCursor();
        HandleException();
    }
}

// The window switches to UTF-8 only when every character was mapped and the view is not read-only.
// Otherwise only the result text comes back.
QString TForm1::ConvertDocument(const TConvertedText &conversion)
{
    const QString result = FFixes->ConvertToUtf8(conversion);
    if (conversion.Unmapped > 0 || HexEditor1->ReadOnlyView())
        return result;
    // What was converted is UTF-8 now: it is marked as such, and the hint
    // about its old encoding goes.
    FEncodingGuess = {};
    FStatistics->Marking().SetDetectedEncoding(FEncodingGuess);
    FLooksLikeUtf8 = true;
    TMarkingMode &mode = FStatistics->Marking();
    if (mode.Encoding() != TEncoding::Utf8) {
        mode.SetEncoding(TEncoding::Utf8);
        FStatistics->MarkingChanged();
        InventoryPanel1->ClearSelection();
        HexEditor1->Invalidate();
    }
    UpdateStatusLine();
    return result;
}

// ---- fixes ----------------------------------------------------------------------------------

void TForm1::ShowCommandResult(const QString &text)
{
    // The status line is refreshed before FMessagePos moves, and the message is shown after that.
    // UpdateStatusLine clears any message once the cursor is no longer at FMessagePos, so a new
    // message stays until the cursor moves.
    UpdateStatusLine();
    FMessagePos = HexEditor1->GetCursorPos();
    StatusLine1->ShowMessage(text);
}

void TForm1::FixAtCursor()
{
    ShowCommandResult(FFixes->Fix());
}

void TForm1::FixAllLikeCursor()
{
    ShowCommandResult(FFixes->FixAll());
}

void TForm1::RemoveAtCursor()
{
    ShowCommandResult(FFixes->Remove());
}

void TForm1::AllowAtCursor()
{
    ShowCommandResult(FFixes->AllowValue());
}

void TForm1::AlwaysAllowAtCursor()
{
    // Always allow writes to the config file, so a write failure is handed to HandleException.
    try {
        ShowCommandResult(FFixes->AlwaysAllow(FConfigFile));
    } catch (...) {
        HandleException();
    }
}

void TForm1::ShowFixMenu(const QPoint &globalPos)
{
    // The menu is built for the unit at the cursor, so callers move the cursor first.
    const TMarkUnit unit = FFixes->UnitAtCursor();
    const TMarkingMode &mode = FStatistics->Marking();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("FixMenu"));
    const auto add = [&](const QString &text, const QKeySequence &keys, bool enabled, void (TForm1::*command)()) {
        QAction *action = menu.addAction(text, this, command);
        action->setShortcut(keys);
        action->setEnabled(enabled);
    };
    // Fix needs a marked unit that has a substitution. Allow needs a marked unit that CanAllow
    // accepts.
    const bool canFix = unit.Marked && mode.Substitution(unit.Value);
    const bool canAllow = unit.Marked && TMarkingMode::CanAllow(unit.Value);
    add(QStringLiteral("Fix"), QKeySequence(Qt::Key_F4), canFix, &TForm1::FixAtCursor);
    add(QStringLiteral("Fix all like this"), QKeySequence(Qt::SHIFT | Qt::Key_F4), canFix, &TForm1::FixAllLikeCursor);
    add(QStringLiteral("Remove character"), {}, unit.Length > 0, &TForm1::RemoveAtCursor);
    menu.addSeparator();
    add(QStringLiteral("Allow this value"), {}, canAllow, &TForm1::AllowAtCursor);
    // A raw byte value is never saved to sorvane.ini; only characters can be always allowed.
    add(QStringLiteral("Always allow"), {}, canAllow && !unit.Value.IsByte, &TForm1::AlwaysAllowAtCursor);
    // exec blocks until the menu closes. Each action calls the same member function as its key.
    menu.exec(globalPos);
}

void TForm1::ReportSaved(std::uint64_t links)
{
    const TMarkingMode &mode = FStatistics->Marking();
    // Until the counts are ready, the report gives no number. The plural follows the total: 1
    // marked unit has no "s".
    QString report = FStatistics->CountsReady()
                         ? QStringLiteral("Saved; the file still holds %1 marked %2%3")
                               .arg(mode.Total())
                               .arg(QLatin1String(mode.UnitNoun()))
                               .arg(mode.Total() == 1 ? QString() : QStringLiteral("s"))
                         : QStringLiteral("Saved; its marked %1s are still being counted")
                               .arg(QLatin1String(mode.UnitNoun()));
    // The save wrote a new file in the old one's place.
    if (links > 1)
        report += QStringLiteral("; its other %1 hard link%2 keep%3 the old contents")
                      .arg(links - 1)
                      .arg(links == 2 ? QString() : QStringLiteral("s"))
                      .arg(links == 2 ? QStringLiteral("s") : QString());
    ShowCommandResult(report);
}

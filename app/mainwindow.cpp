#include "mainwindow.h"

#include "application.h"
#include "byteclassscan.h"
#include "charfieldpainter.h"
#include "configuration.h"
#include "dialogs.h"
#include "documentstatistics.h"
#include "fileidentity.h"
#include "fixcommands.h"
#include "hexcolors.h"
#include "hexeditor.h"
#include "palettecontrast.h"
#include "progressdialog.h"
#include "range.h"
#include "sysutils.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

TForm1 *Form1 = nullptr;
std::unique_ptr<TRange> MarkedBytes;

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    ApplyStoredLayout();
    AddStatusAndInventory();
    CreateShortcuts();
    FitWidthToRow();
    setWindowIcon(QIcon(QStringLiteral(":/sorvane/sorvane.png")));
    try {
        FormCreate(this);
    } catch (...) {
        HandleException();
    }
    ConnectStatistics();
    ApplyMarkingSettings();
    CreateMarkingCommands();
    CreateFindBar();
    CreateFileWatcher();
    CreateMenuBar();
    FitToScreen();
    FStoredColors = std::make_unique<THexColors>();
    FStoredColors->Assign(HexEditor1->Colors());
    FollowPalette(*HexEditor1->Colors(), *FStoredColors, QApplication::palette());
    setAcceptDrops(true);
    FollowDocumentInTitle();
    HexEditor1->OnFileTrouble = [this](const QString &message) { ReportFileTrouble(message); };
}

bool TForm1::event(QEvent *e)
{
    if (e->type() == QEvent::ApplicationPaletteChange && FStoredColors)
        FollowPalette(*HexEditor1->Colors(), *FStoredColors, QApplication::palette());
    // The menu bar knows its height once it is shown: it goes on top of the
    // stored client area, which keeps its size, as far as the screen allows.
    if (e->type() == QEvent::Show && !FMenuBarPlaced) {
        FMenuBarPlaced = true;
        if (QWidget *bar = layout()->menuBar())
            resize(width(), height() + bar->sizeHint().height());
        FitToScreen();
    }
    return RunHandler([&] { return QWidget::event(e); });
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
    // The children are destroyed after this part of the window: what they
    // signal on the way (the dock hides, so its action unchecks) must not
    // reach this window's members any more.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

namespace {

QPushButton *CreateButton(QWidget *panel, const char *name, const QString &caption, QRect geometry)
{
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QFont LayoutFont(const char *family, int pixelHeight)
{
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace

void TForm1::ApplyStoredLayout()
{
    // Form1
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Sorvane"));
    move(195, 103);
    resize(688, 453); // client area
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    setPalette(palette);
    setFont(LayoutFont("MS Sans Serif", 11));
    auto *align = new QVBoxLayout(this);
    align->setContentsMargins(0, 0, 0, 0);
    align->setSpacing(0);

    // Panel1: Align alTop, 28 high
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(28);
    align->addWidget(Panel1);

    //                              Name       Caption     Left Top Width Height
    Button1 = CreateButton(Panel1, "Button1", "Open...", {0, 2, 75, 25});
    Button2 = CreateButton(Panel1, "Button2", "Prev", {113, 2, 75, 25});
    Button3 = CreateButton(Panel1, "Button3", "Next", {200, 1, 75, 25});
    Button4 = CreateButton(Panel1, "Button4", "Save as", {312, 2, 75, 25});
    // Each click runs at our boundary with Qt: a failure is shown, not thrown.
    connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunHandler([this] { Button2Click(Button2); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { RunHandler([this] { Button3Click(Button3); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { RunHandler([this] { Button4Click(Button4); }); });

    // OpenDialog1: filter "All files", the file must exist
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    // HexEditor1: Align alClient
    HexEditor1 = new THexEditor(this);
    HexEditor1->setObjectName(QStringLiteral("HexEditor1"));
    align->addWidget(HexEditor1, 1);
    HexEditor1->BeginLoading();
    HexEditor1->SetCursorShape(Qt::IBeamCursor);
    HexEditor1->setFont(LayoutFont("Courier New", 15));
    HexEditor1->SetFontColor(clWindowText);
    HexEditor1->SetBytesPerRow(16);
    HexEditor1->SetBytesPerColumn(1);
    HexEditor1->SetTranslation(tkAsIs);
    HexEditor1->SetFocusFrame(true);
    HexEditor1->SetDrawGridLines(false);
    HexEditor1->SetShowRuler(true);
    HexEditor1->OnDrawCell = std::bind_front(&TForm1::ODMarkByte, this);
    HexEditor1->SetOffsetFormat(QStringLiteral("-!10:0x|"));
    THexColors *colors = HexEditor1->Colors();
    colors->SetBackground(clWindow);
    colors->SetChangedBackground(11075583);
    colors->SetChangedText(clMaroon);
    colors->SetCursorFrame(clNavy);
    colors->SetOffset(clBlack);
    colors->SetOddColumn(clTeal);
    colors->SetEvenColumn(clMaroon);
    colors->SetCurrentOffsetBackground(clBtnShadow);
    colors->SetOffsetBackground(clBtnFace);
    colors->SetCurrentOffset(clBtnHighlight);
    colors->SetGrid(clBtnFace);
    colors->SetNonFocusCursorFrame(clAqua);
    colors->SetActiveFieldBackground(clWindow);

    // SaveDialog1: asks before replacing a file
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));

    // Tab order: the buttons inside Panel1, then HexEditor1.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Button4);
    setTabOrder(Button4, HexEditor1);

    // Stored settings applied: the control starts its "Untitled" document.
    HexEditor1->Loaded();
}

void TForm1::FormCreate(QObject *)
{
    Assert(HexEditor1 != nullptr);
    HexEditor1->OnDrawCell = std::bind_front(&TForm1::ODMarkByte, this);
    HexEditor1->Colors()->SetEvenColumn(HexEditor1->Colors()->OddColumn());
    MarkedBytes = std::make_unique<TRange>();
    MarkedBytes->Clear();
    LoadMarkedBytes(*MarkedBytes, ConfigPlaces());
    ReadMarkingSettings(LocateConfigFile(ConfigPlaces()));
}

void TForm1::ODMarkByte(QObject *, TCanvas *ACanvas, int ACol, int ARow, QString &AWideText, TRect ARect,
                        bool &ADefaultDraw)
{
    // The marking mode knows what is marked; it exists once the window is
    // built, before anything is painted.
    if (FStatistics)
        PaintMarkedCell(*HexEditor1, FStatistics->Marking(), ACanvas, ACol, ARow, AWideText, ARect, ADefaultDraw);
}

void TForm1::Button1Click(QObject *)
{
    if (OpenDialog1->Execute())
        OpenDocument(OpenDialog1->FileName());
}

void TForm1::Button4Click(QObject *)
{
    SaveDocumentAs();
}

bool TForm1::SaveDocumentAs()
{
    // The dialog proposes this document's own name and folder; an Untitled
    // document gets no name, never one left from another document.
    SaveDialog1->SetFileName(HexEditor1->FileName() == QLatin1String("Untitled") ? QString()
                                                                                 : HexEditor1->FileName());
    return SaveDialog1->Execute() && SaveDocumentTo(SaveDialog1->FileName());
}

bool TForm1::SaveDocumentTo(const QString &fileName)
{
    if (fileName == HexEditor1->FileName() && HexEditor1->FileChangedOnDisk()
        && !AskToConfirm(QStringLiteral("\"%1\" was changed by another program since it was opened here. Save "
                                        "over it anyway? Its new contents would be lost.")
                             .arg(fileName),
                         QStringLiteral("Save anyway")))
        return false;
    const std::uint64_t links = TFileIdentity::OfPath(NativeFileName(fileName)).Links;
    {
        const TProgressDialog progress(*HexEditor1);
        HexEditor1->SaveToFile(fileName, true);
    }
    UpdateTitle();
    WatchDocumentFile();
    ReportSaved(links);
    return true;
}

void TForm1::ReportFileTrouble(const QString &message)
{
    UpdateTitle();
    // Told once the control's work in progress is over, not inside it.
    QMetaObject::invokeMethod(this, [message] { ShowMessage(message); }, Qt::QueuedConnection);
}

bool TForm1::ConfirmReplaceDocument()
{
    if (!HexEditor1->Modified())
        return true;
    switch (AskSaveChanges(QStringLiteral("Save changes to \"%1\"?").arg(DocumentName()))) {
    case scSave:
        try {
            return SaveDocument();
        } catch (...) {
            HandleException(); // shown; nothing is closed or replaced
            return false;
        }
    case scDiscard:
        return true;
    default:
        return false;
    }
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (ConfirmReplaceDocument())
        event->accept();
    else
        event->ignore();
}

QString TForm1::DocumentName() const
{
    return QFileInfo(HexEditor1->FileName()).fileName();
}

void TForm1::UpdateTitle()
{
    const bool modified = HexEditor1->Modified();
    if (!modified && HexEditor1->FileName() == QLatin1String("Untitled")) {
        setWindowTitle(QStringLiteral("Sorvane"));
        return;
    }
    setWindowTitle((modified ? QStringLiteral("*") : QString()) + DocumentName() + QStringLiteral(" — Sorvane"));
}

void TForm1::FollowDocumentInTitle()
{
    // Every change of the document (edits, undo, loads) ends with OnChange;
    // a handler already there keeps running first.
    HexEditor1->OnChange = [this, previous = HexEditor1->OnChange](QObject *sender) {
        if (previous)
            previous(sender);
        UpdateTitle();
    };
    UpdateTitle();
}

void TForm1::Button2Click(QObject *)
{
    StepToMarkedByte(false);
}

void TForm1::Button3Click(QObject *)
{
    StepToMarkedByte(true);
}

void TForm1::GoToMarkedByte(int pos)
{
    HexEditor1->Seek(pos, 0);
    HexEditor1->setFocus();
}

// The main window's menu bar: every command, with its key and a mnemonic,
// so that each can be found and reached from the keyboard. The keys
// themselves belong to the window's shortcuts and to the control; a menu
// item shows the key of the shortcut it stands for.
#include "mainwindow.h"

#include "application.h"
#include "findbar.h"
#include "hexeditor.h"
#include "inventorypanel.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The key a window shortcut has, as menus show it.
QString ShortcutText(const QWidget *window, const char *shortcutName)
{
    // The shortcut is found by the object name its creator set. If there is none, the text is
    // empty and the item shows its caption alone.
    const auto *shortcut = window->findChild<QShortcut *>(QLatin1String(shortcutName));
    return shortcut ? shortcut->key().toString(QKeySequence::NativeText) : QString();
}

} // namespace

// This must run after the window's shortcuts, InventoryPanel1 and FDataArea exist. Before that,
// keys come out empty and the View menu's connections have nothing to attach to.
void TForm1::CreateMenuBar()
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MenuBar1"));
    // As the layout's menu bar, it sits above every other widget of the window.
    layout()->setMenuBar(bar);


    // A command runs at our boundary with Qt, as a button's click does.
    const auto item = [this](QMenu *menu, const QString &caption, const QString &keys, auto command) {
        // The key is only text after a tab, which Qt shows at the item's right edge. The action
        // has no shortcut of its own, so pressing the key reaches the window's QShortcut or the
        // control rather than the action.
        QAction *action = menu->addAction(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
        // The command is captured by value, so each action keeps its own copy of its lambda.
        connect(action, &QAction::triggered, this, [command] { RunHandler(command); });
        return action;
    };
    const auto key = [this](const char *shortcutName) { return ShortcutText(this, shortcutName); };
    // For standard keys, the platform's own binding is shown, as native text.
    const auto keys = [](QKeySequence::StandardKey standard) {
        return QKeySequence(standard).toString(QKeySequence::NativeText);
    };

    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    item(file, QStringLiteral("&Open..."), key("OpenShortcut"), [this] { Button1Click(Button1); });
    item(file, QStringLiteral("&Save"), key("SaveShortcut"), [this] { SaveDocument(); });
    item(file, QStringLiteral("Save &as..."), key("SaveAsShortcut"), [this] { Button4Click(Button4); });
    file->addSeparator();
    item(file, QStringLiteral("&Close window"), {}, [this] { close(); });
    // Close window closes this window only; Quit closes every window.
    item(file, QStringLiteral("&Quit"), {}, [] { QApplication::closeAllWindows(); });

    // The control's own keys: it takes them while it has the focus.
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    item(edit, QStringLiteral("&Undo"), keys(QKeySequence::Undo), [this] { HexEditor1->Undo(); });
    item(edit, QStringLiteral("&Redo"), QStringLiteral("Ctrl+Y"), [this] { HexEditor1->Redo(); });
    edit->addSeparator();
    item(edit, QStringLiteral("Cu&t"), keys(QKeySequence::Cut), [this] { HexEditor1->CutToClipboard(); });
    item(edit, QStringLiteral("&Copy"), keys(QKeySequence::Copy), [this] { HexEditor1->CopyToClipboard(); });
    item(edit, QStringLiteral("&Paste"), keys(QKeySequence::Paste), [this] { HexEditor1->PasteFromClipboard(); });
    edit->addSeparator();
    item(edit, QStringLiteral("&Find..."), key("FindShortcut"), [this] { FindBar1->Open(); });
    edit->addSeparator();
    item(edit, QStringLiteral("&Insert or overwrite"), QStringLiteral("Ins"),
         [this] { HexEditor1->SetInsertMode(!HexEditor1->InsertMode()); });

    QMenu *go = bar->addMenu(QStringLiteral("&Go"));
    // These go through StepWithWrap, as the keys do, so the second step at the last finding goes
    // round.
    item(go, QStringLiteral("&Next marked"), key("NextShortcut"), [this] { StepWithWrap(true); });
    item(go, QStringLiteral("&Previous marked"), key("PrevShortcut"), [this] { StepWithWrap(false); });
    item(go, QStringLiteral("&Go to offset or line..."), key("GotoShortcut"), [this] { ShowGotoDialog(); });

    QMenu *fix = bar->addMenu(QStringLiteral("F&ix"));
    item(fix, QStringLiteral("&Fix"), key("FixShortcut"), [this] { FixAtCursor(); });
    item(fix, QStringLiteral("Fix &all like this"), key("FixAllShortcut"), [this] { FixAllLikeCursor(); });
    item(fix, QStringLiteral("&Remove character"), {}, [this] { RemoveAtCursor(); });
    item(fix, QStringLiteral("&Convert to UTF-8..."), key("ConvertShortcut"), [this] { ShowConvertDialog(); });
    fix->addSeparator();
    item(fix, QStringLiteral("A&llow this value"), {}, [this] { AllowAtCursor(); });
    item(fix, QStringLiteral("Al&ways allow"), {}, [this] { AlwaysAllowAtCursor(); });

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    // The check mark follows the panel's own toggle action. F9, the status line's button and the
    // panel's close button therefore all keep it right, and ToggleInventory's change comes back
    // through the same signal.
    QAction *inventory = item(view, QStringLiteral("&Inventory"), key("InventoryShortcut"), [this] { ToggleInventory(); });
    inventory->setCheckable(true);
    connect(InventoryPanel1->toggleViewAction(), &QAction::toggled, inventory, &QAction::setChecked);
    // The item switches between the right and the bottom areas. Its check mark is then set from
    // dockLocationChanged, which also covers the panel being dragged to another area.
    QAction *under = item(view, QStringLiteral("Inventory &under the data"), {}, [this] {
        const bool under = FDataArea->dockWidgetArea(InventoryPanel1) == Qt::BottomDockWidgetArea;
        PlaceInventory(under ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea);
    });
    under->setCheckable(true);
    connect(InventoryPanel1, &QDockWidget::dockLocationChanged, under,
            [under](Qt::DockWidgetArea area) { under->setChecked(area == Qt::BottomDockWidgetArea); });
    item(view, QStringLiteral("Next &pane"), key("NextPaneShortcut"), [this] { CyclePanes(); });
    item(view, QStringLiteral("&Bytes or UTF-8 characters"), key("EncodingShortcut"), [this] { ToggleEncoding(); });

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    item(help, QStringLiteral("&About Sorvane"), {}, [this] {
        // SORVANE_VERSION must be defined as a macro when this file is built.
        QMessageBox::about(this, QStringLiteral("About Sorvane"),
                           QStringLiteral("Sorvane %1\nFinds and fixes the bytes that do not belong in a text file.")
                               .arg(QStringLiteral(SORVANE_VERSION)));
    });
}

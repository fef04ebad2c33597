/*
 * Shows one tree row per marked value with its name, count and first line:column, and keeps each
 * row's value key and first offset in item data so activation and the context menu can report
 * them. SetRows rebuilds the rows, keeping their order and the selection while the tree is in use.
 * ShowCounting greys the old rows while a count runs. Selection changes, activation and
 * right-clicks leave the panel as signals.
 */
#include "inventorypanel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_map>

namespace {

// colCountOf follows the last column, so it equals the number of columns.
enum TColumn { colByte, colCount, colFirst, colCountOf };
constexpr int kValueRole = Qt::UserRole;
constexpr int kOffsetRole = Qt::UserRole + 1;

QTreeWidgetItem *NewRow(const TInventoryLine &row)
{
    auto *item = new QTreeWidgetItem;
    item->setText(colByte, QString::fromStdString(row.Name));
    item->setToolTip(colByte, item->text(colByte));
    item->setText(colCount, QString::number(row.Count));
    item->setText(colFirst, QStringLiteral("%1:%2").arg(row.First.Line).arg(row.First.Column));
    item->setTextAlignment(colCount, Qt::AlignRight | Qt::AlignVCenter);
    // The key is stored as a 64-bit number so that TMarkValue::FromKey can rebuild the value from
    // a selected row.
    item->setData(colByte, kValueRole, quint64(row.Value.Key()));
    item->setData(colByte, kOffsetRole, quint64(row.FirstOffset));
    item->setToolTip(colFirst, QStringLiteral("First at offset %1").arg(row.FirstOffset));
    return item;
}

} // namespace

TInventoryPanel::TInventoryPanel(QWidget *parent) : QDockWidget(QStringLiteral("Inventory"), parent)
{
    setObjectName(QStringLiteral("InventoryPanel1"));
    // Docked only: beside or under the data, never a window of its own.
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    toggleViewAction()->setText(QStringLiteral("&Inventory"));
    auto *content = new QWidget(this);
    setWidget(content);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    FSummary = new QLabel(content);
    FSummary->setObjectName(QStringLiteral("InventorySummary"));
    layout->addWidget(FSummary);
    FTree = new QTreeWidget(content);
    FTree->setObjectName(QStringLiteral("InventoryTree"));
    FTree->setColumnCount(colCountOf);
    FTree->setHeaderLabels({QStringLiteral("Value"), QStringLiteral("Count"), QStringLiteral("First")});
    FTree->setRootIsDecorated(false);
    FTree->setUniformRowHeights(true);
    FTree->setAllColumnsShowFocus(true);
    FTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click chooses a row but leaves the keyboard where it was; F6 brings
    // the keyboard here.
    FTree->setFocusPolicy(Qt::NoFocus);
    FTree->setMinimumWidth(120);
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(colByte, QHeaderView::Stretch);
    FTree->header()->setSectionResizeMode(colCount, QHeaderView::ResizeToContents);
    FTree->header()->setSectionResizeMode(colFirst, QHeaderView::ResizeToContents);
    layout->addWidget(FTree, 1);
    connect(FTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // Activation reports the stored key and offset, not the row's position, so it stays right
        // after SetRows reorders the rows.
        emit RowActivated(item->data(colByte, kValueRole).toULongLong(), item->data(colByte, kOffsetRole).toULongLong());
    });
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A right-click on empty space does nothing; on a row it first makes that row current, so
        // the menu acts on the clicked row, and the position goes out in screen coordinates.
        if (QTreeWidgetItem *item = FTree->itemAt(pos)) {
            FTree->setCurrentItem(item);
            emit RowMenuRequested(item->data(colByte, kOffsetRole).toULongLong(),
                                  FTree->viewport()->mapToGlobal(pos));
        }
    });
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TInventoryPanel::SelectedValueChanged);
}

void TInventoryPanel::SetRows(const std::vector<TInventoryLine> &rows)
{
    const std::optional<TMarkValue> selected = SelectedValue();
    // Blocking the tree's signals keeps clear() and the re-selection below from emitting a
    // selection change that may end up the same.
    const QSignalBlocker blocker(FTree);
    // While the rows are in use (the keyboard or the mouse is on them, or a
    // value is being stepped through) they keep their order: the rows still
    // present are updated in place, new values come last.
    std::vector<TInventoryLine> ordered;
    if (FTree->hasFocus() || FTree->underMouse() || selected) {
        // Example: old order B, A and new rows A, B, C give B, A, C: each old row whose value is
        // still present is taken in the old order, then the unplaced rows follow in their given
        // order.
        std::unordered_map<quint64, std::size_t> byKey;
        for (std::size_t r = 0; r < rows.size(); ++r)
            byKey.emplace(rows[r].Value.Key(), r);
        std::vector<bool> placed(rows.size(), false);
        for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
            const auto found = byKey.find(FTree->topLevelItem(i)->data(colByte, kValueRole).toULongLong());
            if (found != byKey.end() && !placed[found->second]) {
                ordered.push_back(rows[found->second]);
                placed[found->second] = true;
            }
        }
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (!placed[r])
                ordered.push_back(rows[r]);
    } else {
        ordered = rows;
    }
    FTree->clear();
    QTreeWidgetItem *keep = nullptr;
    for (const TInventoryLine &row : ordered) {
        QTreeWidgetItem *item = NewRow(row);
        FTree->addTopLevelItem(item);
        // Comparing an empty optional with a value is false, so keep stays null when nothing was
        // selected.
        if (selected == row.Value)
            keep = item;
    }
    if (keep) {
        FTree->setCurrentItem(keep);
        keep->setSelected(true);
    }
    FSummary->setText(rows.empty() ? QStringLiteral("Nothing marked")
                                   : QStringLiteral("%1 marked values").arg(rows.size()));
    // A selected value missing from the new rows leaves nothing selected; the blocker silences
    // only the tree, so the panel's own signal still goes out.
    if (selected && !keep)
        emit SelectedValueChanged();
}

void TInventoryPanel::ShowCounting(const QString &what, std::optional<int> percent)
{
    // With a percentage the text reads e.g. "Counting… 40 %"; without one it is the text followed
    // by an ellipsis.
    FSummary->setText(percent ? QStringLiteral("%1\u2026 %2 %").arg(what).arg(*percent) : what + QStringLiteral("\u2026"));
    // The old rows stay but take the disabled text colour to show they are out of date; the next
    // SetRows builds new items in the normal colour.
    const QBrush outOfDate = palette().brush(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < FTree->topLevelItemCount(); ++i)
        for (int column = 0; column < colCountOf; ++column)
            FTree->topLevelItem(i)->setForeground(column, outOfDate);
}

QSize TInventoryPanel::sizeHint() const
{
    return {380, QDockWidget::sizeHint().height()};
}

std::optional<TMarkValue> TInventoryPanel::SelectedValue() const
{
    const QList<QTreeWidgetItem *> selected = FTree->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return TMarkValue::FromKey(selected.first()->data(colByte, kValueRole).toULongLong());
}

void TInventoryPanel::ClearSelection()
{
    FTree->clearSelection();
}

void TInventoryPanel::keyPressEvent(QKeyEvent *event)
{
    // Escape ends the step-through of one value.
    if (event->key() == Qt::Key_Escape && SelectedValue()) {
        ClearSelection();
        return;
    }
    QDockWidget::keyPressEvent(event);
}

void TInventoryPanel::hideEvent(QHideEvent *event)
{
    // A hidden selection would go on filtering F3 unseen; the window being
    // minimised leaves it.
    if (parentWidget() && !isVisibleTo(parentWidget()))
        ClearSelection();
    QDockWidget::hideEvent(event);
}

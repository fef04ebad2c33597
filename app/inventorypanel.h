// The inventory, a dock panel beside or under the control: one row per
// marked value present in the document, with its name, its count and the
// line:column of its first occurrence, the most frequent first. Activating
// a row asks to move to the first occurrence; while a row is selected, the
// main window's F3 and Shift+F3 step through that value only. The user may
// move it between the right and the bottom of the data and close it with
// its own button; toggleViewAction() follows whether it shows.
#pragma once

#include "documentstatistics.h"

#include <QDockWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;


class TInventoryPanel : public QDockWidget {
    Q_OBJECT

public:
    explicit TInventoryPanel(QWidget *parent = nullptr);

    // Shows the rows in the order given (the most frequent first); the
    // selected value stays selected when it is still present.
    void SetRows(const std::vector<TInventoryLine> &rows);
    // Says that the rows are being counted (large documents), and how far
    // the counting is when known; the rows shown until then are greyed as
    // out of date.
    void ShowCounting(const QString &what = QStringLiteral("Counting"), std::optional<int> percent = {});
    // The value of the selected row, if a row is selected.
    std::optional<TMarkValue> SelectedValue() const;
    void ClearSelection();
    QTreeWidget *Tree() const { return FTree; }
    // Room for the three columns; the data gives way to it as far as it can.
    QSize sizeHint() const override;

signals:
    // A row was activated (Enter, double click): go to the first occurrence.
    void RowActivated(quint64 valueKey, quint64 firstOffset);
    // A row's context menu was asked for: the fixes, at its first occurrence.
    void RowMenuRequested(quint64 firstOffset, const QPoint &globalPos);
    // The selection changed: a value to step through, or none.
    void SelectedValueChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTreeWidget *FTree = nullptr;
    QLabel *FSummary = nullptr;
};

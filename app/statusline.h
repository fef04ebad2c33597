// The status bar under the control: where the cursor is (offset, line and
// column), the byte under it, "Marked k of n", the document's line endings,
// insert or overwrite mode and whether the document is modified, and a
// button that shows or hides the inventory panel. A short message (such as
// "No marked byte after the cursor") takes the place of the byte's field
// until it is cleared.
#pragma once

#include "elidedlabel.h"

#include <QStatusBar>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QToolButton;

// What the status line shows; the main window fills it from the control and
// the document's statistics.
struct TStatusFacts {
    std::uint64_t Offset = 0;
    std::uint64_t Line = 1, Column = 1;
    std::optional<std::uint8_t> Byte;      // none behind the last byte
    std::string ByteName;                  // the byte's description
    std::uint64_t MarkedIndex = 0;         // 1-based; 0: not on a marked byte
    std::uint64_t MarkedTotal = 0;
    std::uint64_t Lf = 0, CrLf = 0, Cr = 0; // line ends of the document
    bool InsertMode = false;
    bool Modified = false;
    bool Utf8 = false;                     // the marking mode
    bool EncodingDetected = false;         // chosen by Encoding=Auto
    // What the file's .editorconfig set ("charset utf-8, TAB allowed");
    // empty when it set nothing.
    std::string EditorConfig;
    std::string EncodingHint;              // e.g. that the file looks like UTF-8
    // While the lines and marked units of a large document are counted:
    // how far, in percent. Line, column, the marked figures and the line
    // ends are then pending, not shown.
    std::optional<int> CountingPercent;
};

class TStatusLine : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusLine(QWidget *parent = nullptr);

    void Show(const TStatusFacts &facts);
    // The value F3 steps through alone (the inventory's selected row);
    // empty when F3 finds every marked unit.
    void ShowFilter(const QString &valueName);
    QString FilterText() const { return FFilter->FullText(); }
    void ShowMessage(const QString &text);
    void ClearMessage();
    // The message shown; empty when there is none.
    QString Message() const;
    // The button that shows or hides the inventory panel (checkable).
    QToolButton *InventoryButton() const { return FInventoryButton; }
    // The marking mode, "Bytes" or "UTF-8"; a click switches it (Ctrl+U).
    QToolButton *EncodingButton() const { return FEncodingButton; }
    QString EncodingHintText() const;

    // The texts of the fields, as the status line shows them.
    QString PositionText() const;
    QString ByteText() const;
    QString MarkedText() const;
    QString LineEndText() const;
    QString ModeText() const;
    QString ModifiedText() const;

    // The field texts for the facts (one place for each wording).
    static QString PositionText(const TStatusFacts &facts);
    static QString MarkedText(const TStatusFacts &facts);
    static QString LineEndText(const TStatusFacts &facts);

    // The fields that gave way to the others (see Relayout), as the status
    // line's tooltip lists them; empty when every field shows.
    QString HiddenFieldsText() const { return toolTip(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    template <class TLabel = QLabel>
    TLabel *AddField(const QString &name, int stretch = 0);
    // Fits the fields to the width without cutting a figure: the figures
    // keep their whole width; when they do not fit, the hint goes first,
    // then the byte's name shortens with "…", then the fields of
    // GiveWayOrder move to the tooltip, and last the message shortens.
    void Relayout();
    // The fields that move to the tooltip when the width is short, the
    // least important first.
    std::array<QWidget *, 6> GiveWayOrder() const;

    QLabel *FPosition = nullptr;
    TElidedLabel *FByte = nullptr;
    TElidedLabel *FMessage = nullptr;
    TElidedLabel *FFilter = nullptr;
    QLabel *FMarked = nullptr;
    QLabel *FLineEnds = nullptr;
    QLabel *FMode = nullptr;
    QLabel *FModified = nullptr;
    QToolButton *FInventoryButton = nullptr;
    QToolButton *FEncodingButton = nullptr;
    QLabel *FEncodingHint = nullptr;
};

// The status bar under the control: where the cursor is (offset, line and
// column), the byte under it, "Marked k of n", the document's line endings,
// insert or overwrite mode and whether the document is modified, and a
// button that shows or hides the inventory panel. A short message (such as
// "No marked byte after the cursor") takes the place of the byte's field
// until it is cleared.
#pragma once

#include <QStatusBar>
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
    std::string EncodingHint;              // e.g. that the file looks like UTF-8
};

class TStatusLine : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusLine(QWidget *parent = nullptr);

    void Show(const TStatusFacts &facts);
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

private:
    QLabel *AddField(const QString &name, int stretch = 0);

    QLabel *FPosition = nullptr;
    QLabel *FByte = nullptr;
    QLabel *FMessage = nullptr;
    QLabel *FMarked = nullptr;
    QLabel *FLineEnds = nullptr;
    QLabel *FMode = nullptr;
    QLabel *FModified = nullptr;
    QToolButton *FInventoryButton = nullptr;
    QToolButton *FEncodingButton = nullptr;
    QLabel *FEncodingHint = nullptr;
};

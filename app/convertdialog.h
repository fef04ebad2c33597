// "Convert to UTF-8": the source encoding (the one the document looks like
// first), a preview of what the conversion changes, before anything
// changes, and whether to add a byte-order mark (or, when the result would
// begin with one, to remove it). OK hands the chosen conversion back.
//
// The dialog shows at once: the preview is worked out a slice at a time
// while its events go on, over the whole document, and Convert waits for
// it, since a byte the encoding does not map anywhere refuses the
// conversion. The dialog is modal, so the document stays as it is.
#pragma once

#include "conversionpreview.h"
#include "documentspans.h"
#include "utf8conversion.h"

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;
class QTreeWidget;
class QDialogButtonBox;

class TConvertDialog : public QDialog {
    Q_OBJECT

public:
    // guessed: the encoding the document looks like; empty when unknown.
    TConvertDialog(QWidget *parent, const TDocumentSpans &spans, const std::string &guessed);

    // The conversion chosen: the encoding (ICU's name) and what becomes of
    // the byte-order mark.
    std::string Encoding() const;
    TByteOrderMark Mark() const;

    // The encodings offered, in the order shown after the guessed one.
    static const std::vector<std::string> &Encodings();

    // The bytes of the document one step of the preview looks at: a few
    // milliseconds' work, so that the dialog answers while it counts.
    static constexpr std::size_t kSliceBytes = std::size_t(4) << 20;

    // Whether the preview of the encoding shown is complete.
    bool PreviewDone() const { return FPreviewer && FPreviewer->Done(); }

private:
    // Starts the preview of the encoding chosen.
    void StartPreview();
    // Works out the next slice; shows the changes once done.
    void PreviewSlice();
    void ShowChanges();

    TDocumentSpans FSpans;
    QComboBox *FEncoding = nullptr;
    QTreeWidget *FChanges = nullptr;
    QLabel *FSummary = nullptr;
    QCheckBox *FMark = nullptr;
    QDialogButtonBox *FButtons = nullptr;
    QTimer *FSlices = nullptr;
    std::unique_ptr<TConversionPreviewer> FPreviewer;
    bool FMarkAtStart = false; // the result begins with a byte-order mark
};

// "Convert to UTF-8": the source encoding (the one the document looks like
// first), a preview of what the conversion changes, before anything
// changes, and whether to add a byte-order mark (or, when the result would
// begin with one, to remove it). OK hands the chosen conversion back.
#pragma once

#include "conversionpreview.h"
#include "documentspans.h"
#include "utf8conversion.h"

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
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

private:
    void ShowPreview();

    TDocumentSpans FSpans;
    QComboBox *FEncoding = nullptr;
    QTreeWidget *FChanges = nullptr;
    QLabel *FSummary = nullptr;
    QCheckBox *FMark = nullptr;
    QDialogButtonBox *FButtons = nullptr;
    std::optional<TConversionPreview> FConversion;
};

// "Convert to UTF-8": the source encoding (the one the document looks like
// first), and a preview of what the conversion changes, before anything
// changes. OK hands the chosen conversion back.
#pragma once

#include "conversionpreview.h"
#include "documentspans.h"

#include <QDialog>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QTreeWidget;
class QDialogButtonBox;

class TConvertDialog : public QDialog {
    Q_OBJECT

public:
    // guessed: the encoding the document looks like; empty when unknown.
    TConvertDialog(QWidget *parent, const TDocumentSpans &spans, const std::string &guessed);

    // The conversion shown when OK was pressed.
    const std::optional<TConversionPreview> &Conversion() const { return FConversion; }

    // The encodings offered, in the order shown after the guessed one.
    static const std::vector<std::string> &Encodings();

private:
    void ShowPreview();

    TDocumentSpans FSpans;
    QComboBox *FEncoding = nullptr;
    QTreeWidget *FChanges = nullptr;
    QLabel *FSummary = nullptr;
    QDialogButtonBox *FButtons = nullptr;
    std::optional<TConversionPreview> FConversion;
};

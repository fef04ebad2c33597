/*
 * Implements the Convert to UTF-8 dialog. Choosing an encoding in the combo box builds a new
 * TConversionPreviewer, which a zero-interval timer advances one kSliceBytes step per timeout.
 * When the preview is done, ShowChanges fills the table and the summary and enables the box's
 * first button only if every byte sequence maps. The caller reads the choice through Encoding,
 * which gives the item's data rather than its shown text, and through Mark, which depends on
 * FMarkAtStart, worked out for the same encoding.
 */
#include "convertdialog.h"

#include "charnames.h"
#include "encodingguess.h"
#include "utf8sequence.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The rows shown at most: the distinct changes of a single-byte encoding
// are at most 256; those of others can be many.
constexpr std::size_t kRowsShown = 500;

// Writes each byte as two upper-case hex digits, separated by spaces: 0xC3 0xA9 becomes "C3 A9".
QString HexOf(const std::string &bytes)
{
    QStringList pairs;
    for (const char c : bytes)
        pairs << QStringLiteral("%1").arg(std::uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char(' '));
}

// An empty string means the encoding maps the bytes to nothing. Otherwise the result is the
// character itself, its code point padded to at least four hex digits, and its name; 0xE9, for
// example, shows as U+00E9.
QString CharacterText(const std::string &utf8)
{
    if (utf8.empty())
        return QStringLiteral("(not mapped)");
    const TUtf8Sequence sequence =
        DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(utf8.data()), utf8.size());
    const QString code = QString::number(uint(sequence.CodePoint), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("%1  U+%2 %3")
        .arg(QString::fromStdString(utf8), code, QString::fromStdString(CodePointName(sequence.CodePoint)));
}

// "12:5 (0x1F3)": line:column, and the offset in the document when known.
QString PlaceText(const TLineColumn &place, const std::optional<std::uint64_t> &offset)
{
    const QString lineColumn = QStringLiteral("%1:%2").arg(place.Line).arg(place.Column);
    if (!offset)
        return lineColumn;
    // The offset is shown in upper-case hex, after the line:column.
    return lineColumn + QStringLiteral(" (0x%1)").arg(QString::number(*offset, 16).toUpper());
}

} // namespace

const std::vector<std::string> &TConvertDialog::Encodings()
{
    // Built once on first use; this order is the order of the combo items after any guessed
    // encoding.
    static const std::vector<std::string> encodings = {
        "windows-1252", "ISO-8859-1", "ISO-8859-15", "windows-1250", "ISO-8859-2", "windows-1251", "KOI8-R",
        "windows-1253", "windows-1254", "windows-1257", "macintosh", "IBM437", "UTF-16LE", "UTF-16BE",
        "Shift_JIS", "GB18030", "EUC-KR", "Big5"};
    return encodings;
}

TConvertDialog::TConvertDialog(QWidget *parent, const TDocumentSpans &spans, const std::string &guessed)
    : QDialog(parent), FSpans(spans)
{
    setWindowTitle(QStringLiteral("Convert to UTF-8"));
    FEncoding = new QComboBox(this);
    FEncoding->setObjectName(QStringLiteral("EncodingCombo"));
    // The guessed encoding goes first, marked as detected, and the loop below skips it so that it
    // is not listed twice. Each item's data holds the name that Encoding() returns.
    if (!guessed.empty())
        FEncoding->addItem(QString::fromStdString(DisplayEncodingName(guessed)) + QStringLiteral(" (detected)"),
                           QString::fromStdString(guessed));
    for (const std::string &encoding : Encodings())
        if (encoding != guessed)
            FEncoding->addItem(QString::fromStdString(DisplayEncodingName(encoding)), QString::fromStdString(encoding));
    FChanges = new QTreeWidget(this);
    FChanges->setObjectName(QStringLiteral("ChangesList"));
    FChanges->setRootIsDecorated(false);
    FChanges->setHeaderLabels({QStringLiteral("Bytes"), QStringLiteral("Becomes"), QStringLiteral("Count"),
                               QStringLiteral("First at line:col")});
    FChanges->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("SummaryLabel"));
    FSummary->setWordWrap(true);
    FSlices = new QTimer(this);
    // Each timeout runs one slice, so the dialog's events are handled between slices.
    connect(FSlices, &QTimer::timeout, this, [this] { PreviewSlice(); });
    FMark = new QCheckBox(this);
    FMark->setObjectName(QStringLiteral("MarkCheck"));
    FButtons = new QDialogButtonBox(this);
    FButtons->addButton(QStringLiteral("&Convert"), QDialogButtonBox::AcceptRole);
    FButtons->addButton(QStringLiteral("C&ancel"), QDialogButtonBox::RejectRole);
    connect(FButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(FButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout;
    auto *label = new QLabel(QStringLiteral("&From:"), this);
    label->setBuddy(FEncoding);
    form->addRow(label, FEncoding);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FChanges, 1);
    layout->addWidget(FSummary);
    layout->addWidget(FMark);
    layout->addWidget(FButtons);
    resize(640, 420);

    // Connected only after the items are added, since adding the first item to an empty combo
    // already changes its current index. The explicit call below starts the first preview.
    connect(FEncoding, &QComboBox::currentIndexChanged, this, [this] { StartPreview(); });
    StartPreview();
}

std::string TConvertDialog::Encoding() const
{
    return FEncoding->currentData().toString().toStdString();
}

TByteOrderMark TConvertDialog::Mark() const
{
    // Unchecked keeps the mark as it is; checked removes it when the result would begin with one
    // and adds it otherwise.
    if (!FMark->isChecked())
        return TByteOrderMark::Keep;
    return FMarkAtStart ? TByteOrderMark::Remove : TByteOrderMark::Add;
}

void TConvertDialog::StartPreview()
{
    // Stopping the timer and dropping the old previewer first means no slice of the previous
    // encoding runs after the switch. The first button stays disabled until ShowChanges decides.
    FSlices->stop();
    FPreviewer.reset();
    FChanges->clear();
    FButtons->buttons().first()->setEnabled(false);
    const std::string encoding = Encoding();
    try {
        // If either call throws, no previewer is left, the error text replaces the summary, and no
        // slice is started.
        FPreviewer = std::make_unique<TConversionPreviewer>(FSpans, encoding);
        FMarkAtStart = ConversionBeginsWithMark(FSpans, encoding);
    } catch (const std::exception &error) {
        FPreviewer.reset();
        FSummary->setText(QString::fromStdString(error.what()));
        return;
    }
    // The mark stays as it is unless asked: the choice offered is the
    // change there is to make.
    FMark->setText(FMarkAtStart ? QStringLiteral("&Remove the byte-order mark")
                                : QStringLiteral("Add a &byte-order mark (EF BB BF)"));
    // Each new encoding starts unchecked, so Mark() gives Keep until the user asks.
    FMark->setChecked(false);
    PreviewSlice();
}

void TConvertDialog::PreviewSlice()
{
    // While More returns false, the percentage is shown and the zero timer asks for another slice;
    // once it returns true, the timer stops and the table is filled.
    if (!FPreviewer->More(kSliceBytes)) {
        FSummary->setText(QStringLiteral("Looking through the document\u2026 %1%").arg(FPreviewer->Percent()));
        FSlices->start(0);
        return;
    }
    FSlices->stop();
    ShowChanges();
}

void TConvertDialog::ShowChanges()
{
    const TConversionPreview &preview = FPreviewer->Preview();
    QList<QTreeWidgetItem *> rows;
    // At most kRowsShown rows are built; the summary still counts every change.
    for (std::size_t i = 0; i < preview.Changes.size() && i < kRowsShown; ++i) {
        const TConversionChange &change = preview.Changes[i];
        auto *row = new QTreeWidgetItem;
        row->setText(0, change.Bytes.empty() ? QStringLiteral("\u2014") : HexOf(change.Bytes));
        row->setText(1, CharacterText(change.Character));
        row->setText(2, QString::number(change.Count));
        row->setText(3, PlaceText(change.First, change.Offset));
        rows << row;
    }
    FChanges->addTopLevelItems(rows);
    const bool unmapped = preview.Unmapped > 0;
    // Even one unmapped sequence keeps the conversion disabled.
    FButtons->buttons().first()->setEnabled(!unmapped);
    QString summary = QStringLiteral("%1 distinct change(s) in %2 bytes.")
                          .arg(preview.Changes.size())
                          .arg(TotalSize(FSpans));
    // Characters of other encodings are placed in the converted text.
    if (!preview.Changes.empty() && !preview.Changes.front().Offset)
        summary += QStringLiteral(" Lines and columns are those of the converted text.");
    if (preview.Changes.size() > kRowsShown)
        summary += QStringLiteral(" The first %1 are listed.").arg(kRowsShown);
    if (unmapped) {
        // A single byte's place is known.
        QString first = QStringLiteral("0x") + QString::number(preview.FirstUnmapped.value_or(0), 16).toUpper();
        // The hex offset, or 0 when it is absent, is replaced by line:column when a listed change
        // has the same offset as the first unmapped sequence.
        for (const TConversionChange &change : preview.Changes)
            if (change.Offset && change.Offset == preview.FirstUnmapped)
                first = PlaceText(change.First, change.Offset);
        // This replaces the whole summary rather than adding to it.
        summary = QStringLiteral("%1 does not map %2 byte sequence(s) of this document (the first at %3): "
                                 "choose another encoding.")
                      .arg(QString::fromStdString(DisplayEncodingName(preview.Encoding)))
                      .arg(preview.Unmapped)
                      .arg(first);
    }
    FSummary->setText(summary);
}

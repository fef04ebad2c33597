/*
 * Builds the hidden find row and turns input into signals. Previous, Next, Enter and Shift+Enter
 * emit FindRequested with the direction. The close button and Escape emit CloseRequested. Any
 * change to the text, the kind or the case option emits PatternChanged. The owner reads the state
 * back through the accessors, where index 1 of the kind box means hex, and ShowResult only sets
 * the label text it is given.
 */
#include "findbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TFindBar::TFindBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FindBar1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("&Find:"), this);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FindText"));
    FEdit->setPlaceholderText(QStringLiteral("text, or hex bytes such as E2 80 8B"));
    // With this filter, eventFilter sees Enter in the line edit before the edit handles it.
    FEdit->installEventFilter(this);
    label->setBuddy(FEdit);
    FKind = new QComboBox(this);
    FKind->setObjectName(QStringLiteral("FindKind"));
    FKind->addItems({QStringLiteral("Text"), QStringLiteral("Hex")});
    FKind->setToolTip(QStringLiteral("Text in the marking mode's encoding, or hex bytes"));
    FMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    FMatchCase->setObjectName(QStringLiteral("FindMatchCase"));
    auto *previous = new QToolButton(this);
    previous->setText(QStringLiteral("&Previous"));
    previous->setToolTip(QStringLiteral("Previous match (Shift+Enter)"));
    auto *next = new QToolButton(this);
    next->setText(QStringLiteral("&Next"));
    next->setToolTip(QStringLiteral("Next match (Enter)"));
    FResult = new QLabel(this);
    FResult->setObjectName(QStringLiteral("FindResult"));
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close the find bar (Escape)"));
    close->setAutoRaise(true);
    // Only the text edit gets stretch factor 1, so extra width widens it while the other controls
    // keep their size hints.
    for (QWidget *w : std::initializer_list<QWidget *>{label, FEdit, FKind, FMatchCase, previous, next, FResult})
        row->addWidget(w, w == FEdit ? 1 : 0);
    row->addStretch(0);
    row->addWidget(close);

    connect(previous, &QToolButton::clicked, this, [this] { emit FindRequested(false); });
    connect(next, &QToolButton::clicked, this, [this] { emit FindRequested(true); });
    connect(close, &QToolButton::clicked, this, &TFindBar::CloseRequested);
    connect(FEdit, &QLineEdit::textChanged, this, &TFindBar::PatternChanged);
    // currentIndexChanged also fires when SetHexMode changes the index, so a change made by the
    // program emits PatternChanged too.
    connect(FKind, &QComboBox::currentIndexChanged, this, &TFindBar::PatternChanged);
    connect(FMatchCase, &QCheckBox::toggled, this, &TFindBar::PatternChanged);
    hide();
}

QString TFindBar::Text() const { return FEdit->text(); }
void TFindBar::SetText(const QString &text) { FEdit->setText(text); }
bool TFindBar::HexMode() const { return FKind->currentIndex() == 1; }
void TFindBar::SetHexMode(bool hex) { FKind->setCurrentIndex(hex ? 1 : 0); }
bool TFindBar::MatchCase() const { return FMatchCase->isChecked(); }
void TFindBar::ShowResult(const QString &text) { FResult->setText(text); }
QString TFindBar::Result() const { return FResult->text(); }

void TFindBar::Open()
{
    show();
    FEdit->setFocus(Qt::ShortcutFocusReason);
    // Selecting the previous text lets new typing replace it, while Enter searches again for the
    // text that is still there.
    FEdit->selectAll();
}

bool TFindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Enter and Shift+Enter in the text find; they never reach the window.
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Without Shift the search goes forward; returning true consumes the key so the edit
            // and anything above it never see it.
            emit FindRequested(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFindBar::keyPressEvent(QKeyEvent *event)
{
    // Only Escape is taken here; every other key keeps QWidget's handling.
    if (event->key() == Qt::Key_Escape) {
        emit CloseRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

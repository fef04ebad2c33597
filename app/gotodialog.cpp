/*
 * Builds a prompt, an edit, a hidden error label and OK/Cancel, and hands the typed text to FGo
 * only when OK is chosen. accept closes the dialog only when FGo returns an empty text.
 */
#include "gotodialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TGotoDialog::TGotoDialog(QWidget *parent, TGoFunction go) : QDialog(parent), FGo(std::move(go))
{
    setObjectName(QStringLiteral("GotoDialog"));
    setWindowTitle(QStringLiteral("Go to"));
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("Offset (0x1F or 31) or line:column (12:5):"), this);
    layout->addWidget(prompt);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("GotoEdit"));
    prompt->setBuddy(FEdit);
    layout->addWidget(FEdit);
    FError = new QLabel(this);
    FError->setObjectName(QStringLiteral("GotoError"));
    FError->setWordWrap(true);
    FError->setStyleSheet(QStringLiteral("color: #a00000"));
    FError->hide();
    layout->addWidget(FError);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TGotoDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TGotoDialog::reject);
    layout->addWidget(buttons);
}

void TGotoDialog::accept()
{
    // A non-empty answer keeps the dialog open with the reason shown under the edit and the text
    // selected, ready to be retyped and tried again.
    const QString error = FGo(FEdit->text());
    if (error.isEmpty()) {
        QDialog::accept();
        return;
    }
    FError->setText(error);
    FError->show();
    FEdit->selectAll();
    FEdit->setFocus();
}

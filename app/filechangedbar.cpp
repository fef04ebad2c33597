/*
 * Builds a hidden one-row bar holding a label and two buttons. ShowFor fills the label from a file
 * name and shows the bar. The buttons' clicks are forwarded as ReloadRequested and KeepRequested
 * for the owner to act on.
 */
#include "filechangedbar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TFileChangedBar::TFileChangedBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileChangedBar1"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    FText = new QLabel(this);
    FText->setTextFormat(Qt::PlainText);
    FReload = new QPushButton(QStringLiteral("&Reload"), this);
    FReload->setObjectName(QStringLiteral("ReloadButton"));
    FKeep = new QPushButton(QStringLiteral("&Keep mine"), this);
    FKeep->setObjectName(QStringLiteral("KeepButton"));
    row->addWidget(FText, 1);
    row->addWidget(FReload);
    row->addWidget(FKeep);
    connect(FReload, &QPushButton::clicked, this, &TFileChangedBar::ReloadRequested);
    connect(FKeep, &QPushButton::clicked, this, &TFileChangedBar::KeepRequested);
    hide();
}

void TFileChangedBar::ShowFor(const QString &fileName)
{
    // Only the file's own name goes in the sentence; the full path stays reachable as the label's
    // tooltip.
    FText->setText(QStringLiteral("%1 was changed on disk by another program.").arg(QFileInfo(fileName).fileName()));
    FText->setToolTip(fileName);
    show();
}

QString TFileChangedBar::Text() const
{
    return FText->text();
}

#include "documents.h"

namespace {

void NextGeneration(TOpenDocument &document)
{
    document.Latest->fetch_add(1, std::memory_order_acq_rel);
}

} // namespace

TOpenDocument &TDocumentStore::Open(const QString &uri, const QString &languageId, int version, QByteArray text)
{
    const auto known = FDocuments.find(uri);
    if (known != FDocuments.end())
        NextGeneration(*known);
    TOpenDocument &document = FDocuments[uri];
    // The old text goes before the new one is shared.
    document.Text = std::make_shared<const QByteArray>(std::move(text));
    document.Version = version;
    document.LanguageId = languageId;
    return document;
}

TOpenDocument *TDocumentStore::Change(const QString &uri, int version, const std::function<QByteArray()> &text)
{
    const auto known = FDocuments.find(uri);
    if (known == FDocuments.end())
        return nullptr;
    NextGeneration(*known);
    known->Text.reset();
    known->Text = std::make_shared<const QByteArray>(text());
    known->Version = version;
    return &*known;
}

TOpenDocument *TDocumentStore::Touch(const QString &uri)
{
    const auto known = FDocuments.find(uri);
    if (known == FDocuments.end())
        return nullptr;
    NextGeneration(*known);
    return &*known;
}

bool TDocumentStore::Close(const QString &uri)
{
    const auto known = FDocuments.find(uri);
    if (known == FDocuments.end())
        return false;
    NextGeneration(*known);
    FDocuments.erase(known);
    return true;
}

const TOpenDocument *TDocumentStore::Find(const QString &uri) const
{
    const auto known = FDocuments.constFind(uri);
    return known == FDocuments.cend() ? nullptr : &*known;
}

/*
 * Keeps the open documents by URI and raises each one's generation counter on every open-again,
 * change, touch and close, so that a job holding an older generation value can tell it is behind.
 * The counter is held by shared pointer, so a job that copied the pointer still reads it after the
 * document is erased. Texts are shared pointers handed to jobs; Change passes the old pointer to
 * the caller's builder before storing the new one.
 */
#include "documents.h"

#include <utility>

namespace {

void NextGeneration(TOpenDocument &document)
{
    document.Latest->fetch_add(1, std::memory_order_acq_rel);
}

} // namespace

TOpenDocument &TDocumentStore::Open(const QString &uri, const QString &languageId, int version, QByteArray text)
{
    const auto known = FDocuments.find(uri);
    // A reopened document keeps its counter and raises it; a new URI gets a fresh default entry
    // whose counter starts at 0.
    if (known != FDocuments.end())
        NextGeneration(*known);
    TOpenDocument &document = FDocuments[uri];
    // The old text goes before the new one is shared.
    document.Text = std::make_shared<QByteArray>(std::move(text));
    document.Version = version;
    document.LanguageId = languageId;
    return document;
}

TOpenDocument *TDocumentStore::Change(const QString &uri, int version,
                                     const std::function<QByteArray(std::shared_ptr<QByteArray> old)> &text)
{
    const auto known = FDocuments.find(uri);
    if (known == FDocuments.end())
        return nullptr;
    NextGeneration(*known);
    // exchange leaves the stored pointer null while text() runs, so the store no longer holds the
    // old array and the builder may own it alone.
    known->Text = std::make_shared<QByteArray>(text(std::exchange(known->Text, nullptr)));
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

std::vector<std::shared_ptr<const QByteArray>> TDocumentStore::Texts(const QString &uri) const
{
    std::vector<std::shared_ptr<const QByteArray>> texts;
    if (!uri.isEmpty()) {
        if (const TOpenDocument *document = Find(uri))
            texts.push_back(document->Text);
        return texts;
    }
    for (const TOpenDocument &document : FDocuments)
        texts.push_back(document.Text);
    return texts;
}

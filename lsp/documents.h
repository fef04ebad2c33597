// The documents the client has opened, by URI: their text (UTF-8), version,
// language and generation (see worker.h).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

struct TOpenDocument {
    // Not const: a change may build the new text in the old one's memory
    // once nothing else holds it.
    std::shared_ptr<QByteArray> Text;
    int Version = 0;
    QString LanguageId;
    std::shared_ptr<std::atomic<std::uint64_t>> Latest = std::make_shared<std::atomic<std::uint64_t>>(0);

    std::string_view View() const { return {Text->constData(), std::size_t(Text->size())}; }
};

class TDocumentStore {
public:
    // Opens the document (again, replacing an open one); returns it.
    TOpenDocument &Open(const QString &uri, const QString &languageId, int version, QByteArray text);
    // The open document's new version, its text made by text() from the
    // old one, handed over (its memory may become the new text's, or be let
    // go first: a large document is not held twice); null when the
    // document is not open. The generation is raised before text() runs.
    TOpenDocument *Change(const QString &uri, int version,
                          const std::function<QByteArray(std::shared_ptr<QByteArray> old)> &text);
    // A new generation of the open document with the same text (it is to
    // be judged again); null when the document is not open.
    TOpenDocument *Touch(const QString &uri);
    // Forgets the document, leaving any job on it stale; false when it was
    // not open.
    bool Close(const QString &uri);
    const TOpenDocument *Find(const QString &uri) const;
    // The texts a new text may repeat: the document's at uri when it is
    // open; with no uri, every open document's.
    std::vector<std::shared_ptr<const QByteArray>> Texts(const QString &uri) const;

private:
    QHash<QString, TOpenDocument> FDocuments;
};

// The documents the client has opened, by URI: their text (UTF-8), version,
// language and generation (see worker.h).
#pragma once

#include <QHash>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct TOpenDocument {
    std::shared_ptr<const std::string> Text;
    int Version = 0;
    QString LanguageId;
    std::shared_ptr<std::atomic<std::uint64_t>> Latest = std::make_shared<std::atomic<std::uint64_t>>(0);
};

class TDocumentStore {
public:
    // Opens the document (again, replacing an open one); returns it.
    TOpenDocument &Open(const QString &uri, const QString &languageId, int version, std::string text);
    // The open document's new text; null when the document is not open.
    TOpenDocument *Change(const QString &uri, int version, std::string text);
    // A new generation of the open document with the same text (it is to
    // be judged again); null when the document is not open.
    TOpenDocument *Touch(const QString &uri);
    // Forgets the document, leaving any job on it stale; false when it was
    // not open.
    bool Close(const QString &uri);
    const TOpenDocument *Find(const QString &uri) const;

private:
    QHash<QString, TOpenDocument> FDocuments;
};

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

struct TOpenDocument {
    std::shared_ptr<const QByteArray> Text;
    int Version = 0;
    QString LanguageId;
    std::shared_ptr<std::atomic<std::uint64_t>> Latest = std::make_shared<std::atomic<std::uint64_t>>(0);

    std::string_view View() const { return {Text->constData(), std::size_t(Text->size())}; }
};

class TDocumentStore {
public:
    // Opens the document (again, replacing an open one); returns it.
    TOpenDocument &Open(const QString &uri, const QString &languageId, int version, QByteArray text);
    // The open document's new text, made by text() once the old one is
    // let go (a large document is not held twice); null when the document
    // is not open.
    TOpenDocument *Change(const QString &uri, int version, const std::function<QByteArray()> &text);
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

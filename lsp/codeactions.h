// The code actions offered for the findings in a range of a document:
// - "Replace ... with ...": the finding's substitution in place of exactly
//   its unit;
// - "Fix all like this in the document": the same for every unit of that
//   character;
// - "Allow U+XXXX on this line": a comment "sorvane-allow U+XXXX" above the
//   finding's line, in the document language's comment syntax (none for a
//   language without a known one).
#pragma once

#include "checkrules.h"
#include "documents.h"
#include "positions.h"

#include <QJsonArray>
#include <QString>

QJsonArray CodeActions(const QString &uri, const TOpenDocument &document, const TCheckRules &rules,
                       TPositionEncoding encoding, TLspPosition start, TLspPosition end);

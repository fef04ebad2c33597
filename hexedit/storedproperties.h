// What a form stores for a hex editor control, and how stored values are
// applied again: the properties whose values differ from their declared
// defaults, the always-stored ones, the colours, and the mask character as
// "MaskChar_AsInteger" (older data may hold "MaskChar").
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class THexEditor;

using TStoredValues = QList<QPair<QString, QVariant>>;

// The values a form writes for the control, in declaration order. Enumerated
// values are written as their names; colours as "Colors.<Name>".
TStoredValues WriteStoredProperties(const THexEditor &editor);

// Applies stored values as a form does when it is created: the values in
// order, then Loaded. Unknown names are ignored.
void ReadStoredProperties(THexEditor &editor, const TStoredValues &values);

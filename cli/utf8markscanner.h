// UTF-8 mode: the units are characters and maximal invalid subparts,
// marked and named by the window's UTF-8 rules.
#pragma once

#include "markscanner.h"
#include "substitutions.h"
#include "utf8decoder.h"

#include <unordered_map>

// Marks UTF-8 units with its own TUtf8Marker built from the rules, and takes substitutions from a
// table it only refers to.
class TUtf8MarkScanner : public TMarkScanner {
public:
    TUtf8MarkScanner(const TUtf8Rules &rules, const TSubstitutions &table) : FMarker(rules), FTable(table) {}

    std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const override;
    bool NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool documentStart,
                    TMarkedUnit &unit) const override;
    std::size_t CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                            bool documentStart) const override;
    std::string Name(const std::uint8_t *data, const TMarkedUnit &unit) const override;
    const std::string *Substitution(const std::uint8_t *data, const TMarkedUnit &unit) const override;
    TFixAllResult FixAll(const std::uint8_t *data, std::size_t size, bool documentStart,
                         TByteBuffer output) const override;
    // Always true in this mode.
    bool CountsCharacters() const override { return true; }

private:
    // Decodes a unit that NextMarked found; shared by Name and Substitution.
    TUtf8Unit Decode(const std::uint8_t *data, const TMarkedUnit &unit) const;

    TUtf8Marker FMarker;
    // A reference, not a copy: the table must outlive the scanner.
    const TSubstitutions &FTable;
    // Names already looked up, by code point.
    mutable std::unordered_map<char32_t, std::string> FNames;
};

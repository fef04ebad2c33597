// Bytes mode: every byte is a unit, marked when its value is in the
// configured set, and named as the window's status line names it.
#pragma once

#include "byteclassscan.h"
#include "markscanner.h"
#include "substitutions.h"

#include <array>

class TByteMarkScanner : public TMarkScanner {
public:
    TByteMarkScanner(const TByteClassSet &marked, const TSubstitutions &table);

    std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const override;
    bool NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool documentStart,
                    TMarkedUnit &unit) const override;
    std::size_t CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                            bool documentStart) const override;
    std::string Name(const std::uint8_t *data, const TMarkedUnit &unit) const override;
    const std::string *Substitution(const std::uint8_t *data, const TMarkedUnit &unit) const override;
    TFixAllResult FixAll(const std::uint8_t *data, std::size_t size, bool documentStart,
                         TByteBuffer output) const override;
    bool CountsCharacters() const override { return false; }

private:
    TByteClassSet FMarked;
    const TSubstitutions &FTable;
    std::array<std::string, 256> FNames; // of the marked values
};

// Bytes mode: every byte is a unit, marked when its value is in the
// configured set, and named as the window's status line names it.
#pragma once

#include "byteclassscan.h"
#include "markscanner.h"

class TByteMarkScanner : public TMarkScanner {
public:
    explicit TByteMarkScanner(const TByteClassSet &marked) : FMarked(marked) {}

    std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const override;
    bool NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, TMarkedUnit &unit) const override;
    std::string Name(const std::uint8_t *data, const TMarkedUnit &unit) const override;
    bool CountsCharacters() const override { return false; }

private:
    TByteClassSet FMarked;
};

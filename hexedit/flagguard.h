// Sets a flag for the length of a scope and clears it when the scope ends,
// also when an exception passes.
#pragma once

struct TFlagGuard {
    bool &flag;
    explicit TFlagGuard(bool &f) : flag(f) { flag = true; }
    ~TFlagGuard() { flag = false; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;
};

// TEMPORARY placeholders for benchmark commands whose files are being
// written; each author deletes their placeholder here.
#include "bench.h"

#include <cstdio>

static int NotYet() { std::fprintf(stderr, "not built yet\n"); return 1; }
int RunPaintBench(const TBenchOptions &) { return NotYet(); }

// TEMPORARY placeholders for benchmark commands whose files are being
// written; each author deletes their placeholder here.
#include "bench.h"

#include <cstdio>

static int NotYet() { std::fprintf(stderr, "not built yet\n"); return 1; }
int RunLoadBench(const TBenchOptions &) { return NotYet(); }
int RunSaveBench(const TBenchOptions &) { return NotYet(); }
int RunNextBench(const TBenchOptions &) { return NotYet(); }
int RunPrevBench(const TBenchOptions &) { return NotYet(); }
int RunPaintBench(const TBenchOptions &) { return NotYet(); }

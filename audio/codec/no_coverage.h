#pragma once
// Marks a per-sample loop to be left out of the fuzzers' coverage counting: its branches say
// nothing about a file's structure, and counting them every sample costs a third of a run.

#if defined(__clang__)
#define VOCILEX_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define VOCILEX_NO_COVERAGE
#endif

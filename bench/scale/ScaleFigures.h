#pragma once

// The figures registered from files of their own, and how many rounds every figure rests on.
#include <benchmark/benchmark.h>

namespace qb::bench {

// Every figure is taken in several rounds, of which the summary prints the median and the minimum.
constexpr int rounds = 5;

void registerStartFigures(int size);
void registerWindowFigures(int size);

} // namespace qb::bench

#pragma once

// The figures registered from files of their own, and how many rounds every figure rests on.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace qb::bench {

// Every figure is taken in several rounds, of which the summary prints the median and the minimum.
constexpr int rounds = 5;

void registerStartFigures(int size);
void registerWindowFigures(int size);

// The searches of the search figures: a text found in nine blocks in ten, and one found in one block in ten.
inline const std::pair<const char*, const char*> searchTexts[]
    = {{"y", "nine rows in ten"}, {"scene", "one row in ten"}};
// A search figure's name.
std::string searchFigure(const std::string& which, bool atRest, bool freshProcess);

} // namespace qb::bench

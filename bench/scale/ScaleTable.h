/*
 * Turns benchmark results into a table by matching names. Google Benchmark calls ReportRuns as
 * figures finish, which files their rounds in a map keyed by figure name and size; once the whole
 * run is over, print looks up each row's figure, its floor and the same figure at the size before.
 * A floor is an ordinary benchmark here, tied to its figure only by the row that names both. So a
 * row's text has to match the registered name exactly, or its cells come out as "-" or the row is
 * dropped. The aims are printed as text and compared with nothing.
 */
#pragma once

// Collects the rounds of every figure as Google Benchmark reports them and prints the summary: each figure's median
// and fastest round beside its floor of the same run, and how much it grows with each tenfold step of the project.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ScaleFigures.h"

namespace qb::bench {

// Extends the console reporter, so the usual output still appears while the rounds are gathered.
class ScaleTable final : public benchmark::ConsoleReporter {
public:
    // `recordingSuffix`: what the recording rows' names carry (the synthetic device's mark).
    explicit ScaleTable(std::string recordingSuffix)
        : recordingSuffix_(std::move(recordingSuffix))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console shows one line per figure (or its aggregates); the summary takes every round.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            // A figure taken once has no aggregates, so its single run is shown instead.
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1) {
                shown.push_back(run);
            }
            // Aggregates carry the same function name as the rounds they sum up, so letting them
            // in would count a mean or a deviation as a round. Zero iterations would also divide
            // by zero below.
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            // The quit figures also report the peak memory the program had needed when it was closed.
            const auto peak = run.counters.find("peak_mb");
            // The function name is the name as registered, such as "one added take/1000". The full
            // benchmark name would add parts for iterations or repetitions, and find would miss
            // it.
            const std::string& name = run.run_name.function_name;
            if (peak != run.counters.end() && name.starts_with("quit, ")) {
                // Cutting the six characters of "quit, " turns "quit, at first paint/1000" into
                // "peak RSS, at first paint/1000". The closing time itself is still filed below
                // under its own name.
                Rounds& memory = rounds_["peak RSS, " + name.substr(6)];
                memory.values.push_back(peak->second.value);
                memory.unit = " MB";
            }
            Rounds& rounds = rounds_[name];
            // A share of a core comes with the rounds the figure took itself: their median and least.
            const auto share = run.counters.find("core_percent");
            if (share != run.counters.end()) {
                rounds.values.push_back(share->second.value);
                rounds.unit = " %";
                const auto least = run.counters.find("core_percent_min");
                const auto taken = run.counters.find("rounds");
                if (least != run.counters.end() && taken != run.counters.end()) {
                    // One report stands for several rounds here, so the least and the number of
                    // rounds are kept beside the median; values alone would give a count of 1 and
                    // a minimum equal to the median.
                    rounds.least = least->second.value;
                    rounds.taken = static_cast<std::size_t>(taken->second.value);
                }
            } else {
                // The accumulated time is in seconds whatever unit the figure displays: 0.01 s
                // over 200 iterations becomes 0.05 ms.
                rounds.values.push_back(run.real_accumulated_time / static_cast<double>(run.iterations) * 1000);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }

    void print(std::ostream& out, const std::vector<int>& sizes) const
    {
        struct Row {
            std::string figure;
            std::string floor; // none when empty
            std::string aim;
        };
        // With the synthetic device the suffix is part of the registered names, and parecord is
        // not registered, so the recorder's row then goes without a floor.
        const std::string recording = "recording, window shown" + recordingSuffix_;
        const std::string recorder = "recording, recorder alone" + recordingSuffix_;
        const std::string scan = "byte scan of the three fields";
        const std::string key = "<= 100 ms at every size";
        std::vector<Row> rows = {
            {"open", "parse both files", "ratio <= 1.0"},
            {"save after one take", "encode and atomic write", "ratio <= 1.3"},
            {"voiced count and all statuses", "hash lookup per block", "ratio <= 3"},
            {"one added take", "", "< 0.1 ms"},
            {recording, recorder, "<= 4 % of a core"},
            {recorder, recordingSuffix_.empty() ? "parecord, same server" : "", "ratio <= 1.5"},
            {"start to first paint", "start to first paint, bare window", "<= 500 ms"},
            {"all row heights after first paint", "script word widths", "growth <= 10 (linear)"},
            {"row click", "row click, no takes", "ratio <= 1.5"},
            {"page scroll", "page scroll, no takes", "ratio <= 1.5"},
        };
        for (const bool freshProcess : {true, false}) {
            for (const auto& [text, which] : searchTexts) {
                for (const bool atRest : {false, true}) {
                    rows.push_back({searchFigure(which, atRest, freshProcess), scan, key});
                }
            }
        }
        // The peak RSS rows have no benchmark of their own; ReportRuns fills them from the quit
        // figures.
        rows.insert(rows.end(),
            {
                {"second search keystroke", scan, key},
                {"mark best take, window shown", "the save a mark causes", "ratio <= 1.3"},
                {"mark best take, no window", "the save a mark causes", "ratio <= 1.3"},
                {"quit, at first paint", "free a flat copy of the script and takes", "<= 150 ms at every size"},
                {"quit, every row measured", "free a flat copy of the script and takes", "<= 150 ms at every size"},
                {"quit, bare window", "", "-"},
                {"teardown in process, every row measured", "free the script and takes", "growth <= 10 (linear)"},
                {"peak RSS, at first paint", "", "-"},
                {"peak RSS, every row measured", "", "<= 250 MB"},
            });
        out << "\nScale summary (ms unless marked % or MB; the median and the fastest of the rounds; ratio = median / "
               "floor's median of the same run;\ngrowth = how many times the median grows per tenfold step in "
               "blocks, 10 being linear)\n\n";
        line(out, {"figure", "blocks", "median", "min", "rounds", "floor", "median", "min", "ratio", "growth", "aim"});
        line(out, {"------", "------", "------", "---", "------", "-----", "------", "---", "-----", "------", "---"});
        for (const Row& row : rows) {
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const Rounds* figure = find(row.figure, sizes[i]);
                const Rounds* floor = row.floor.empty() ? nullptr : find(row.floor, sizes[i]);
                // A run of some figures only (--benchmark_filter) leaves out the rows it did not take.
                if (figure == nullptr && floor == nullptr) {
                    continue;
                }
                // The size before is the previous one in the list as given, so the first size has
                // no growth.
                const Rounds* before = i > 0 ? find(row.figure, sizes[i - 1]) : nullptr;
                std::string growth = "-";
                if (figure && before && before->median() > 0) {
                    // The exponent brings any step to a tenfold one: from 1,000 to 100,000 blocks
                    // is two steps, so a median 400 times as long gives a growth of 20. A
                    // descending list works too, since ratio and step count both turn round.
                    const double steps = std::log10(static_cast<double>(sizes[i]) / sizes[i - 1]);
                    growth = number(std::pow(figure->median() / before->median(), 1 / steps));
                }
                line(out,
                    {row.figure, std::to_string(sizes[i]), figure ? format(figure->median(), *figure) : "-",
                        figure ? format(figure->min(), *figure) : "-", figure ? std::to_string(figure->count()) : "-",
                        row.floor.empty() ? "-" : row.floor, floor ? format(floor->median(), *floor) : "-",
                        floor ? format(floor->min(), *floor) : "-",
                        figure && floor && floor->median() > 0 ? number(figure->median() / floor->median()) : "-",
                        growth, row.aim});
            }
        }
    }

private:
    // The rounds of one figure at one size. min and median need at least one value, which find
    // makes sure of.
    struct Rounds {
        std::vector<double> values;
        std::string unit; // none for milliseconds
        // Set when the figure took its rounds itself and reported their median alone.
        std::optional<double> least;
        std::size_t taken = 0;
        double min() const { return least ? *least : *std::min_element(values.begin(), values.end()); }
        std::size_t count() const { return least ? taken : values.size(); }
        double median() const
        {
            // Sorts a copy, as the method is const. Five rounds give the third value, four the
            // mean of the second and third.
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t half = sorted.size() / 2;
            return sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
        }
    };

    const Rounds* find(const std::string& name, int size) const
    {
        const auto found = rounds_.find(name + "/" + std::to_string(size));
        return found == rounds_.end() || found->second.values.empty() ? nullptr : &found->second;
    }
    static std::string number(double value)
    {
        char text[32];
        // Small values keep more digits: 0.05 prints as 0.0500, 5 as 5.00 and 12.34 as 12.3.
        std::snprintf(text, sizeof text, value < 0.1 ? "%.4f" : value < 10 ? "%.2f" : "%.1f", value);
        return text;
    }
    static std::string format(double value, const Rounds& rounds) { return number(value) + rounds.unit; }
    static void line(std::ostream& out, const std::vector<std::string>& cells)
    {
        // One least width per column, so a line may have at most eleven cells; a new column needs
        // a width here and a cell in both headings and the rows.
        static const std::size_t widths[] = {58, 8, 10, 10, 8, 42, 10, 10, 8, 8, 0};
        out << " ";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            std::string cell = cells[i];
            // A cell too long for its column is not cut but pushes the rest along, with at least
            // one space after it.
            cell.resize(std::max(widths[i], cell.size() + 1), ' ');
            out << cell;
        }
        out << "\n";
    }

    std::string recordingSuffix_;
    // Keyed by name, slash and size, as in "open/1000"; figures and floors share it.
    std::map<std::string, Rounds> rounds_;
};

} // namespace qb::bench

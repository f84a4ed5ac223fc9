#pragma once

// Collects the runs as Google Benchmark reports them and prints the summary: each figure beside its floor of the
// same run, and how each figure grows with the project.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace qb::bench {

class ScaleTable final : public benchmark::ConsoleReporter {
public:
    // `recordingSuffix`: what the recording rows' names carry (the synthetic device's mark).
    explicit ScaleTable(std::string recordingSuffix)
        : recordingSuffix_(std::move(recordingSuffix))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) {
                continue;
            }
            Value& value = values_[run.run_name.function_name];
            const auto share = run.counters.find("core_percent");
            if (share != run.counters.end()) {
                value = {share->second.value, true};
            } else {
                value = {run.real_accumulated_time / static_cast<double>(run.iterations) * 1000, false};
            }
        }
    }

    void print(std::ostream& out, const std::vector<int>& sizes) const
    {
        struct Row {
            std::string figure;
            std::string floor; // none when empty
            std::string aim;
        };
        const std::string recording = "recording, window shown" + recordingSuffix_;
        const std::string recorder = "recording, recorder alone" + recordingSuffix_;
        const Row rows[] = {
            {"open", "parse both files", "ratio <= 1.0"},
            {"save after one take", "encode and atomic write", "ratio <= 1.3"},
            {"voiced count and all statuses", "hash lookup per block", "ratio <= 3"},
            {"one added take", "", "< 0.1 ms"},
            {recording, recorder, "<= 4 % of a core"},
            {recorder, recordingSuffix_.empty() ? "parecord, same server" : "", "ratio <= 1.5"},
            {"start to first paint", "start to first paint, bare window", "<= 300 ms"},
            {"row click", "row click, no takes", "ratio <= 1.5"},
            {"page scroll", "page scroll, no takes", "ratio <= 1.5"},
            {"mark best take, window shown", "the save a mark causes", "ratio <= 1.3"},
            {"mark best take, no window", "the save a mark causes", "ratio <= 1.3"},
        };
        out << "\nScale summary (ms unless marked %; ratio = figure / floor of the same run)\n\n";
        line(out, "figure", "blocks", "value", "floor", "floor value", "ratio", "aim");
        line(out, "------", "------", "-----", "-----", "-----------", "-----", "---");
        for (const Row& row : rows) {
            for (const int size : sizes) {
                const Value* figure = find(row.figure, size);
                const Value* floor = row.floor.empty() ? nullptr : find(row.floor, size);
                line(out, row.figure, std::to_string(size), format(figure), row.floor.empty() ? "-" : row.floor,
                    format(floor), figure && floor && floor->value > 0 ? number(figure->value / floor->value) : "-",
                    row.aim);
            }
        }
        if (sizes.size() < 2) {
            return;
        }
        out << "\nGrowth with the project (each step: value ratio / size ratio; 1.0 is linear)\n\n";
        std::set<std::string> shown;
        for (const Row& row : rows) {
            for (const std::string& name : {row.figure, row.floor}) {
                if (name.empty() || !shown.insert(name).second) {
                    continue;
                }
                std::string steps;
                for (std::size_t i = 1; i < sizes.size(); ++i) {
                    const Value* from = find(name, sizes[i - 1]);
                    const Value* to = find(name, sizes[i]);
                    steps += "  " + std::to_string(sizes[i - 1]) + "->" + std::to_string(sizes[i]) + ": ";
                    steps += from && to && from->value > 0
                        ? number(to->value / from->value / (static_cast<double>(sizes[i]) / sizes[i - 1]))
                        : std::string("-");
                }
                out << "  " << pad(name, 36) << steps << "\n";
            }
        }
    }

private:
    struct Value {
        double value = 0;
        bool percent = false;
    };

    const Value* find(const std::string& name, int size) const
    {
        const auto found = values_.find(name + "/" + std::to_string(size));
        return found == values_.end() ? nullptr : &found->second;
    }
    static std::string number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, value < 0.1 ? "%.4f" : value < 10 ? "%.2f" : "%.1f", value);
        return text;
    }
    static std::string format(const Value* value)
    {
        return value == nullptr ? "-" : number(value->value) + (value->percent ? " %" : "");
    }
    static std::string pad(std::string text, std::size_t width)
    {
        text.resize(std::max(width, text.size()), ' ');
        return text;
    }
    static void line(std::ostream& out, const std::string& figure, const std::string& size, const std::string& value,
        const std::string& floor, const std::string& floorValue, const std::string& ratio, const std::string& aim)
    {
        out << "  " << pad(figure, 31) << pad(size, 8) << pad(value, 11) << pad(floor, 35) << pad(floorValue, 13)
            << pad(ratio, 8) << aim << "\n";
    }

    std::string recordingSuffix_;
    std::map<std::string, Value> values_;
};

} // namespace qb::bench

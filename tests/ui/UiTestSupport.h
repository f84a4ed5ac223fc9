#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BoothTestSupport.h"
#include "controller/Booth.h"
#include "ui/LineLimit.h"

namespace qb::ui::test {

using namespace qb::test;

// A controller with a project of the given blocks open, over the controller tests' harness.
class OpenProject {
public:
    explicit OpenProject(const std::vector<ScriptBlock>& blocks, const std::vector<std::string>& takeLines = {})
    {
        store = harness.makeProject(blocks);
        std::vector<Take> takes;
        for (const std::string& line : takeLines) {
            takes.push_back(takeOf(*store, line, true));
        }
        if (!takes.empty()) {
            store->saveTakes(takes);
        }
        booth = harness.makeBooth();
        booth->open(*store);
    }

    BoothHarness harness;
    std::optional<ProjectStore> store;
    std::unique_ptr<Booth> booth;
    ScriptTextLineLimit lineLimit;
};

inline ScriptBlock marked(std::string id, std::string number, std::vector<std::string> labels)
{
    std::string english;
    std::string russian;
    for (const std::string& label : labels) {
        english += "[voice:" + label + "]\nLine " + label + ".\n";
        russian += "[voice:" + label + "]\nСтрока " + label + ".\n";
    }
    return block(std::move(id), std::move(number), english, russian);
}

} // namespace qb::ui::test

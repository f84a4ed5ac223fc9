#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "TempFolder.h"
#include "model/Models.h"
#include "storage/ProjectStore.h"

namespace qb::bench {

// A script of `count` blocks: every tenth with two marked lines, the rest one line of two sentences that
// wraps in a table cell; video notes on every block and the "voiced" status on every seventh.
inline std::vector<ScriptBlock> largeScript(int count)
{
    std::vector<ScriptBlock> blocks;
    blocks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        ScriptBlock block;
        block.id = "block-" + n;
        block.number = std::to_string(i + 1);
        block.videoRussian = "Кадр " + n;
        block.videoEnglish = "Wide shot " + n;
        if (i % 10 == 0) {
            block.russian = "[voice:a" + n + "]\nПервая строка сцены.\n[voice:b" + n + "]\nВторая строка.";
            block.english = "[voice:a" + n + "]\nThe first line of the scene.\n[voice:b" + n + "]\nThe second line.";
        } else {
            block.russian = "Обычная строка сценария номер " + n
                + ", с запятой и точкой. Каждое утро рыбаки выходят в море задолго до восхода солнца.";
            block.english = "An ordinary script line number " + n
                + ", with a comma and a stop. Every morning the fishermen head out to sea long before sunrise.";
        }
        if (i % 7 == 0) {
            block.voiceStatus = "Озвучено";
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// `count` takes spread over the unmarked blocks of a script of `blockCount` blocks, every third one best.
inline std::vector<Take> manyTakes(int count, int blockCount)
{
    std::vector<Take> takes;
    takes.reserve(static_cast<std::size_t>(count));
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    for (int i = 0; i < count; ++i) {
        Take take;
        take.id = Uuid::random();
        take.blockID = "block-" + std::to_string((i * 7 + 1) % blockCount);
        take.fileName = take.id.text() + ".wav";
        take.createdAt = now;
        take.selected = i % 3 == 0;
        takes.push_back(std::move(take));
    }
    return takes;
}

// A folder under the temporary folder, removed with everything in it at the end.
using BenchFolder = test::TempFolder;

// A project of 10,000 blocks and 10,000 takes (or as many as asked for), each take with an (empty) audio
// file.
class LargeProject {
public:
    static constexpr int blockCount = 10000;
    static constexpr int takeCount = 10000;

    explicit LargeProject(int blocks = blockCount, int takes = takeCount)
        : store_(ProjectStore::create(folder_.path(), largeScript(blocks), "Bench"))
        , takes_(manyTakes(takes, blocks))
    {
        for (const Take& take : takes_) {
            std::ofstream(store_.root() / "Recordings" / take.fileName);
        }
        store_.saveTakes(takes_);
    }

    const std::filesystem::path& base() const { return folder_.path(); }
    const ProjectStore& store() const { return store_; }
    const std::vector<Take>& takes() const { return takes_; }

private:
    BenchFolder folder_;
    ProjectStore store_;
    std::vector<Take> takes_;
};

} // namespace qb::bench

// Splitting a block into sentences: its id, then after the first NUL its English text, then after the next its
// Russian text. Every sentence is a non-empty piece of text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "model/BoothError.h"
#include "model/SentenceSplitter.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parts = fuzz::fields(data, size, 3);
    ScriptBlock block;
    block.id = std::string(parts[0]);
    block.number = "1";
    block.english = parts.size() > 1 ? std::string(parts[1]) : std::string();
    block.russian = parts.size() > 2 ? std::string(parts[2]) : std::string();

    for (const std::string* side : {&block.english, &block.russian}) {
        for (const std::string& sentence : SentenceSplitter::sentences(*side)) {
            if (sentence.empty()) {
                std::abort();
            }
        }
    }
    try {
        SentenceSplitter::split(block, {"voice:" + block.id + "-1"});
    } catch (const BoothError&) {
    }
    return 0;
}

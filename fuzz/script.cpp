// A script file as the program reads it: JSON, the blocks decoded field by field, the whole-script check. A
// decoded script must also come back unchanged from the program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/BoothError.h"
#include "model/Json.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<ScriptBlock> blocks;
    try {
        blocks = json::decodeScript(json::parse(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const JsonDecodeError&) {
        return 0;
    }
    try {
        ScriptBlock::validate(blocks);
    } catch (const BoothError&) {
    }
    if (json::decodeScript(json::parse(json::write(json::encode(blocks)))) != blocks) {
        std::abort();
    }
    return 0;
}

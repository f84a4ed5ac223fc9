// A script file as the program reads it: JSON, the blocks decoded field by field, the whole-script check. The
// program's reader and the value tree must agree, and a script read must come back unchanged from the writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Decoders.h"
#include "model/BoothError.h"
#include "model/Json.h"

using namespace qb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::compareReaders(bytes, json::readScript, json::tree::decodeScript, json::writeScript,
        [](const std::vector<ScriptBlock>& blocks) { return json::tree::encode(blocks); });

    std::vector<ScriptBlock> blocks;
    try {
        blocks = json::readScript(bytes);
    } catch (const JsonDecodeError&) {
        return 0;
    }
    try {
        ScriptBlock::validate(blocks);
    } catch (const BoothError&) {
    }
    if (json::readScript(json::writeScript(blocks)) != blocks) {
        std::abort();
    }
    return 0;
}

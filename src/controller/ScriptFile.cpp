/*
 * Both formats end in the same block list, so one validation covers them and the caller gets a
 * whole checked script or an exception.
 */
#include "controller/ScriptFile.h"

#include "controller/ProjectPaths.h"
#include "import/XLSXReader.h"
#include "model/Json.h"
#include "platform/FileSystem.h"

namespace qb {

std::vector<ScriptBlock> readScriptFile(const std::filesystem::path& file)
{
    std::vector<ScriptBlock> blocks
        = isWorkbookFile(file) ? XLSXReader::read(file) : json::readScript(platform::readFile(file));
    ScriptBlock::validate(blocks);
    return blocks;
}

} // namespace qb

#pragma once

#include <filesystem>
#include <vector>

#include "import/ImportErrors.h"
#include "import/XLSXReader.h"
#include "model/BoothError.h"
#include "model/Json.h"

namespace qb::fuzz {

// Reads a workbook as the import does. Only the reader's own errors may come out of it, and what it reads
// must be writable as a project's script (the writer refuses ill-formed UTF-8, for one).
inline void readWorkbook(const std::filesystem::path& file)
{
    std::vector<ScriptBlock> blocks;
    try {
        blocks = XLSXReader::read(file);
    } catch (const BoothError&) {
        return;
    } catch (const FileReadCorruptError&) {
        return;
    } catch (const XmlParseError&) {
        return;
    }
    json::writeScript(blocks);
}

} // namespace qb::fuzz

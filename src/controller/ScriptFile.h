#pragma once

#include <filesystem>
#include <vector>

#include "model/Models.h"

namespace qb {

// Reads and checks a script chosen for import: an XLSX workbook when the file's extension is "xlsx" in any
// letter case, else a JSON array of blocks. Throws the reader's, the decoder's or the script check's error.
// Touches nothing but the file, so it runs on a worker thread.
std::vector<ScriptBlock> readScriptFile(const std::filesystem::path& file);

} // namespace qb

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Models.h"

namespace qb {

// Reads a script from an XLSX workbook in the fixed column template: headers in row 1 (D1 and E1 must
// exist), one block per data row from row 2 with text in D or E; A number, B and C video notes,
// D Russian, E English, F voice status, H voice note. Only "xl/sharedStrings.xml" and
// "xl/worksheets/sheet1.xml" are read. Plain and synchronous: it runs on the import's background thread.
class XLSXReader final {
public:
    XLSXReader() = delete;

    // The blocks in ascending row order, possibly none. Throws BoothError (xlsxTemplate, xlsxTooBig),
    // FileReadCorruptError or XmlParseError.
    static std::vector<ScriptBlock> read(const std::filesystem::path& path);

    // Decompressed bytes allowed per member; exactly this many are accepted.
    static constexpr std::size_t partLimit = 16 * 1024 * 1024;
    // Bytes of text all blocks together may hold. A sheet may name one long shared string from every
    // row; without a bound a workbook of a few megabytes would expand into terabytes of script.
    static constexpr std::size_t scriptLimit = 64 * 1024 * 1024;

private:
    // One member's bytes. Nothing only when `optional` and the archive has no such member; every other
    // failure throws, whether optional or not.
    static std::optional<std::string> unzip(const std::filesystem::path& path, const char* entry, bool optional);
};

} // namespace qb

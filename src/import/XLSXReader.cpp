#include "import/XLSXReader.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "import/DecimalInteger.h"
#include "import/ImportErrors.h"
#include "import/SharedStringsParser.h"
#include "import/SheetParser.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

namespace {

// The row a cell reference names: its leading letters skipped, the rest read as a signed decimal.
// "D+5" and "D05" name row 5 too; their cells are still looked up only as "D5".
std::optional<std::int64_t> rowNumber(std::string_view reference)
{
    const auto length = std::int32_t(std::min<std::size_t>(reference.size(), INT32_MAX));
    std::int32_t offset = 0;
    while (offset < length) {
        std::int32_t next = offset;
        UChar32 c = 0;
        U8_NEXT(reference.data(), next, length, c);
        if (c < 0 || !u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
            break;
        offset = next;
    }
    return parseDecimalInteger(reference.substr(std::size_t(offset)));
}

// The data rows, each once, in ascending order.
std::vector<std::int64_t> dataRows(const SheetParser& sheet)
{
    std::vector<std::int64_t> rows;
    for (const auto& cell : sheet.cells()) {
        const auto row = rowNumber(cell.first);
        if (row && *row >= 2)
            rows.push_back(*row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::optional<std::string> optionalText(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

std::size_t sizeOf(std::optional<std::string_view> text)
{
    return text ? text->size() : 0;
}

} // namespace

std::vector<ScriptBlock> XLSXReader::read(const std::filesystem::path& path)
{
    SharedStringsParser sharedStrings;
    if (const auto bytes = unzip(path, "xl/sharedStrings.xml", true))
        parseXml(*bytes, sharedStrings);

    SheetParser sheet(std::move(sharedStrings.strings));
    {
        const auto bytes = unzip(path, "xl/worksheets/sheet1.xml", false);
        // An empty sheet member has no bytes to read a sheet from.
        if (!bytes || bytes->empty())
            throw FileReadCorruptError();
        parseXml(*bytes, sheet);
    }

    const std::vector<std::int64_t> rows = dataRows(sheet);

    if (!sheet.text("D1") || !sheet.text("E1"))
        throw BoothError(currentStrings().xlsxTemplate.str());

    std::vector<ScriptBlock> blocks;
    std::size_t scriptSize = 0;
    for (const std::int64_t r : rows) {
        const std::string row = std::to_string(r);
        const auto cell = [&](char column) { return sheet.text(column + row); };

        const std::string_view russian = cell('D').value_or("");
        const std::string_view english = cell('E').value_or("");
        if (russian.empty() && english.empty())
            continue;

        const auto a = cell('A');
        std::string number = a && !a->empty() ? std::string(*a) : std::to_string(r - 1);
        if (number.ends_with(".0"))
            number.resize(number.size() - 2);

        const auto b = cell('B'), c = cell('C'), f = cell('F'), h = cell('H');
        // Measured before anything is copied, so an amplifying sheet is refused at the limit.
        scriptSize += row.size() + number.size() + russian.size() + english.size() + sizeOf(b) + sizeOf(c) + sizeOf(f)
            + sizeOf(h);
        if (scriptSize > scriptLimit)
            throw BoothError(currentStrings().xlsxTooBig.str());

        blocks.push_back(ScriptBlock {
            .id = "row-" + row,
            .number = std::move(number),
            .videoRussian = optionalText(b),
            .videoEnglish = optionalText(c),
            .russian = std::string(russian),
            .english = std::string(english),
            .voiceStatus = optionalText(f),
            .voiceNote = optionalText(h),
        });
    }
    return blocks;
}

} // namespace qb

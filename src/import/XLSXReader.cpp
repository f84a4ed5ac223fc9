#include "import/XLSXReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

#include "import/ImportErrors.h"
#include "import/ScriptTemplate.h"
#include "import/SharedStringsParser.h"
#include "import/SheetParser.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

namespace {

using namespace scriptTemplate;

std::optional<std::string> optionalText(std::optional<std::string_view> text)
{
    if (!text) {
        return std::nullopt;
    }
    return std::string(*text);
}

std::size_t sizeOf(std::optional<std::string_view> text)
{
    return text ? text->size() : 0;
}

static_assert(std::ranges::all_of(blockFields, [](const BlockField& field) { return field.column <= columnH; }));

// The texts of a row's cells by column, up to H.
using RowTexts = std::array<std::optional<std::string_view>, columnH + 1>;

// The texts of the row `cell` is in; `cell` moves on to the first cell of the next row.
RowTexts rowTexts(
    const SheetParser& sheet, std::deque<Cell>::const_iterator& cell, std::deque<Cell>::const_iterator end)
{
    RowTexts column;
    const std::int64_t r = cell->row;
    for (; cell != end && cell->row == r; ++cell) {
        column[cell->column] = sheet.text(*cell);
    }
    return column;
}

// The number of rows with text in D or E.
std::size_t blockCount(const SheetParser& sheet)
{
    std::size_t count = 0;
    std::optional<std::int64_t> counted;
    for (const Cell& cell : sheet.cells()) {
        if (cell.row != counted && (cell.column == columnD || cell.column == columnE) && !sheet.text(cell).empty()) {
            counted = cell.row;
            ++count;
        }
    }
    return count;
}

// The block of data row `r`, nothing for a row without script text. `scriptSize` counts the text of the blocks
// so far; a row that takes it over the limit throws.
std::optional<ScriptBlock> blockOfRow(std::int64_t r, const RowTexts& column, std::size_t& scriptSize)
{
    if (column[columnD].value_or("").empty() && column[columnE].value_or("").empty()) {
        return std::nullopt;
    }

    const std::string row = std::to_string(r);
    const auto a = column[columnA];
    std::string number = a && !a->empty() ? std::string(*a) : std::to_string(r - 1);
    if (number.ends_with(".0")) {
        number.resize(number.size() - 2);
    }

    // The id and the number are made from the row; every other field is its column's text.
    const auto fromItsColumn = [](const BlockField& field) { return field.column != 0 && field.column != columnA; };
    // Measured before anything is copied, so an amplifying sheet is refused at the limit.
    scriptSize += row.size() + number.size();
    for (const BlockField& field : blockFields) {
        if (fromItsColumn(field)) {
            scriptSize += sizeOf(column[std::size_t(field.column)]);
        }
    }
    if (scriptSize > XLSXReader::scriptLimit) {
        throw BoothError(currentStrings().xlsxTooBig.str());
    }

    ScriptBlock block {.id = "row-" + row, .number = std::move(number), .russian = {}, .english = {}};
    for (const BlockField& field : blockFields) {
        if (!fromItsColumn(field)) {
            continue;
        }
        const std::optional<std::string_view> text = column[std::size_t(field.column)];
        if (field.text) {
            block.*field.text = std::string(text.value_or(""));
        } else {
            block.*field.optionalText = optionalText(text);
        }
    }
    return block;
}

} // namespace

std::vector<ScriptBlock> XLSXReader::read(const std::filesystem::path& path)
{
    SharedStringsParser sharedStrings;
    if (const auto bytes = unzip(path, "xl/sharedStrings.xml", true)) {
        parseXml(*bytes, sharedStrings);
    }

    SheetParser sheet(std::move(sharedStrings.strings));
    {
        const auto bytes = unzip(path, "xl/worksheets/sheet1.xml", false);
        // An empty sheet member has no bytes to read a sheet from.
        if (!bytes || bytes->empty()) {
            throw FileReadCorruptError();
        }
        parseXml(*bytes, sheet);
    }

    if (!sheet.hasHeaders()) {
        throw BoothError(currentStrings().xlsxTemplate.str());
    }

    const auto& cells = sheet.cells();
    std::vector<ScriptBlock> blocks;
    // A block is many times the size of the cells it comes from: the list is made as long as it needs to be
    // at once rather than doubled as it grows.
    blocks.reserve(blockCount(sheet));
    std::size_t scriptSize = 0;
    auto cell = cells.begin();
    while (cell != cells.end()) {
        const std::int64_t row = cell->row;
        const RowTexts texts = rowTexts(sheet, cell, cells.end());
        if (std::optional<ScriptBlock> block = blockOfRow(row, texts, scriptSize)) {
            blocks.push_back(std::move(*block));
        }
    }
    return blocks;
}

} // namespace qb

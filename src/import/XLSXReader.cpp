#include "import/XLSXReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

#include "import/ImportErrors.h"
#include "import/SharedStringsParser.h"
#include "import/SheetParser.h"
#include "localization/AppLanguage.h"
#include "model/BoothError.h"

namespace qb {

namespace {

// The template's columns.
constexpr std::int64_t columnA = 1, columnD = 4, columnE = 5, columnH = 8;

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
RowTexts rowTexts(std::deque<Cell>::const_iterator& cell, std::deque<Cell>::const_iterator end)
{
    RowTexts column;
    const std::int64_t r = cell->position.row;
    for (; cell != end && cell->position.row == r; ++cell) {
        if (cell->position.column <= columnH) {
            column[std::size_t(cell->position.column)] = cell->text;
        }
    }
    return column;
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

    if (!sheet.text({1, columnD}) || !sheet.text({1, columnE})) {
        throw BoothError(currentStrings().xlsxTemplate.str());
    }

    std::vector<ScriptBlock> blocks;
    std::size_t scriptSize = 0;
    const auto& cells = sheet.cells();
    auto cell = std::lower_bound(
        cells.begin(), cells.end(), CellPosition {2, 0}, [](const Cell& c, CellPosition p) { return c.position < p; });
    while (cell != cells.end()) {
        const std::int64_t row = cell->position.row;
        const RowTexts texts = rowTexts(cell, cells.end());
        if (std::optional<ScriptBlock> block = blockOfRow(row, texts, scriptSize)) {
            blocks.push_back(std::move(*block));
        }
    }
    return blocks;
}

} // namespace qb

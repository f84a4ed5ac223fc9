#include "import/SheetParser.h"

#include <algorithm>
#include <limits>

#include "import/CharacterEscapes.h"
#include "import/DecimalInteger.h"
#include "import/SpreadsheetML.h"

namespace qb {

namespace {

// A row number as workbooks write it: decimal digits from 1, without sign or leading zero.
std::optional<std::int64_t> parseRow(std::string_view digits)
{
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return std::nullopt;
    return parseDecimalInteger(digits);
}

// One to three capital letters (XFD is a workbook's last column), then the row: "D12". Cells are only
// ever looked up under such references, so "d12", "D012" or "D+12" place nothing.
std::optional<CellPosition> parseReference(std::string_view reference)
{
    constexpr std::size_t maxLetters = 3;
    std::int64_t column = 0;
    std::size_t letters = 0;
    while (
        letters < reference.size() && letters <= maxLetters && reference[letters] >= 'A' && reference[letters] <= 'Z')
        column = column * 26 + (reference[letters++] - 'A' + 1);
    if (letters == 0 || letters > maxLetters)
        return std::nullopt;
    const auto row = parseRow(reference.substr(letters));
    if (!row)
        return std::nullopt;
    return CellPosition {*row, column};
}

bool byPosition(const Cell& a, const Cell& b)
{
    return a.position < b.position;
}

} // namespace

SheetParser::SheetParser(std::vector<std::string> sharedStrings)
    : sharedStrings(std::move(sharedStrings))
{
}

void SheetParser::didStartElement(const XmlName& name, const XmlAttributes& attributes)
{
    if (isSpreadsheetElement(name, "row")) {
        if (const auto number = attributes.value("r"))
            row = parseRow(*number);
        else if (previousRow && *previousRow < std::numeric_limits<std::int64_t>::max())
            row = *previousRow + 1;
        else
            row = std::nullopt;
        previousRow = row;
        previousColumn = 0;
    } else if (isSpreadsheetElement(name, "c")) {
        if (const auto reference = attributes.value("r"))
            position = parseReference(*reference);
        else if (row && previousColumn)
            position = CellPosition {*row, *previousColumn + 1};
        else
            position = std::nullopt;
        previousColumn = position ? std::optional(position->column) : std::nullopt;
        type = attributes.value("t").value_or("");
        value.clear();
    } else if (isSpreadsheetElement(name, "v")) {
        readingValue = true;
    } else if (isSpreadsheetElement(name, "t")) {
        readingText = true;
        run.clear();
    }
}

void SheetParser::foundCharacters(std::string_view characters)
{
    if (readingText)
        run.append(characters);
    else if (readingValue)
        value.append(characters);
}

void SheetParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "v")) {
        readingValue = false;
    } else if (isSpreadsheetElement(name, "t")) {
        readingText = false;
        value += decodeCharacterEscapes(run);
    } else if (isSpreadsheetElement(name, "c")) {
        storeCell();
    } else if (isSpreadsheetElement(name, "row")) {
        row = std::nullopt;
    }
}

void SheetParser::storeCell()
{
    if (!position)
        return;

    std::string_view cellText;
    const auto index = type == "s" ? parseDecimalInteger(value) : std::nullopt;
    if (index && *index >= 0 && std::uint64_t(*index) < sharedStrings.size())
        cellText = sharedStrings[std::size_t(*index)];
    else if (!value.empty())
        cellText = ownTexts.emplace_back(value);

    if (!cells_.empty() && cells_.back().position >= *position)
        inOrder = false;
    cells_.push_back({*position, cellText});
}

void SheetParser::didEndDocument()
{
    // Writers put rows and cells in order; only a sheet that does not needs sorting, and only one that
    // writes a place twice has a cell to drop (the earlier one).
    if (inOrder)
        return;
    std::stable_sort(cells_.begin(), cells_.end(), byPosition);
    auto kept = cells_.begin();
    for (auto cell = cells_.begin(); cell != cells_.end(); ++cell) {
        const auto next = std::next(cell);
        if (next == cells_.end() || next->position != cell->position)
            *kept++ = *cell;
    }
    cells_.erase(kept, cells_.end());
}

std::optional<std::string_view> SheetParser::text(CellPosition at) const
{
    const auto found = std::lower_bound(
        cells_.begin(), cells_.end(), at, [](const Cell& cell, CellPosition p) { return cell.position < p; });
    if (found == cells_.end() || found->position != at)
        return std::nullopt;
    return found->text;
}

} // namespace qb

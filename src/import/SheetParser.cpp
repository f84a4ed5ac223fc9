#include "import/SheetParser.h"

#include <algorithm>
#include <limits>

#include "import/DecimalInteger.h"
#include "import/ScriptTemplate.h"
#include "import/SpreadsheetML.h"

namespace qb {

namespace {

// A row number as workbooks write it: decimal digits from 1, without sign or leading zero.
std::optional<std::int64_t> parseRow(std::string_view digits)
{
    if (digits.empty() || digits.front() < '1' || digits.front() > '9') {
        return std::nullopt;
    }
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
        letters < reference.size() && letters <= maxLetters && reference[letters] >= 'A' && reference[letters] <= 'Z') {
        column = column * 26 + (reference[letters++] - 'A' + 1);
    }
    if (letters == 0 || letters > maxLetters) {
        return std::nullopt;
    }
    const auto row = parseRow(reference.substr(letters));
    if (!row) {
        return std::nullopt;
    }
    return CellPosition {*row, column};
}

bool byPosition(const Cell& a, const Cell& b)
{
    return a.position() < b.position();
}

bool isDataCell(CellPosition position)
{
    return position.row >= scriptTemplate::firstDataRow && scriptTemplate::readsColumn(position.column);
}

} // namespace

SheetParser::SheetParser(TextList sharedStrings)
    : sharedStrings_(std::move(sharedStrings))
{
}

void SheetParser::didStartElement(const XmlName& name, const XmlAttributes& attributes)
{
    if (isSpreadsheetElement(name, "row")) {
        if (const auto number = attributes.value("r")) {
            row_ = parseRow(*number);
        } else if (previousRow_ && *previousRow_ < std::numeric_limits<std::int64_t>::max()) {
            row_ = *previousRow_ + 1;
        } else {
            row_ = std::nullopt;
        }
        previousRow_ = row_;
        previousColumn_ = 0;
    } else if (isSpreadsheetElement(name, "c")) {
        if (const auto reference = attributes.value("r")) {
            position_ = parseReference(*reference);
        } else if (row_ && previousColumn_) {
            position_ = CellPosition {*row_, *previousColumn_ + 1};
        } else {
            position_ = std::nullopt;
        }
        previousColumn_ = position_ ? std::optional(position_->column) : std::nullopt;
        dataCell_ = position_ && isDataCell(*position_);
        const auto type = attributes.value("t");
        sharedIndex_ = type == "s";
        formulaString_ = type == "str";
        ownTexts_.dropOpen();
        valueStart_ = textStart_ = ownTexts_.end();
    } else if (const bool inlineText = isSpreadsheetElement(name, "t"); inlineText || isSpreadsheetElement(name, "v")) {
        // A "v" or "t" inside another continues the text already being read.
        if (!readingValue_) {
            readingValue_ = true;
            // A formula's string result is written with the same escapes as an inline string.
            escapedText_ = inlineText || formulaString_;
        }
    }
}

void SheetParser::foundCharacters(std::string_view characters)
{
    // The text of a cell the template does not read is never stored, so it need not be kept.
    if (readingValue_ && dataCell_) {
        ownTexts_.append(characters);
    }
}

void SheetParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "v") || isSpreadsheetElement(name, "t")) {
        // Only the first end of nested elements finishes a text; the enclosing ones find nothing left to add.
        if (readingValue_) {
            if (escapedText_) {
                ownTexts_.decodeEscapes(textStart_);
            }
            textStart_ = ownTexts_.end();
        }
        readingValue_ = false;
    } else if (isSpreadsheetElement(name, "c")) {
        storeCell();
    } else if (isSpreadsheetElement(name, "row")) {
        row_ = std::nullopt;
    }
}

void SheetParser::storeCell()
{
    if (!position_) {
        return;
    }
    if (position_->row == scriptTemplate::headerRow) {
        headerD_ = headerD_ || position_->column == scriptTemplate::columnD;
        headerE_ = headerE_ || position_->column == scriptTemplate::columnE;
    }
    if (!dataCell_) {
        return;
    }

    Cell cell {.row = position_->row, .column = std::uint8_t(position_->column)};
    const std::string_view value = ownTexts_.bytes(valueStart_, textStart_);
    const auto index = sharedIndex_ ? parseDecimalInteger(value) : std::nullopt;
    if (index && *index >= 0 && std::uint64_t(*index) < sharedStrings_.size()) {
        cell.kind = CellText::shared;
        cell.text = std::uint32_t(*index);
    } else if (!value.empty()) {
        cell.kind = CellText::own;
        cell.text = ownTexts_.add(valueStart_, textStart_);
    }
    place(cell);
}

void SheetParser::place(const Cell& cell)
{
    const CellPosition at = cell.position();
    if (!cells_.empty() && cells_.back().position() == at) {
        cells_.back() = cell;
        return;
    }
    // While every cell so far lies before this one, none is left for an empty one to replace.
    if (cell.kind == CellText::empty && scriptTemplate::emptyReadsAsAbsent(at.column) && inOrder_
        && (cells_.empty() || cells_.back().position() < at)) {
        return;
    }
    if (!cells_.empty() && cells_.back().position() > at) {
        inOrder_ = false;
    }
    cells_.push_back(cell);
}

void SheetParser::didEndDocument()
{
    ownTexts_.dropOpen();
    // Writers put rows and cells in order; only a sheet that does not needs sorting, and only one that
    // writes a place twice has a cell to drop (the earlier one).
    if (inOrder_) {
        return;
    }
    std::stable_sort(cells_.begin(), cells_.end(), byPosition);
    auto kept = cells_.begin();
    for (auto cell = cells_.begin(); cell != cells_.end(); ++cell) {
        const auto next = std::next(cell);
        if (next == cells_.end() || next->position() != cell->position()) {
            *kept++ = *cell;
        }
    }
    cells_.erase(kept, cells_.end());
}

std::string_view SheetParser::text(const Cell& cell) const
{
    switch (cell.kind) {
    case CellText::shared:
        return sharedStrings_[cell.text];
    case CellText::own:
        return ownTexts_[cell.text];
    case CellText::empty:
        break;
    }
    return {};
}

} // namespace qb

#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "import/TextList.h"
#include "import/XmlParser.h"

namespace qb {

// A cell's place in a sheet: row 1, column 1 (A) is the top left.
struct CellPosition {
    std::int64_t row = 0;
    std::int64_t column = 0;

    friend auto operator<=>(const CellPosition&, const CellPosition&) = default;
};

// Where a cell's text is kept.
enum class CellText : std::uint8_t {
    empty, // a cell that is present without a value
    shared, // the shared string of that number
    own, // the sheet's own text of that number
};

// One cell of a data row. Small, since a sheet of 16 MiB can place millions of cells.
struct Cell {
    std::int64_t row = 0;
    std::uint32_t text = 0; // the number of its text, unless empty
    std::uint8_t column = 0;
    CellText kind = CellText::empty;

    CellPosition position() const { return {row, column}; }
};

// Reads of a worksheet what the script template uses (ScriptTemplate.h): whether the header cells exist, and
// the cells of the data rows in the columns read, resolving shared-string indices through the list it is made
// with and decoding the character escapes of string texts (inline strings and formulas' string results).
// A cell is placed by its reference ("D12"); one written without a reference takes the column after the
// cell before it, in the row being read, and a row written without a number is the one after the row
// before it. Serves one parse.
class SheetParser final : public XmlParserDelegate {
public:
    explicit SheetParser(TextList sharedStrings);
    SheetParser(const SheetParser&) = delete;
    SheetParser& operator=(const SheetParser&) = delete;

    // The texts of a part are no longer than the part, unless entities lengthen them.
    void didStartDocument(std::size_t size) override { ownTexts_.reserve(size, 0); }
    void didStartElement(const XmlName& name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(const XmlName& name) override;
    void didEndDocument() override;

    // Whether the sheet has both header cells, whatever they hold.
    bool hasHeaders() const { return headerD_ && headerE_; }

    // The data rows' cells once the document has ended: in row order, within a row in column order, one per
    // position (the last one written there), except that an empty cell may be left out where it reads as no
    // cell. Sorted rather than hashed, since the positions come from the file and any fixed hash of them
    // could be made to collide. A shared-string cell refers to its entry of the list instead of copying it,
    // so a sheet that uses one long string in every row costs one copy, not one per row.
    const std::deque<Cell>& cells() const { return cells_; }
    std::string_view text(const Cell& cell) const;

private:
    void storeCell();
    void place(const Cell& cell);

    const TextList sharedStrings_;
    TextList ownTexts_;
    std::deque<Cell> cells_; // a deque, so a long sheet grows without copying what it has read
    bool inOrder_ = true; // whether each cell stored lies after the one before
    bool headerD_ = false;
    bool headerE_ = false;

    // Nothing where a malformed reference or row number leaves a place unknown; the cells that would
    // follow from it are dropped.
    std::optional<std::int64_t> row_; // the row being read
    std::optional<std::int64_t> previousRow_ = 0;
    std::optional<std::int64_t> previousColumn_; // of the cell before, in the row being read
    std::optional<CellPosition> position_; // of the cell being read

    // Of the cell being read: whether its text is kept, its type, and its value (the texts of its "v" and
    // "t", in order) as the open bytes of `ownTexts_` from `valueStart_` to `textStart_`; the "v" or "t"
    // being read follows, added to the value when it ends.
    bool dataCell_ = false;
    bool sharedIndex_ = false;
    bool formulaString_ = false;
    std::size_t valueStart_ = 0;
    std::size_t textStart_ = 0;
    bool readingValue_ = false;
    bool escapedText_ = false; // whether the text being read holds a string's character escapes
};

} // namespace qb

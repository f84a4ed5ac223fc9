#pragma once

#include <compare>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/XmlParser.h"

namespace qb {

// A cell's place in a sheet: row 1, column 1 (A) is the top left.
struct CellPosition {
    std::int64_t row = 0;
    std::int64_t column = 0;

    friend auto operator<=>(const CellPosition&, const CellPosition&) = default;
};

struct Cell {
    CellPosition position;
    std::string_view text; // empty for a cell that is present without a value
};

// Turns a worksheet into its cells, resolving shared-string indices through the list it is made with
// and decoding the character escapes of string texts (inline strings and formulas' string results).
// A cell is placed by its reference ("D12"); one written without a reference takes the column after the
// cell before it, in the row being read, and a row written without a number is the one after the row
// before it. Serves one parse.
class SheetParser final : public XmlParserDelegate {
public:
    explicit SheetParser(std::vector<std::string> sharedStrings);
    // The cells' texts point into the parser's own storage, so it stays where it is made.
    SheetParser(const SheetParser&) = delete;
    SheetParser& operator=(const SheetParser&) = delete;

    void didStartElement(const XmlName& name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(const XmlName& name) override;
    void didEndDocument() override;

    // The text of the cell at `position`, nothing when there is none.
    std::optional<std::string_view> text(CellPosition position) const;

    // Every cell once the document has ended: in row order, within a row in column order, one per
    // position (the last one written there). Sorted rather than hashed, since the positions come from
    // the file and any fixed hash of them could be made to collide. A shared-string cell refers to its
    // entry of the list instead of copying it, so a sheet that uses one long string in every row costs
    // one copy, not one per row.
    const std::deque<Cell>& cells() const { return cells_; }

private:
    void storeCell();

    const std::vector<std::string> sharedStrings_;
    std::deque<Cell> cells_; // a deque, so a long sheet grows without copying what it has read
    bool inOrder_ = true;
    std::deque<std::string> ownTexts_; // a deque never moves what it holds, so the views stay valid

    // Nothing where a malformed reference or row number leaves a place unknown; the cells that would
    // follow from it are dropped.
    std::optional<std::int64_t> row_; // the row being read
    std::optional<std::int64_t> previousRow_ = 0;
    std::optional<std::int64_t> previousColumn_; // of the cell before, in the row being read
    std::optional<CellPosition> position_; // of the cell being read

    std::string type_;
    std::string value_; // of the cell being read: its "v" and its inline string's "t" texts, in order
    std::string text_; // of the "v" or "t" being read, added to the value when it ends
    bool readingValue_ = false;
    bool escapedText_ = false; // whether `text_` holds a string's character escapes, to be decoded
};

} // namespace qb

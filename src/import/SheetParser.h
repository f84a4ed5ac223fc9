#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "import/XmlParser.h"

namespace qb {

// Turns a worksheet into a map from cell reference ("D12", as written) to cell text, resolving
// shared-string indices through the list it is made with. Serves one parse.
class SheetParser final : public XmlParserDelegate {
public:
    explicit SheetParser(std::vector<std::string> sharedStrings);
    // The map's texts point into the parser's own storage, so it stays where it is made.
    SheetParser(const SheetParser&) = delete;
    SheetParser& operator=(const SheetParser&) = delete;

    void didStartElement(const XmlName& name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(const XmlName& name) override;

    // The text of a cell, empty for a cell that is present without a value, nothing when absent.
    std::optional<std::string_view> text(const std::string& cellReference) const;

    // Every stored cell. A shared-string cell refers to its entry of the list instead of copying it,
    // so a sheet that uses one long string in every row costs one copy, not one per row.
    const std::unordered_map<std::string, std::string_view>& cells() const { return cells_; }

private:
    void storeCell();

    const std::vector<std::string> sharedStrings;
    std::unordered_map<std::string, std::string_view> cells_;
    std::deque<std::string> ownTexts; // a deque never moves what it holds, so the views stay valid

    std::string reference;
    std::string type;
    std::string value;
    bool readingValue = false;
};

} // namespace qb

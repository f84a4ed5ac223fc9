#pragma once

#include <string>
#include <vector>

#include "import/XmlParser.h"

namespace qb {

// Collects a workbook's shared-string table: the text of every "si", its "t" runs joined (rich-text
// and phonetic runs alike) with their character escapes decoded, in document order. Serves one parse.
class SharedStringsParser final : public XmlParserDelegate {
public:
    SharedStringsParser() = default;
    SharedStringsParser(const SharedStringsParser&) = delete;
    SharedStringsParser& operator=(const SharedStringsParser&) = delete;

    void didStartElement(const XmlName& name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(const XmlName& name) override;

    // A shared-string index is a position in this list.
    std::vector<std::string> strings;

private:
    std::string text_;
    std::string run_; // of the "t" being read, decoded when it ends
    bool insideText_ = false;
};

} // namespace qb

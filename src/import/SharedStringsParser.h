#pragma once

#include <cstddef>

#include "import/TextList.h"
#include "import/XmlParser.h"

namespace qb {

// Collects a workbook's shared-string table: the text of every "si", its "t" runs joined (rich-text
// and phonetic runs alike) with their character escapes decoded, in document order. Serves one parse.
class SharedStringsParser final : public XmlParserDelegate {
public:
    SharedStringsParser() = default;
    SharedStringsParser(const SharedStringsParser&) = delete;
    SharedStringsParser& operator=(const SharedStringsParser&) = delete;

    // The texts of a part are no longer than the part, and an "si" takes five bytes ("<si/>"), unless
    // entities lengthen them.
    void didStartDocument(std::size_t size) override { strings.reserve(size, size / 5); }
    void didStartElement(const XmlName& name, const XmlAttributes& attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(const XmlName& name) override;

    // A shared-string index is a number in this list.
    TextList strings;

private:
    // The text of the "si" being read runs from `textStart_` to `runStart_`, and the "t" being read from
    // there to the end of the list's bytes, decoded when it ends.
    std::size_t textStart_ = 0;
    std::size_t runStart_ = 0;
    bool insideText_ = false;
};

} // namespace qb

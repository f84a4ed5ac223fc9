#include "import/SharedStringsParser.h"

#include "import/CharacterEscapes.h"
#include "import/SpreadsheetML.h"

namespace qb {

void SharedStringsParser::didStartElement(const XmlName& name, const XmlAttributes&)
{
    if (isSpreadsheetElement(name, "si")) {
        text_.clear();
        run_.clear();
    } else if (isSpreadsheetElement(name, "t")) {
        // A "t" inside a "t" continues the text already being read.
        insideText_ = true;
    }
}

void SharedStringsParser::foundCharacters(std::string_view characters)
{
    if (insideText_) {
        run_.append(characters);
    }
}

void SharedStringsParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "t")) {
        // Only the first end of nested "t"s finishes a text; the enclosing ones find nothing left to add.
        if (insideText_) {
            text_ += decodeCharacterEscapes(run_);
            run_.clear();
        }
        insideText_ = false;
    } else if (isSpreadsheetElement(name, "si")) {
        strings.push_back(text_);
    }
}

} // namespace qb

#include "import/SharedStringsParser.h"

#include "import/SpreadsheetML.h"

namespace qb {

void SharedStringsParser::didStartElement(const XmlName& name, const XmlAttributes&)
{
    if (isSpreadsheetElement(name, "si")) {
        strings.dropOpen();
        textStart_ = runStart_ = strings.end();
    } else if (isSpreadsheetElement(name, "t")) {
        // A "t" inside a "t" continues the text already being read.
        insideText_ = true;
    }
}

void SharedStringsParser::foundCharacters(std::string_view characters)
{
    if (insideText_) {
        strings.append(characters);
    }
}

void SharedStringsParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "t")) {
        // Only the first end of nested "t"s finishes a text; the enclosing ones find nothing left to add.
        if (insideText_) {
            strings.decodeEscapes(runStart_);
            runStart_ = strings.end();
        }
        insideText_ = false;
    } else if (isSpreadsheetElement(name, "si")) {
        // An "si" that ends inside another leaves its text to the enclosing one, which adds it again with
        // whatever follows.
        strings.add(textStart_, runStart_);
    }
}

} // namespace qb

#include "import/SharedStringsParser.h"

#include "import/CharacterEscapes.h"
#include "import/SpreadsheetML.h"

namespace qb {

void SharedStringsParser::didStartElement(const XmlName& name, const XmlAttributes&)
{
    if (isSpreadsheetElement(name, "si")) {
        text_.clear();
    } else if (isSpreadsheetElement(name, "t")) {
        insideText_ = true;
        run_.clear();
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
        insideText_ = false;
        text_ += decodeCharacterEscapes(run_);
    } else if (isSpreadsheetElement(name, "si")) {
        strings.push_back(text_);
    }
}

} // namespace qb

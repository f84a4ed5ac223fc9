#include "import/SharedStringsParser.h"

#include "import/CharacterEscapes.h"
#include "import/SpreadsheetML.h"

namespace qb {

void SharedStringsParser::didStartElement(const XmlName& name, const XmlAttributes&)
{
    if (isSpreadsheetElement(name, "si")) {
        text.clear();
    } else if (isSpreadsheetElement(name, "t")) {
        insideText = true;
        run.clear();
    }
}

void SharedStringsParser::foundCharacters(std::string_view characters)
{
    if (insideText)
        run.append(characters);
}

void SharedStringsParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "t")) {
        insideText = false;
        text += decodeCharacterEscapes(run);
    } else if (isSpreadsheetElement(name, "si")) {
        strings.push_back(text);
    }
}

} // namespace qb

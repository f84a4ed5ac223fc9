#include "import/SharedStringsParser.h"

#include "import/SpreadsheetML.h"

namespace qb {

void SharedStringsParser::didStartElement(const XmlName& name, const XmlAttributes&)
{
    if (isSpreadsheetElement(name, "si"))
        text.clear();
    else if (isSpreadsheetElement(name, "t"))
        insideText = true;
}

void SharedStringsParser::foundCharacters(std::string_view characters)
{
    if (insideText)
        text.append(characters);
}

void SharedStringsParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "t"))
        insideText = false;
    else if (isSpreadsheetElement(name, "si"))
        strings.push_back(text);
}

} // namespace qb

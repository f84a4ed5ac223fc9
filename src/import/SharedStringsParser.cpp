#include "import/SharedStringsParser.h"

namespace qb {

void SharedStringsParser::didStartElement(std::string_view name, const XmlAttributes&)
{
    if (name == "si")
        text.clear();
    else if (name == "t")
        insideText = true;
}

void SharedStringsParser::foundCharacters(std::string_view characters)
{
    if (insideText)
        text.append(characters);
}

void SharedStringsParser::didEndElement(std::string_view name)
{
    if (name == "t")
        insideText = false;
    else if (name == "si")
        strings.push_back(text);
}

} // namespace qb

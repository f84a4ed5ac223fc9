#include "import/SheetParser.h"

#include "import/DecimalInteger.h"
#include "import/SpreadsheetML.h"

namespace qb {

SheetParser::SheetParser(std::vector<std::string> sharedStrings)
    : sharedStrings(std::move(sharedStrings))
{
}

void SheetParser::didStartElement(const XmlName& name, const XmlAttributes& attributes)
{
    if (isSpreadsheetElement(name, "c")) {
        reference = attributes.value("r").value_or("");
        type = attributes.value("t").value_or("");
        value.clear();
    } else if (isSpreadsheetElement(name, "v") || isSpreadsheetElement(name, "t")) {
        readingValue = true;
    }
}

void SheetParser::foundCharacters(std::string_view characters)
{
    if (readingValue)
        value.append(characters);
}

void SheetParser::didEndElement(const XmlName& name)
{
    if (isSpreadsheetElement(name, "v") || isSpreadsheetElement(name, "t"))
        readingValue = false;
    else if (isSpreadsheetElement(name, "c"))
        storeCell();
}

void SheetParser::storeCell()
{
    if (reference.empty())
        return;

    std::string_view cellText;
    const auto index = type == "s" ? parseDecimalInteger(value) : std::nullopt;
    if (index && *index >= 0 && std::uint64_t(*index) < sharedStrings.size())
        cellText = sharedStrings[std::size_t(*index)];
    else if (!value.empty())
        cellText = ownTexts.emplace_back(value);

    cells_.insert_or_assign(reference, cellText);
}

std::optional<std::string_view> SheetParser::text(const std::string& cellReference) const
{
    const auto found = cells_.find(cellReference);
    if (found == cells_.end())
        return std::nullopt;
    return found->second;
}

} // namespace qb

#pragma once

#include <string_view>

#include "import/XmlParser.h"

namespace qb {

// Whether `name` is the workbook element `localName`: in the namespace of transitional or of strict
// SpreadsheetML, under whatever prefix, or in no namespace at all.
inline bool isSpreadsheetElement(const XmlName& name, std::string_view localName)
{
    return name.localName == localName
        && (name.namespaceURI.empty()
            || name.namespaceURI == "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
            || name.namespaceURI == "http://purl.oclc.org/ooxml/spreadsheetml/main");
}

} // namespace qb

#pragma once

#include <stdexcept>
#include <string>

namespace qb {

// A workbook that cannot be read as one: no ZIP archive, not a regular file, or a member that is
// missing where it is required, damaged or encrypted. Its text is the platform's own, fixed and not
// translated, as the system's file-format error is.
class FileReadCorruptError final : public std::runtime_error {
public:
    FileReadCorruptError()
        : std::runtime_error("The file couldn’t be opened because it isn’t in the correct format.")
    {
    }
};

// An XML part that is not well-formed; the text is the XML parser's own, with the position.
class XmlParseError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qb

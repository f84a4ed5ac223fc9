#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace qb {

// The name of an element as namespaces resolve it: whatever prefix was written, or none.
struct XmlName {
    std::string_view namespaceURI; // empty for an element in no namespace
    std::string_view localName;
};

// The attributes of one element, values decoded. An attribute without a prefix is found under its plain
// name; one with a prefix belongs to a namespace and is never found that way.
class XmlAttributes final {
public:
    explicit XmlAttributes(const char** pairs)
        : pairs_(pairs)
    {
    }

    std::optional<std::string_view> value(std::string_view name) const;

private:
    const char** pairs_;
};

// The events a streaming parse reports, in document order.
class XmlParserDelegate {
public:
    virtual ~XmlParserDelegate() = default;

    virtual void didStartElement(const XmlName& name, const XmlAttributes& attributes) = 0;
    // One text node may come in several runs; CDATA sections come as ordinary characters.
    virtual void foundCharacters(std::string_view characters) = 0;
    virtual void didEndElement(const XmlName& name) = 0;
    // Before any other event: the size of the document, so that a delegate keeping its text can make room
    // for it at once rather than grow into it.
    virtual void didStartDocument(std::size_t size) { static_cast<void>(size); }
    // The whole document was read and is well-formed.
    virtual void didEndDocument() { }
};

// Parses a whole document, feeding its events to the delegate. Throws XmlParseError when the document
// is not well-formed (an empty one included), uses a namespace prefix it never declares, or nests
// elements more than 32 deep. Internal entities
// are expanded, but a document they would inflate to more than twice its size (past expat's 8 MiB
// threshold) is refused; external entities are never loaded.
void parseXml(std::string_view document, XmlParserDelegate& delegate);

} // namespace qb

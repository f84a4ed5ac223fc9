#include "import/XmlParser.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <string>

// The amplification settings are declared only under XML_DTD, with which Debian's expat is built.
#ifndef XML_DTD
#define XML_DTD 1
#endif
#include <expat.h>

#include "import/ImportErrors.h"

namespace qb {

std::optional<std::string_view> XmlAttributes::value(std::string_view name) const
{
    for (const char** pair = pairs_; pair && pair[0]; pair += 2) {
        if (name == pair[0]) {
            return std::string_view(pair[1]);
        }
    }
    return std::nullopt;
}

namespace {

// Expat joins a namespace and a local name with this; a local name never holds it.
constexpr char namespaceSeparator = '\n';

XmlName splitName(std::string_view expanded)
{
    const auto separator = expanded.rfind(namespaceSeparator);
    if (separator == std::string_view::npos) {
        return {{}, expanded};
    }
    return {expanded.substr(0, separator), expanded.substr(separator + 1)};
}

constexpr float maxAmplification = 2.0F;
// The template's deepest text lies seven elements down (worksheet, sheetData, row, c, is, r, t), and
// what real writers nest deepest (form controls inside alternate content) about a dozen. Expat keeps
// every open element, so without a bound a few kilobytes of compressed never-closed tags cost
// gigabytes.
constexpr int maxDepth = 32;

struct ParserDeleter {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The C callbacks must not let an exception unwind through expat: the first one is kept and the parse
// stopped, and it is rethrown once expat has returned.
XmlParseError parseError(XML_Parser parser, const char* text)
{
    return XmlParseError(std::string("XML error at line ") + std::to_string(XML_GetCurrentLineNumber(parser))
        + ", column " + std::to_string(XML_GetCurrentColumnNumber(parser)) + ": " + text);
}

struct Session {
    XML_Parser parser;
    XmlParserDelegate& delegate;
    std::exception_ptr failure;
    int depth = 0;

    template <typename Event> void deliver(Event&& event)
    {
        if (failure) {
            return;
        }
        try {
            event();
        } catch (...) {
            failure = std::current_exception();
            XML_StopParser(parser, XML_FALSE);
        }
    }
};

void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& session = *static_cast<Session*>(data);
    session.deliver([&] {
        if (++session.depth > maxDepth) {
            throw parseError(session.parser, "elements nested too deeply");
        }
        session.delegate.didStartElement(splitName(name), XmlAttributes(attributes));
    });
}

void XMLCALL characters(void* data, const XML_Char* text, int length)
{
    auto& session = *static_cast<Session*>(data);
    session.deliver([&] { session.delegate.foundCharacters(std::string_view(text, std::size_t(length))); });
}

void XMLCALL endElement(void* data, const XML_Char* name)
{
    auto& session = *static_cast<Session*>(data);
    --session.depth;
    session.deliver([&] { session.delegate.didEndElement(splitName(name)); });
}

[[noreturn]] void throwParseError(XML_Parser parser)
{
    const char* text = XML_ErrorString(XML_GetErrorCode(parser));
    throw parseError(parser, text ? text : "malformed document");
}

} // namespace

void parseXml(std::string_view document, XmlParserDelegate& delegate)
{
    // Writers differ in the prefix they give the same element ("x:c", "c"); only its namespace tells.
    std::unique_ptr<XML_ParserStruct, ParserDeleter> owner(XML_ParserCreateNS(nullptr, namespaceSeparator));
    if (!owner) {
        throw std::bad_alloc();
    }
    XML_Parser parser = owner.get();

    Session session {parser, delegate, nullptr};
    XML_SetUserData(parser, &session);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characters);
    // Parameter entities (and with them any external DTD) stay unread; no external entity handler is
    // installed, so an external entity reference is skipped rather than fetched.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // Expat's own bound lets entities inflate a document a hundredfold past 8 MiB: a 16 MiB part that
    // compresses to kilobytes would become gigabytes of text. A workbook's parts use no entities of
    // their own, so their expansion may at most double a document.
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, maxAmplification);

    delegate.didStartDocument(document.size());
    // Expat copies what it is given into a buffer of its own before parsing it: given in small pieces, the
    // copy stays small instead of doubling a part of 16 MiB.
    constexpr std::size_t maxChunk = 64 * 1024;
    do {
        const std::size_t length = std::min(document.size(), maxChunk);
        const bool last = length == document.size();
        const XML_Status status = XML_Parse(parser, document.data(), int(length), last ? XML_TRUE : XML_FALSE);
        if (session.failure) {
            std::rethrow_exception(session.failure);
        }
        if (status != XML_STATUS_OK) {
            throwParseError(parser);
        }
        document.remove_prefix(length);
    } while (!document.empty());
    delegate.didEndDocument();
}

} // namespace qb

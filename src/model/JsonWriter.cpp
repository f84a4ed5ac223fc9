// Writing the JSON forms the way every project file is written.
#include <algorithm>
#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>
#include <unicode/utf8.h>

#include "model/Json.h"
#include "model/JsonDate.h"

namespace qb::json {
namespace {

// A block's fields in the order they are written: ascending by key.
constexpr std::array<std::size_t, blockFields.size()> writtenOrder = [] {
    std::array<std::size_t, blockFields.size()> order {};
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
        [](std::size_t a, std::size_t b) { return blockFields[a].key < blockFields[b].key; });
    return order;
}();

// Writes the records straight into text, member by member: two spaces of indent a level, a member a line, the
// string escapes of the JSON library's writer with "/" escaped too.
class Writer final {
public:
    std::string take() { return std::move(out_); }

    void script(const std::vector<ScriptBlock>& blocks)
    {
        list(blocks, 0, [this](const ScriptBlock& record, int level) { block(record, level); });
    }

    void manifest(const std::vector<Take>& takes, const ManifestEdit& edit)
    {
        out_ += "{\n  \"takes\": ";
        if (takes.empty() && edit.appended == nullptr) {
            out_ += "[]";
        } else {
            out_ += "[\n";
            auto flipped = edit.flipped.begin();
            for (std::size_t i = 0; i < takes.size(); ++i) {
                const bool flip = flipped != edit.flipped.end() && *flipped == i;
                flipped += flip ? 1 : 0;
                listed(i);
                take(takes[i], 2, takes[i].selected != flip);
            }
            if (edit.appended != nullptr) {
                listed(takes.size());
                take(*edit.appended, 2);
            }
            out_ += "\n  ]";
        }
        out_ += "\n}";
    }

    // An array of records at `level`: "[]" when empty, else a record a line, each one level deeper.
    template <typename Record, typename WriteRecord>
    void list(const std::vector<Record>& records, int level, WriteRecord writeRecord)
    {
        if (records.empty()) {
            out_ += "[]";
            return;
        }
        out_ += "[\n";
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0) {
                out_ += ",\n";
            }
            indent(level + 1);
            writeRecord(records[i], level + 1);
        }
        out_ += '\n';
        indent(level);
        out_ += ']';
    }

    // An absent optional field writes no member at all.
    void block(const ScriptBlock& block, int level)
    {
        beginObject();
        for (const std::size_t i : writtenOrder) {
            const BlockField& field = blockFields[i];
            if (field.text) {
                textMember(field.key, block.*field.text, level + 1);
            } else if (const std::optional<std::string>& value = block.*field.optionalText) {
                textMember(field.key, *value, level + 1);
            }
        }
        endObject(level);
    }

    void take(const Take& take, int level) { this->take(take, level, take.selected); }

    void take(const Take& take, int level, bool selected)
    {
        beginObject();
        textMember("blockID", take.blockID, level + 1);
        // A date needs no escape.
        member("createdAt", level + 1);
        char date[dateLength];
        writeDate(take.createdAt, date);
        out_ += '"';
        out_.append(date, dateLength);
        out_ += '"';
        textMember("fileName", take.fileName, level + 1);
        textMember("id", take.id.text(), level + 1);
        member("selected", level + 1);
        out_ += selected ? "true" : "false";
        endObject(level);
    }

private:
    // The separator and indent of the manifest's record at `i`.
    void listed(std::size_t i) { out_ += i > 0 ? ",\n    " : "    "; }

    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    void beginObject()
    {
        out_ += '{';
        firstMember_ = true;
    }

    void endObject(int level)
    {
        out_ += '\n';
        indent(level);
        out_ += '}';
    }

    void member(std::string_view key, int level)
    {
        out_ += firstMember_ ? "\n" : ",\n";
        firstMember_ = false;
        indent(level);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
    }

    void textMember(std::string_view key, std::string_view value, int level)
    {
        member(key, level);
        text(value);
    }

    // A JSON string: the escapes of the library's writer, "/" as "\/", everything else as it stands.
    void text(std::string_view value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(value.data());
        const std::size_t size = value.size();
        out_ += '"';
        std::size_t i = 0;
        while (i < size) {
            // A run that needs no escape is copied whole.
            const std::size_t run = i;
            while (i < size && bytes[i] >= 0x20 && bytes[i] != '"' && bytes[i] != '\\' && bytes[i] != '/') {
                if (bytes[i] < 0x80) {
                    ++i;
                    continue;
                }
                UChar32 c = 0;
                U8_NEXT(bytes, i, size, c);
                if (c < 0) {
                    libraryRefuses(value);
                    return;
                }
            }
            out_.append(value.substr(run, i - run));
            if (i == size) {
                break;
            }
            const std::uint8_t c = bytes[i++];
            switch (c) {
            case '\b':
                out_ += "\\b";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\f':
                out_ += "\\f";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '/':
                out_ += "\\/";
                break;
            default:
                out_ += "\\u00";
                out_ += hex[c >> 4];
                out_ += hex[c & 0xF];
            }
        }
        out_ += '"';
    }

    // Ill-formed UTF-8: the library's writer refuses the text with its own error, which names the byte, and
    // that is what the caller gets.
    [[noreturn]] void libraryRefuses(std::string_view value)
    {
        nlohmann::json(std::string(value)).dump();
        throw nlohmann::json::type_error::create(316, "invalid UTF-8 text", nullptr);
    }

    std::string out_;
    bool firstMember_ = false;
};

} // namespace

std::string writeScript(const std::vector<ScriptBlock>& blocks)
{
    Writer writer;
    writer.script(blocks);
    return writer.take();
}

std::string writeManifest(const std::vector<Take>& takes)
{
    return writeManifest(takes, {});
}

std::string writeManifest(const std::vector<Take>& takes, const ManifestEdit& edit)
{
    Writer writer;
    writer.manifest(takes, edit);
    return writer.take();
}

std::string writeTake(const Take& take)
{
    Writer writer;
    writer.take(take, 0);
    return writer.take();
}

} // namespace qb::json

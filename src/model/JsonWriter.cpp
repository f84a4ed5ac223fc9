// Writing the JSON forms the way every project file is written.
#include "model/Json.h"

#include "platform/Text.h"

namespace qb::json {
namespace {

using nlohmann::json;

// Writes the records straight into text, member by member, exactly as dump(2) of their value tree with
// "/" escaped would: the project files are the same whichever way they were written.
class Writer final {
public:
    // False once a text was not well-formed UTF-8; the text written is then of no use.
    bool ok() const { return ok_; }
    std::string take() { return std::move(out_); }

    void script(const std::vector<ScriptBlock>& blocks)
    {
        list(blocks, 0, [this](const ScriptBlock& record, int level) { block(record, level); });
    }

    void manifest(const std::vector<Take>& takes)
    {
        out_ += "{\n  \"takes\": ";
        list(takes, 1, [this](const Take& record, int level) { take(record, level); });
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

    // Members in ascending order of their keys, as the value tree keeps them.
    void block(const ScriptBlock& block, int level)
    {
        out_ += "{\n";
        textMember("english", block.english, level + 1, false);
        textMember("id", block.id, level + 1, false);
        textMember("number", block.number, level + 1, false);
        const std::optional<std::string>* optionals[]
            = {&block.videoEnglish, &block.videoRussian, &block.voiceNote, &block.voiceStatus};
        const std::string_view optionalKeys[] = {"videoEnglish", "videoRussian", "voiceNote", "voiceStatus"};
        std::size_t last = 4;
        for (std::size_t i = 0; i < 4; ++i) {
            if (optionals[i]->has_value()) {
                last = i;
            }
        }
        textMember("russian", block.russian, level + 1, last == 4);
        for (std::size_t i = 0; i < 4; ++i) {
            if (optionals[i]->has_value()) {
                textMember(optionalKeys[i], **optionals[i], level + 1, i == last);
            }
        }
        out_ += '\n';
        indent(level);
        out_ += '}';
    }

    void take(const Take& take, int level)
    {
        out_ += "{\n";
        textMember("blockID", take.blockID, level + 1, false);
        textMember("createdAt", formatDate(take.createdAt), level + 1, false);
        textMember("fileName", take.fileName, level + 1, false);
        textMember("id", take.id.text(), level + 1, false);
        indent(level + 1);
        out_ += "\"selected\": ";
        out_ += take.selected ? "true" : "false";
        out_ += '\n';
        indent(level);
        out_ += '}';
    }

private:
    void indent(int level) { out_.append(static_cast<std::size_t>(level) * 2, ' '); }

    void textMember(std::string_view key, std::string_view value, int level, bool last)
    {
        indent(level);
        out_ += '"';
        out_ += key;
        out_ += "\": ";
        text(value);
        if (!last) {
            out_ += ",\n";
        }
    }

    // A JSON string: the escapes of the library's writer, "/" as "\/", everything else as it stands.
    void text(std::string_view value)
    {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += '"';
        std::size_t i = 0;
        while (i < value.size()) {
            const auto c = static_cast<unsigned char>(value[i]);
            if (c >= 0x80) {
                const std::size_t length = text::utf8SequenceLength(value, i);
                if (length == 0) {
                    ok_ = false;
                    return;
                }
                out_.append(value.substr(i, length));
                i += length;
                continue;
            }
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
                if (c < 0x20) {
                    out_ += "\\u00";
                    out_ += hex[c >> 4];
                    out_ += hex[c & 0xF];
                } else {
                    out_ += static_cast<char>(c);
                }
            }
            ++i;
        }
        out_ += '"';
    }

    std::string out_;
    bool ok_ = true;
};

} // namespace

std::string write(const nlohmann::json& value)
{
    // Ill-formed UTF-8 in a text makes dump() throw: nothing is written rather than something altered.
    const std::string dumped = value.dump(2);
    std::string out;
    out.reserve(dumped.size() + dumped.size() / 64);
    // A "/" byte can only stand inside a string here, and never inside a multi-byte UTF-8 sequence.
    for (const char c : dumped) {
        if (c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string writeScript(const std::vector<ScriptBlock>& blocks)
{
    Writer writer;
    writer.script(blocks);
    // Ill-formed UTF-8: the value tree's writer refuses it with its own error.
    return writer.ok() ? writer.take() : write(encode(blocks));
}

std::string writeManifest(const std::vector<Take>& takes)
{
    Writer writer;
    writer.manifest(takes);
    return writer.ok() ? writer.take() : write(encode(Manifest {takes}));
}

std::string writeTake(const Take& take)
{
    Writer writer;
    writer.take(take, 0);
    return writer.ok() ? writer.take() : write(encode(take));
}

nlohmann::json encode(const ScriptBlock& block)
{
    json object = json::object();
    object["id"] = block.id;
    object["number"] = block.number;
    if (block.videoRussian) {
        object["videoRussian"] = *block.videoRussian;
    }
    if (block.videoEnglish) {
        object["videoEnglish"] = *block.videoEnglish;
    }
    object["russian"] = block.russian;
    object["english"] = block.english;
    if (block.voiceStatus) {
        object["voiceStatus"] = *block.voiceStatus;
    }
    if (block.voiceNote) {
        object["voiceNote"] = *block.voiceNote;
    }
    return object;
}

nlohmann::json encode(const std::vector<ScriptBlock>& blocks)
{
    json array = json::array();
    for (const ScriptBlock& block : blocks) {
        array.push_back(encode(block));
    }
    return array;
}

nlohmann::json encode(const Take& take)
{
    json object = json::object();
    object["id"] = take.id.text();
    object["blockID"] = take.blockID;
    object["fileName"] = take.fileName;
    object["createdAt"] = formatDate(take.createdAt);
    object["selected"] = take.selected;
    return object;
}

nlohmann::json encode(const Manifest& manifest)
{
    json takes = json::array();
    for (const Take& take : manifest.takes) {
        takes.push_back(encode(take));
    }
    json object = json::object();
    object["takes"] = std::move(takes);
    return object;
}

} // namespace qb::json

// The program's readers and writer must agree with the library's value tree on every input: the same records,
// the same bytes, the same error messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JsonValueTree.h"
#include "model/Json.h"
#include "model/JsonDate.h"

namespace qb {
namespace {

// What one reader made of a text: its records, or the decoding error's message.
struct Outcome {
    std::string error;
    std::vector<ScriptBlock> blocks;
    std::vector<Take> takes;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << (outcome.error.empty() ? "ok" : outcome.error) << " (" << outcome.blocks.size() << " blocks, "
         << outcome.takes.size() << " takes)";
}

Outcome outcomeOf(const std::function<void(Outcome&)>& read)
{
    Outcome outcome;
    try {
        read(outcome);
    } catch (const JsonDecodeError& error) {
        outcome = Outcome {error.what(), {}, {}};
    }
    return outcome;
}

const std::string block = R"({"id":"a","number":"1","russian":"р","english":"e"})";
const std::string take = R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f.wav",)"
                         R"("createdAt":"2025-03-14T09:26:53.5+01:00","selected":true})";
const std::string otherTake = R"({"id":"1A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","blockID":"c","fileName":"g.wav",)"
                              R"("createdAt":"2025-03-14T09:26:53Z","selected":false})";

TEST(StreamReading, AgreesWithTheValueTreeReader)
{
    // Each text is read as a script, a manifest and a single take, so every row tries all three forms.
    const std::vector<std::string> texts = {
        // Well-formed, with members to skip that hold containers and keys of the records' own names.
        "[" + block + "," + block + "]",
        R"([{"extra":{"id":5,"number":[1,{"english":null}]},"id":"a","number":"1","russian":"","english":"",)"
        R"("voiceNote":null,"voiceStatus":"","videoRussian":"в"}])",
        R"({"before":[{"takes":1}],"takes":[)" + take + "," + otherTake + R"(],"after":{"takes":null}})",
        R"({"takes":[]})",
        take,
        // The first bad field in field order decides, wherever it stands in the text.
        R"([{"english":1,"number":2,"id":3}])",
        R"([{"id":"a","number":"1","russian":"","English":""}])",
        "[" + block + R"(,{"id":"b"},{"id":7}])",
        R"([{"id":"a","number":"1","videoEnglish":true,"russian":"","english":""}])",
        R"({"takes":[)" + take + R"(,{"id":"nope","selected":1}]})",
        R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f","createdAt":"yesterday"})",
        R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f","createdAt":"2025-03-14T09:26:53Z","selected":"true"})",
        // A repeated key counts with its last value, whatever the earlier one was.
        R"([{"id":5,"id":"a","number":"1","russian":"","english":"","english":null}])",
        R"([{"id":"a","id":{"x":1},"number":"1","russian":"","english":""}])",
        R"([{"id":"x","number":"1","russian":"","english":"","id":"a"}])",
        R"({"takes":[{"selected":0}],"takes":[)" + take + "]}",
        R"({"takes":[)" + take + R"(],"takes":null})",
        R"({"takes":[)" + take + R"(],"takes":{}})",
        R"({"takes":[)" + take + R"(],"takes":[[]]})",
        // Values of the wrong kind at every level.
        "[]",
        "{}",
        R"({"takes":7})",
        R"({"takes":[1,)" + take + "]}",
        R"({"takes":[)" + take + R"(,[{"id":1}]]})",
        R"([[],{"id":1}])",
        R"(["a"])",
        R"("text")",
        "null",
        "true",
        "12",
        "1e5",
        R"([{"id":"a","number":123456789012345678901234567890,"russian":"","english":""}])",
        // Escapes, blanks and nesting at the edge of the depth limit, in every place a member can stand.
        "[\t{\r\n\"id\" : \"a\\n\\\"\\/\\u00e9\\ud83c\\udf99\", "
        "\"number\":\"1\",\"russian\":\"\",\"english\":\"\\b\\f\\r\\t\"}\n]",
        R"([{"id":"a","number":"1","russian":"","english":""},])",
        R"([{"id":"a","number":"1","russian":"","english":"",}])",
        R"([{"id":"a","number":"1","russian":"","english":""} {}])",
        "[{\"id\":\"a\tb\",\"number\":\"1\",\"russian\":\"\",\"english\":\"\"}]",
        R"([{"id":"a","number":"1","russian":"","english":"","x":truex}])",
        R"([{"id":"a","number":"1","russian":"","english":"","x":"\x"}])",
        "[{" + block.substr(1, block.size() - 2) + R"(,"x":)" + std::string(510, '[') + std::string(510, ']') + "}]",
        "[{" + block.substr(1, block.size() - 2) + R"(,"x":)" + std::string(511, '[') + std::string(511, ']') + "}]",
        R"({"takes":[{"x":)" + std::string(509, '[') + std::string(509, ']') + "," + take.substr(1) + "]}",
        R"({"takes":[{"x":)" + std::string(510, '[') + std::string(510, ']') + "," + take.substr(1) + "]}",
        R"({"x":)" + std::string(511, '[') + std::string(511, ']') + R"(,"takes":[]})",
        R"({"x":)" + std::string(512, '[') + std::string(512, ']') + R"(,"takes":[]})",
        R"({"x":)" + std::string(511, '[') + std::string(511, ']') + "," + take.substr(1),
        R"({"x":)" + std::string(512, '[') + std::string(512, ']') + "," + take.substr(1),
        // Malformed text wins over a decoding error found before it.
        R"([{"id":1},)",
        R"([{"id":1}] x)",
        R"({"takes":null,)",
        "[{\"id\":1},\"\xFF\"]",
        R"([{"id":1},{"id":"\uD800"}])",
        R"([{"id":1},1e999])",
        "[{\"id\":1}," + std::string(600, '[') + std::string(600, ']') + "]",
        "[" + std::string(511, '[') + std::string(511, ']') + "]",
        "[x," + std::string(600, '[') + std::string(600, ']') + "]",
        "{\"takes\":[x]," + std::string(600, '{'),
        "[\"[[[[\"," + std::string(510, '[') + std::string(510, ']') + "]",
        // The parser ends a text at a NUL byte, so nesting after one does not count.
        std::string("12\0", 3) + std::string(600, '['),
        "[" + block + std::string("]\0", 2) + std::string(600, '{'),
        "",
        "[NaN]",
        "\xEF\xBB\xBF[" + block + "]",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 120));
        EXPECT_EQ(outcomeOf([&](Outcome& o) { o.blocks = json::readScript(text); }),
            outcomeOf([&](Outcome& o) { o.blocks = json::tree::decodeScript(json::tree::parse(text)); }));
        EXPECT_EQ(outcomeOf([&](Outcome& o) { o.takes = json::readManifest(text).takes; }),
            outcomeOf([&](Outcome& o) { o.takes = json::tree::decodeManifest(json::tree::parse(text)).takes; }));
        EXPECT_EQ(outcomeOf([&](Outcome& o) { o.takes = {json::readTake(text)}; }),
            outcomeOf([&](Outcome& o) { o.takes = {json::tree::decodeTake(json::tree::parse(text))}; }));
    }
}

TEST(StreamReading, AgreesOnEveryByteWhereverItStandsInALongString)
{
    // Long strings are scanned several bytes at a time: each byte that ends or breaks a plain run is tried at every
    // place in and around such a step.
    const std::vector<std::string> breaks = {"\"", "\\n", "\\", "\x01", "\x1F", std::string(1, '\0'), "\x7F", " ", "~",
        "\xC3\xA9", "\xD0\x9F", "\xE2\x82\xAC", "\xF0\x9F\x8E\x99", "\xC3", "\xC0\xAF", "\xFF", "\xED\xA0\x80"};
    for (const std::string& cut : breaks) {
        for (std::size_t before = 0; before <= 17; ++before) {
            const std::string value = std::string(before, 'a') + cut + std::string(17 - before, 'b');
            const std::string text = R"([{"id":"a","number":"1","russian":"","english":")" + value + R"("}])";
            SCOPED_TRACE(::testing::Message() << "break " << ::testing::PrintToString(cut) << " after " << before);
            EXPECT_EQ(outcomeOf([&](Outcome& o) { o.blocks = json::readScript(text); }),
                outcomeOf([&](Outcome& o) { o.blocks = json::tree::decodeScript(json::tree::parse(text)); }));
        }
    }
}

TEST(DirectWriting, WritesTheSameBytesAsTheValueTreeWriter)
{
    const std::vector<std::string> texts = {
        "",
        "plain",
        "a/b//c</script>",
        "Запись «один» — ёж 🎙️ e\u0301",
        "quote \" backslash \\ slash /",
        std::string("controls \b\f\n\r\t \x01\x1F\x7F end"),
        std::string("nul \0 inside", 12),
        "\u2028\u2029\u0085",
    };
    const Timestamp when = json::parseDate("2025-03-14T09:26:53.75Z");

    std::vector<ScriptBlock> blocks;
    std::vector<Take> takes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& t = texts[i];
        ScriptBlock b {.id = t, .number = t, .russian = t, .english = t};
        // Every mix of present and absent optional members, an empty one included.
        if (i & 1) {
            b.videoRussian = t;
        }
        if (i & 2) {
            b.videoEnglish = "";
        }
        if (i & 4) {
            b.voiceStatus = t;
        }
        if (i % 3 == 0) {
            b.voiceNote = t;
        }
        blocks.push_back(b);
        takes.push_back(Take {Uuid::random(), t, t, when, i % 2 == 0});
    }
    for (std::size_t count : {std::size_t {0}, std::size_t {1}, blocks.size()}) {
        SCOPED_TRACE(count);
        const std::vector<ScriptBlock> someBlocks(blocks.begin(), blocks.begin() + static_cast<long>(count));
        const std::vector<Take> someTakes(takes.begin(), takes.begin() + static_cast<long>(count));
        EXPECT_EQ(json::writeScript(someBlocks), json::tree::write(json::tree::encode(someBlocks)));
        EXPECT_EQ(json::writeManifest(someTakes), json::tree::write(json::tree::encode(Manifest {someTakes})));
    }
    for (const ScriptBlock& b : blocks) {
        EXPECT_EQ(json::writeScript({b}), json::tree::write(json::tree::encode(std::vector {b})));
    }
    for (const Take& t : takes) {
        EXPECT_EQ(json::writeTake(t), json::tree::write(json::tree::encode(t)));
    }
}

TEST(DirectWriting, IllFormedUtf8FailsLikeTheValueTreeWriter)
{
    const std::vector<std::string> bad = {
        "\xFF",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xE2\x82",
        "ok \xE2\x82 then more",
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(::testing::PrintToString(text));
        const std::vector<ScriptBlock> blocks = {{.id = "a", .number = "1", .russian = "р", .english = text}};
        std::string expected;
        try {
            json::tree::write(json::tree::encode(blocks));
        } catch (const nlohmann::json::exception& error) {
            expected = error.what();
        }
        ASSERT_FALSE(expected.empty());
        try {
            json::writeScript(blocks);
            ADD_FAILURE() << "written";
        } catch (const nlohmann::json::exception& error) {
            EXPECT_EQ(error.what(), expected);
        }
        EXPECT_THROW(json::writeManifest({Take {Uuid::random(), "b", text, {}, false}}), nlohmann::json::exception);
    }
}

} // namespace
} // namespace qb

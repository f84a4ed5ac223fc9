/*
 * Pins the exact text the project files are written as and the message given for many kinds of
 * unreadable input. Reading goes through three entry points, for a script, a manifest and a single
 * take; small wrappers give them one signature, so tables of texts can be run through failure(),
 * which turns a thrown decoding error into its message. Malformed text is reported as "invalid
 * JSON: ", while well-formed text with a wrong member names the path of that field. Written text
 * is compared byte for byte, and some of it is read back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/JsonDate.h"
#include "platform/Text.h"

namespace qb {
namespace {

const std::string takeID = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

// Leaves the end of the object to the caller, who must pass at least one member: an empty string
// would leave a comma before the brace and make the text malformed.
std::string takeText(const std::string& members)
{
    return R"({"id":")" + takeID + R"(","blockID":"voice:a","fileName":"x.wav","createdAt":"2025-03-14T09:26:53Z",)"
        + members + "}";
}

const std::string oneBlock = R"({"id":"a","number":"1","russian":"р","english":"e"})";
// Built from takeID during static initialisation, which runs in order of definition within one
// source file, so takeID has to stay above it.
const std::string oneTake = takeText(R"("selected":true)");

// The argument is pasted in as raw JSON string content, so escapes and ill-formed bytes reach the
// reader unchanged.
std::string scriptWithEnglish(const std::string& english)
{
    return R"([{"id":"a","number":"1","russian":"р","english":")" + english + R"("}])";
}

// The reading error's message, or "" when the text reads.
std::string failure(const std::function<void()>& read)
{
    // Only JsonDecodeError is turned into text. Another exception leaves the function and fails
    // the test, so a library error that escapes a reader does not pass as a message.
    try {
        read();
        return "";
    } catch (const JsonDecodeError& error) {
        return error.what();
    }
}

std::string failure(const std::function<void(std::string_view)>& read, std::string_view text)
{
    return failure([&] { read(text); });
}

// Drops the result so that the three wrappers share one function type, which the loop over readers
// in ReadingRefusesMalformedInputWithAReason needs.
void readScript(std::string_view text)
{
    json::readScript(text);
}

void readTake(std::string_view text)
{
    json::readTake(text);
}

void readManifest(std::string_view text)
{
    json::readManifest(text);
}

TEST(Json, BlockObjectReadsOptionalsAndSkipsUnknownMembers)
{
    // A null optional reads as absent, while an empty voiceNote stays present. Names match by
    // case: "English" is one more unknown member and does not overwrite the empty english.
    const std::vector<ScriptBlock> read = json::readScript(
        R"([{"id":"b1","number":"1","videoRussian":null,"russian":"Привет","english":"","extra":[1,2],"English":"x","voiceNote":""}])");
    ASSERT_EQ(read.size(), 1u);
    const ScriptBlock& block = read[0];
    EXPECT_EQ(block.id, "b1");
    EXPECT_EQ(block.english, "");
    EXPECT_EQ(block.videoRussian, std::nullopt);
    EXPECT_EQ(block.voiceNote, std::optional<std::string>(""));
    // The optional read as null and the unknown members are not written back, so a file that held
    // them does not come back byte for byte.
    EXPECT_EQ(json::writeScript(read),
        "[\n  {\n    \"english\": \"\",\n    \"id\": \"b1\",\n    \"number\": \"1\",\n    \"russian\": \"Привет\",\n"
        "    \"voiceNote\": \"\"\n  }\n]");
}

TEST(Json, WrittenBlockHasSortedKeysEscapedSlashesAndRawUtf8)
{
    const ScriptBlock block {.id = "a/b",
        .number = "12",
        .videoRussian = "видео",
        .videoEnglish = "cut </script>",
        .russian = "Строка \"1\"\nдва",
        .english = "tab\there\\",
        .voiceStatus = "Озвучено",
        .voiceNote = "note"};
    const std::string written = json::writeScript({block});
    EXPECT_EQ(written,
        "[\n"
        "  {\n"
        "    \"english\": \"tab\\there\\\\\",\n"
        "    \"id\": \"a\\/b\",\n"
        "    \"number\": \"12\",\n"
        "    \"russian\": \"Строка \\\"1\\\"\\nдва\",\n"
        "    \"videoEnglish\": \"cut <\\/script>\",\n"
        "    \"videoRussian\": \"видео\",\n"
        "    \"voiceNote\": \"note\",\n"
        "    \"voiceStatus\": \"Озвучено\"\n"
        "  }\n"
        "]");
    // Reading back must undo each escape. The same block listed twice also shows that the reader
    // accepts repeated ids.
    EXPECT_EQ(json::readScript(written), std::vector {block});
    EXPECT_EQ(json::readScript(json::writeScript({block, block})), (std::vector {block, block}));
}

TEST(Json, WrittenTakeHasUpperCaseIDAndWholeSecondsInUtc)
{
    // The id goes in as lower case and the time carries 999 ms, which must be cut, not rounded:
    // 09:26:53.999 is written as 09:26:53.
    const Take take {*Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"), "voice:a/1", "X.wav",
        json::parseDate("2025-03-14T09:26:53Z") + std::chrono::milliseconds(999), true};
    const std::string written = json::writeManifest({take});
    EXPECT_EQ(written,
        "{\n"
        "  \"takes\": [\n"
        "    {\n"
        "      \"blockID\": \"voice:a\\/1\",\n"
        "      \"createdAt\": \"2025-03-14T09:26:53Z\",\n"
        "      \"fileName\": \"X.wav\",\n"
        "      \"id\": \"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\",\n"
        "      \"selected\": true\n"
        "    }\n"
        "  ]\n"
        "}");
    // The fraction is lost on writing, so the take read back equals a copy floored to the second,
    // not the original.
    Take whole = take;
    whole.createdAt = std::chrono::floor<std::chrono::seconds>(take.createdAt);
    EXPECT_EQ(json::readManifest(written).takes, std::vector {whole});
    EXPECT_EQ(json::writeManifest({}), "{\n  \"takes\": []\n}");
}

// A save writes a list as it changes it, with no copy of the list: the same bytes as the changed copy would give.
TEST(Json, AnEditedManifestIsTheManifestOfTheEditedList)
{
    std::vector<Take> takes;
    for (int n = 0; n < 4; ++n) {
        // Blocks alternate b0, b1, b0, b1 and only take 1 is selected, so the flips below go in
        // both directions.
        takes.push_back({Uuid::random(), "b" + std::to_string(n % 2), std::to_string(n) + ".wav",
            json::parseDate("2025-03-14T09:26:53Z"), n == 1});
    }
    const Take added {Uuid::random(), "b1", "new.wav", json::parseDate("2025-03-15T10:00:00Z"), false};
    struct Case {
        const char* name;
        std::vector<Take> listed;
        std::vector<std::size_t> flipped;
        bool append;
    };
    const Case cases[] = {
        {"nothing changed", takes, {}, false},
        {"a take appended", takes, {}, true},
        {"a take appended to no takes", {}, {}, true},
        {"marks moved at both ends", takes, {0, 1, 3}, false},
        {"marks moved and a take appended", takes, {1, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Take> edited = c.listed;
        // Builds the expected list by hand. Flipping 0, 1 and 3 turns the marks false, true,
        // false, false into true, false, false, true.
        for (const std::size_t n : c.flipped) {
            edited[n].selected = !edited[n].selected;
        }
        if (c.append) {
            edited.push_back(added);
        }
        // The second argument carries the flipped positions and a pointer to the appended take,
        // null when there is none. The take outlives the call, so the pointer stays valid.
        EXPECT_EQ(json::writeManifest(c.listed, {c.flipped, c.append ? &added : nullptr}), json::writeManifest(edited));
    }
}

// An empty message means that the text must be read without an error.
struct FailureCase {
    std::string text;
    std::string message;
};

// Fields are checked in a fixed order, not in the order of the text, so the message for a block
// with several faults is predictable: with russian missing and english a number, the missing
// russian is reported.
TEST(Json, BlockReadFailsAtTheFirstBadFieldInFieldOrder)
{
    // Each text is the script's only element.
    const std::vector<FailureCase> cases = {
        {R"([])", "type mismatch at [0]: expected an object, found an array"},
        {R"({"number":"1","russian":"","english":""})", "key not found: [0].id"},
        {R"({"id":null,"number":"1","russian":"","english":""})", "value not found: [0].id is null"},
        {R"({"id":"a","number":5,"russian":"","english":""})",
            "type mismatch at [0].number: expected a string, found a number"},
        {R"({"id":"a","number":"1","russian":"","English":""})", "key not found: [0].english"},
        {R"({"id":"a","number":"1","videoEnglish":true,"russian":"","english":""})",
            "type mismatch at [0].videoEnglish: expected a string, found a boolean"},
        // russian comes before english, videoRussian before both.
        {R"({"id":"a","number":"1","english":1})", "key not found: [0].russian"},
        {R"({"id":"a","number":"1","videoRussian":{},"english":1})",
            "type mismatch at [0].videoRussian: expected a string, found an object"},
        {R"({"id":"a","number":123456789012345678901234567890,"russian":"","english":""})",
            "type mismatch at [0].number: expected a string, found a number"},
        {R"({"id":"a","number":"1","voiceStatus":"","voiceNote":7,"russian":"","english":""})",
            "type mismatch at [0].voiceNote: expected a string, found a number"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure(readScript, "[" + text + "]"), message);
    }
    EXPECT_EQ(failure(readScript, R"([{"id":"a","number":"1","russian":"","english":""},{"id":"b"}])"),
        "key not found: [1].number");
    EXPECT_EQ(failure(readScript, R"({"id":"a"})"),
        "type mismatch at the top level: expected an array of blocks, found an object");
}

TEST(Json, TakeAndManifestReadsFailWithTheirFieldNamed)
{
    // A lone take is the root of its text, so paths have no index. Rows that stop after id work
    // because the reader reports the bad id before it looks for later fields.
    const std::vector<FailureCase> takes = {
        {takeText(R"("selected":1)"), "type mismatch at selected: expected true or false, found a number"},
        {takeText(R"("selected":"true")"), "type mismatch at selected: expected true or false, found a string"},
        {takeText(R"("selected":null)"), "value not found: selected is null"},
        {takeText(R"("selected":false)"), ""},
        {R"({"id":"{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"})", "data corrupted at id: not a UUID text"},
        {R"({"id":7})", "type mismatch at id: expected a string, found a number"},
        {R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f","createdAt":"yesterday"})",
            "data corrupted at createdAt: not an ISO 8601 date: \"yesterday\""},
        {R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f","createdAt":"2300-01-01T00:00:00Z"})",
            "data corrupted at createdAt: date outside the years 1678 to 2261: \"2300-01-01T00:00:00Z\""},
        {R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f","createdAt":0})",
            "type mismatch at createdAt: expected a string, found a number"},
    };
    for (const auto& [text, message] : takes) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure(readTake, text), message);
    }

    const std::vector<FailureCase> manifests = {
        {R"({})", "key not found: takes"},
        {R"({"takes":null})", "value not found: takes is null"},
        {R"({"takes":{}})", "type mismatch at takes: expected an array of takes, found an object"},
        {R"({"takes":[]})", ""},
        {R"("takes")", "type mismatch at the top level: expected an object, found a string"},
    };
    for (const auto& [text, message] : manifests) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure(readManifest, text), message);
    }
    // The first take is valid, so the index in the message must be that of the second.
    const std::string oneBad
        = R"({"takes":[)" + takeText(R"("selected":true)") + "," + takeText(R"("selected":0)") + "]}";
    EXPECT_EQ(
        failure(readManifest, oneBad), "type mismatch at takes[1].selected: expected true or false, found a number");
}

TEST(Json, TakeIDsReadInEitherCaseAndRepeatsAreLeftToTheTakeListCheck)
{
    const std::string lower = R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f",)"
                              R"("createdAt":"2025-03-14T09:26:53Z","selected":false})";
    const Manifest manifest = json::readManifest("{\"takes\":[" + lower + "," + lower + "]}");
    ASSERT_EQ(manifest.takes.size(), 2u);
    EXPECT_EQ(manifest.takes[0].id.text(), takeID);
    // Parsed again so that only the value of the id is compared, not the layout.
    EXPECT_EQ(nlohmann::json::parse(json::writeTake(manifest.takes[0]))["id"], takeID);
}

TEST(Json, ReadingRefusesMalformedInputWithAReason)
{
    // The 600 nested arrays are closed correctly, so only the depth limit can refuse them. The
    // number 1e999 is valid in form but too large for a double. Each text goes through all three
    // readers, and malformed text must win over any field error that reader could also report.
    const std::vector<std::string> bad = {
        "",
        "{",
        R"({"a":1} x)",
        "{\"id\":\"\xFF\"}",
        "{\"id\":\"\xC0\xAF\"}",
        R"({"id":"\uD800"})",
        "[NaN]",
        R"({"id":"a","number":"1","russian":"","english":"","voiceNote":1e999})",
        std::string(100'000, '['),
        std::string(600, '[') + std::string(600, ']'),
    };
    for (const std::string& text : bad) {
        SCOPED_TRACE(text.substr(0, 40));
        for (const auto read : {readScript, readManifest, readTake}) {
            const std::string message = failure(read, text);
            EXPECT_TRUE(message.starts_with("invalid JSON: ")) << message;
            // The message quotes input but is itself well-formed text, fit for the status line.
            EXPECT_EQ(text::withValidUtf8(message), message);
        }
    }
    // A BOM and nesting of ordinary depth are fine, brackets inside strings do not count.
    EXPECT_NO_THROW(json::readManifest("\xEF\xBB\xBF{\"a\":[[[]]],\"takes\":[]}"));
    // The string ends in an escaped quote, which must not be taken for its end; 1000 brackets
    // outside a string would be too deep.
    EXPECT_NO_THROW(json::readManifest("{\"a\":\"" + std::string(1000, '[') + "\\\"\",\"takes\":[]}"));
}

// Without a "\u" escape in the text, so it is read as plainly as a file the program wrote itself.
TEST(JsonReading, ShortEscapesGiveTheirCharacters)
{
    // Eight escapes in raw form; the next constant holds the eight characters they stand for, in
    // the same order.
    const std::string escaped = R"(\"\\\/\b\f\n\r\t)";
    const std::string text = "\"\\/\b\f\n\r\t";

    const auto blocks = json::readScript(scriptWithEnglish(escaped));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].english, text);

    const Take one = json::readTake(R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","blockID":")" + escaped
        + R"(","fileName":"f.wav","createdAt":"2025-03-14T09:26:53Z","selected":true})");
    EXPECT_EQ(one.blockID, text);
}

TEST(JsonReading, RefusesTextThatIsNotJson)
{
    // Each of the first five texts begins with a complete value, so a reader that stopped at its
    // closing bracket would accept it. The overlong bytes stand inside strings, in the last row
    // even in a member that the take does not use.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"text after the script", [] { json::readScript("[" + oneBlock + "] x"); }},
        {"a second bracket after the script", [] { json::readScript("[" + oneBlock + "]]"); }},
        {"a second script", [] { json::readScript("[" + oneBlock + "][]"); }},
        {"text after the manifest", [] { json::readManifest(R"({"takes":[)" + oneTake + "]} x"); }},
        {"text after a take", [] { json::readTake(oneTake + "}"); }},
        // C0 and C1 could only begin overlong forms of ASCII characters ("\xC0\xAF" is "/").
        {"overlong lead C0", [] { json::readScript(scriptWithEnglish("\xC0\xAF")); }},
        {"overlong lead C1", [] { json::readScript(scriptWithEnglish("\xC1\xBF")); }},
        {"overlong lead in a take",
            [] { json::readTake(oneTake.substr(0, oneTake.size() - 1) + ",\"x\":\"\xC0\x80\"}"); }},
    };
    for (const auto& [name, read] : cases)
        EXPECT_THAT(failure(read), ::testing::HasSubstr("parse error")) << name;
}

// Each record is made of its own members: one that lacks a key never takes it from the record before.
TEST(JsonReading, ARecordMissingAKeyIsRefused)
{
    // Cuts the text before the last member and closes the object again, leaving valid JSON that
    // lacks only selected.
    const std::string takeWithoutSelected = oneTake.substr(0, oneTake.find(R"(,"selected")")) + "}";
    const std::string blockWithoutEnglish = R"({"id":"b","number":"2","russian":"р"})";
    // The complete record comes first, so its english or selected value would be there to carry
    // over if the reader reused a record.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"block", [&] { json::readScript("[" + oneBlock + "," + blockWithoutEnglish + "]"); }},
        {"take", [&] { json::readManifest(R"({"takes":[)" + oneTake + "," + takeWithoutSelected + "]}"); }},
    };
    for (const auto& [name, read] : cases)
        EXPECT_THAT(failure(read), ::testing::HasSubstr("key not found")) << name;
}

TEST(Json, WritingIllFormedUtf8FailsInsteadOfAlteringText)
{
    // The byte FF never occurs in UTF-8, so the writer must throw the library's exception rather
    // than replace or drop it.
    const ScriptBlock block {.id = "a\xFF", .number = "1", .russian = "", .english = ""};
    EXPECT_THROW(json::writeScript({block}), nlohmann::json::exception);
}

} // namespace
} // namespace qb

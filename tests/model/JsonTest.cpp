#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Json.h"
#include "platform/Text.h"

namespace qb {
namespace {

const std::string takeID = "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D";

std::string takeText(const std::string& members)
{
    return R"({"id":")" + takeID + R"(","blockID":"voice:a","fileName":"x.wav","createdAt":"2025-03-14T09:26:53Z",)"
        + members + "}";
}

// The decoding error's message, or "" when the text decodes.
std::string failure(const std::function<void(const nlohmann::json&)>& decode, std::string_view text)
{
    try {
        decode(json::parse(text));
        return "";
    } catch (const JsonDecodeError& error) {
        return error.what();
    }
}

TEST(Json, BlockObjectReadsOptionalsAndSkipsUnknownMembers)
{
    const ScriptBlock block = json::decodeBlock(json::parse(
        R"({"id":"b1","number":"1","videoRussian":null,"russian":"Привет","english":"","extra":[1,2],"English":"x","voiceNote":""})"));
    EXPECT_EQ(block.id, "b1");
    EXPECT_EQ(block.english, "");
    EXPECT_EQ(block.videoRussian, std::nullopt);
    EXPECT_EQ(block.voiceNote, std::optional<std::string>(""));
    EXPECT_EQ(json::write(json::encode(block)),
        "{\n  \"english\": \"\",\n  \"id\": \"b1\",\n  \"number\": \"1\",\n  \"russian\": \"Привет\",\n"
        "  \"voiceNote\": \"\"\n}");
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
    const std::string written = json::write(json::encode(block));
    EXPECT_EQ(written,
        "{\n"
        "  \"english\": \"tab\\there\\\\\",\n"
        "  \"id\": \"a\\/b\",\n"
        "  \"number\": \"12\",\n"
        "  \"russian\": \"Строка \\\"1\\\"\\nдва\",\n"
        "  \"videoEnglish\": \"cut <\\/script>\",\n"
        "  \"videoRussian\": \"видео\",\n"
        "  \"voiceNote\": \"note\",\n"
        "  \"voiceStatus\": \"Озвучено\"\n"
        "}");
    EXPECT_EQ(json::decodeBlock(json::parse(written)), block);
    EXPECT_EQ(json::decodeScript(json::parse(json::write(json::encode(std::vector {block, block})))),
        (std::vector {block, block}));
}

TEST(Json, WrittenTakeHasUpperCaseIDAndWholeSecondsInUtc)
{
    const Take take {*Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"), "voice:a/1", "X.wav",
        json::parseDate("2025-03-14T09:26:53Z") + std::chrono::milliseconds(999), true};
    const std::string written = json::write(json::encode(Manifest {{take}}));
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
    Take whole = take;
    whole.createdAt = std::chrono::floor<std::chrono::seconds>(take.createdAt);
    EXPECT_EQ(json::decodeManifest(json::parse(written)).takes, std::vector {whole});
    EXPECT_EQ(json::write(json::encode(Manifest {})), "{\n  \"takes\": []\n}");
}

TEST(Json, DatesReadZoneOffsetsAndFractions)
{
    const Timestamp base = json::parseDate("2025-03-14T09:26:53Z");
    EXPECT_EQ(base.time_since_epoch(), std::chrono::seconds(1741944413));
    EXPECT_EQ(json::parseDate("2025-03-14T11:26:53+02:00"), base);
    EXPECT_EQ(json::parseDate("2025-03-14T06:56:53-02:30"), base);
    EXPECT_EQ(json::parseDate("2025-03-14T09:26:53.25Z"), base + std::chrono::milliseconds(250));
    EXPECT_EQ(json::parseDate("2024-02-29T00:00:00Z").time_since_epoch(), std::chrono::seconds(1709164800));
    EXPECT_EQ(json::formatDate(json::parseDate("1969-12-31T23:59:59.5Z")), "1969-12-31T23:59:59Z");
    EXPECT_EQ(json::formatDate(Timestamp {}), "1970-01-01T00:00:00Z");

    for (const char* bad : {"", "2025-03-14", "2025-03-14 09:26:53Z", "2025-03-14T09:26:53", "2025-02-29T00:00:00Z",
             "2025-13-01T00:00:00Z", "2025-03-14T24:00:00Z", "2025-03-14T09:60:00Z", "2025-03-14T09:26:53.Z",
             "2025-03-14T09:26:53ZZ", "+2025-03-14T09:26:53Z", "2025-3-14T09:26:53Z", "9999-12-31T23:59:59Z",
             "2025-03-14T09:26:53+0200"}) {
        EXPECT_THROW(json::parseDate(bad), JsonDecodeError) << bad;
    }
}

struct FailureCase {
    std::string text;
    std::string message;
};

TEST(Json, BlockReadFailsAtTheFirstBadFieldInFieldOrder)
{
    const std::vector<FailureCase> cases = {
        {R"([])", "type mismatch at the top level: expected an object, found an array"},
        {R"({"number":"1","russian":"","english":""})", "key not found: id"},
        {R"({"id":null,"number":"1","russian":"","english":""})", "value not found: id is null"},
        {R"({"id":"a","number":5,"russian":"","english":""})",
            "type mismatch at number: expected a string, found a number"},
        {R"({"id":"a","number":"1","russian":"","English":""})", "key not found: english"},
        {R"({"id":"a","number":"1","videoEnglish":true,"russian":"","english":""})",
            "type mismatch at videoEnglish: expected a string, found a boolean"},
        // russian comes before english, videoRussian before both.
        {R"({"id":"a","number":"1","english":1})", "key not found: russian"},
        {R"({"id":"a","number":"1","videoRussian":{},"english":1})",
            "type mismatch at videoRussian: expected a string, found an object"},
        {R"({"id":"a","number":123456789012345678901234567890,"russian":"","english":""})",
            "type mismatch at number: expected a string, found a number"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(failure(json::decodeBlock, text), message);
    }
    EXPECT_EQ(failure(json::decodeScript, R"([{"id":"a","number":"1","russian":"","english":""},{"id":"b"}])"),
        "key not found: [1].number");
    EXPECT_EQ(failure(json::decodeScript, R"({"id":"a"})"),
        "type mismatch at the top level: expected an array of blocks, found an object");
}

TEST(Json, TakeAndManifestReadsFailWithTheirFieldNamed)
{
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
        EXPECT_EQ(failure(json::decodeTake, text), message);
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
        EXPECT_EQ(failure(json::decodeManifest, text), message);
    }
    const std::string oneBad
        = R"({"takes":[)" + takeText(R"("selected":true)") + "," + takeText(R"("selected":0)") + "]}";
    EXPECT_EQ(failure(json::decodeManifest, oneBad),
        "type mismatch at takes[1].selected: expected true or false, found a number");
}

TEST(Json, TakeIDsReadInEitherCaseAndRepeatsAreLeftToTheTakeListCheck)
{
    const std::string lower = R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","blockID":"b","fileName":"f",)"
                              R"("createdAt":"2025-03-14T09:26:53Z","selected":false})";
    const Manifest manifest = json::decodeManifest(json::parse("{\"takes\":[" + lower + "," + lower + "]}"));
    ASSERT_EQ(manifest.takes.size(), 2u);
    EXPECT_EQ(manifest.takes[0].id.text(), takeID);
    EXPECT_EQ(json::encode(manifest.takes[0])["id"], takeID);
}

TEST(Json, ParseRefusesMalformedInputWithAReason)
{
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
        try {
            json::parse(text);
            ADD_FAILURE() << "parsed: " << text.substr(0, 40);
        } catch (const JsonDecodeError& error) {
            EXPECT_TRUE(std::string_view(error.what()).starts_with("invalid JSON: ")) << error.what();
            // The message quotes input but is itself well-formed text, fit for the status line.
            EXPECT_EQ(text::withValidUtf8(error.what()), error.what());
        }
    }
    // A BOM and nesting of ordinary depth are fine, brackets inside strings do not count.
    EXPECT_NO_THROW(json::parse("\xEF\xBB\xBF{\"a\":[[[]]]}"));
    EXPECT_NO_THROW(json::parse("{\"a\":\"" + std::string(1000, '[') + "\\\"\"}"));
}

TEST(Json, WritingIllFormedUtf8FailsInsteadOfAlteringText)
{
    const ScriptBlock block {.id = "a\xFF", .number = "1", .russian = "", .english = ""};
    EXPECT_THROW(json::write(json::encode(block)), nlohmann::json::exception);
}

} // namespace
} // namespace qb

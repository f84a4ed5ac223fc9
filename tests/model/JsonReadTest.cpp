// The project files as the program reads them: through the public read functions only, whichever way they
// take through the text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/Json.h"

namespace qb {
namespace {

using ::testing::HasSubstr;

const std::string block = R"({"id":"a","number":"1","russian":"р","english":"e"})";
const std::string take = R"({"id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D","blockID":"b","fileName":"f.wav",)"
                         R"("createdAt":"2025-03-14T09:26:53Z","selected":true})";

std::string scriptWithEnglish(const std::string& english)
{
    return R"([{"id":"a","number":"1","russian":"р","english":")" + english + R"("}])";
}

// The decoding error's message, or "" when the text is read.
std::string failure(const std::function<void()>& read)
{
    try {
        read();
        return "";
    } catch (const JsonDecodeError& error) {
        return error.what();
    }
}

// Without a "\u" escape in the text, so it is read as plainly as a file the program wrote itself.
TEST(JsonReading, ShortEscapesGiveTheirCharacters)
{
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
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"text after the script", [] { json::readScript("[" + block + "] x"); }},
        {"a second bracket after the script", [] { json::readScript("[" + block + "]]"); }},
        {"a second script", [] { json::readScript("[" + block + "][]"); }},
        {"text after the manifest", [] { json::readManifest(R"({"takes":[)" + take + "]} x"); }},
        {"text after a take", [] { json::readTake(take + "}"); }},
        // C0 and C1 could only begin overlong forms of ASCII characters ("\xC0\xAF" is "/").
        {"overlong lead C0", [] { json::readScript(scriptWithEnglish("\xC0\xAF")); }},
        {"overlong lead C1", [] { json::readScript(scriptWithEnglish("\xC1\xBF")); }},
        {"overlong lead in a take", [] { json::readTake(take.substr(0, take.size() - 1) + ",\"x\":\"\xC0\x80\"}"); }},
    };
    for (const auto& [name, read] : cases)
        EXPECT_THAT(failure(read), HasSubstr("parse error")) << name;
}

// Each record is made of its own members: one that lacks a key never takes it from the record before.
TEST(JsonReading, ARecordMissingAKeyIsRefused)
{
    const std::string takeWithoutSelected = take.substr(0, take.find(R"(,"selected")")) + "}";
    const std::string blockWithoutEnglish = R"({"id":"b","number":"2","russian":"р"})";
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"block", [&] { json::readScript("[" + block + "," + blockWithoutEnglish + "]"); }},
        {"take", [&] { json::readManifest(R"({"takes":[)" + take + "," + takeWithoutSelected + "]}"); }},
    };
    for (const auto& [name, read] : cases)
        EXPECT_THAT(failure(read), HasSubstr("key not found")) << name;
}

} // namespace
} // namespace qb

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileTestSupport.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

namespace qb::platform {
namespace {

using namespace std::string_literals;

TEST(TextTable, FindsEveryTextByItsNumberThroughGrowth)
{
    // Texts that differ in one byte, in length only, or are empty; enough of them to grow the table many times.
    std::vector<std::string> texts {"", "a", "a\0"s, "b", "ab", "ba"};
    for (int i = 0; i < 5000; ++i) {
        texts.push_back("line-" + std::to_string(i));
    }
    const auto textOf = [&texts](TextTable::Number n) -> const std::string& { return texts[n]; };
    TextTable table;
    for (TextTable::Number n = 0; n < texts.size(); ++n) {
        ASSERT_EQ(table.insert(texts[n], n, textOf), std::pair(n, true)) << texts[n];
    }
    EXPECT_EQ(table.size(), texts.size());
    for (TextTable::Number n = 0; n < texts.size(); ++n) {
        EXPECT_EQ(table.find(texts[n], textOf), n) << texts[n];
        EXPECT_EQ(table.insert(texts[n], 99999, textOf), std::pair(n, false)) << texts[n];
    }
    EXPECT_EQ(table.find("line-5000", textOf), std::nullopt);
    EXPECT_EQ(TextTable().find("a", textOf), std::nullopt);
}

// Texts taken out and filed again in any order leave every other text findable: a text filed after a removed one in
// the same run of slots is still reached from its home slot.
TEST(TextTable, ErasedTextsAreGoneAndTheRestStayFound)
{
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        texts.push_back("take-" + std::to_string(i) + ".wav");
    }
    const auto textOf = [&texts](TextTable::Number n) -> const std::string& { return texts[n]; };
    TextTable table;
    std::vector<bool> filed(texts.size(), false);
    std::size_t count = 0;
    std::uint32_t random = 12345;
    for (int step = 0; step < 40000; ++step) {
        random = random * 1664525u + 1013904223u;
        const TextTable::Number n = (random >> 8) % static_cast<TextTable::Number>(texts.size());
        if ((random >> 4) % 3 != 0) {
            ASSERT_EQ(table.insert(texts[n], n, textOf).second, !filed[n]);
            count += filed[n] ? 0 : 1;
            filed[n] = true;
        } else {
            ASSERT_EQ(table.erase(texts[n], textOf), filed[n]);
            count -= filed[n] ? 1 : 0;
            filed[n] = false;
        }
        if (step % 1000 == 0) {
            for (TextTable::Number m = 0; m < texts.size(); ++m) {
                ASSERT_EQ(table.find(texts[m], textOf), filed[m] ? std::optional(m) : std::nullopt) << step;
            }
        }
    }
    EXPECT_EQ(table.size(), count);
    EXPECT_FALSE(TextTable().erase("a", textOf));
}

TEST(CanonicalTextSet, RepeatsAreFoundUnderCanonicalEquivalenceOnly)
{
    struct Case {
        std::string first;
        std::string second;
        bool repeat;
    };
    const std::vector<Case> cases {
        {"line-1", "line-1", true}, {"caf\u00E9", "cafe\u0301", true}, // composed and decomposed
        {"cafe\u0301", "caf\u00E9", true}, {"caf\u00E9", "cafe", false},
        {"Line-1", "line-1", false}, // letter case matters
        {"\xFF", "\uFFFD", false}, // an ill-formed byte is not its replacement
    };
    for (const Case& c : cases) {
        CanonicalTextSet set;
        ASSERT_TRUE(set.insert(c.first));
        EXPECT_EQ(!set.insert(c.second), c.repeat) << c.first << " / " << c.second;
    }
    CanonicalTextSet kept;
    ASSERT_TRUE(kept.insertCopy(std::string("a temporary text longer than the small-string buffer")));
    EXPECT_FALSE(kept.insert("a temporary text longer than the small-string buffer"));
}

TEST(FolderHandle, AMovedHandleAnswersFromItsListing)
{
    test::TempFolder folder;
    test::writeBytes(folder / "a", "");
    std::filesystem::create_symlink("a", folder / "l");
    std::optional<FolderHandle> opened = FolderHandle::open(folder.path());
    ASSERT_TRUE(opened);
    opened->readEntries();
    // The listing (".", "..", "a", "l") is short enough to live inside its string; the move must not lose it.
    const FolderHandle moved = std::move(*opened);
    EXPECT_EQ(moved.examine("a"), FolderHandle::Item::other);
    EXPECT_EQ(moved.examine("l"), FolderHandle::Item::link);
    EXPECT_EQ(moved.examine("b"), FolderHandle::Item::absent);
}

} // namespace
} // namespace qb::platform

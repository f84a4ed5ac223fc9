#include <gtest/gtest.h>

#include <cstdlib>

#include "TempFolder.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// The user's data folder (and so the home Trash) inside a scratch folder for one test.
class SystemTrash : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path dataHome = folder / "data-home";
    std::string oldDataHome;
    bool hadDataHome = false;

    void SetUp() override
    {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            hadDataHome = true;
            oldDataHome = old;
        }
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadDataHome) {
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
};

// A fresh account has no data folder yet; the take must still land in the Trash, not beside the program.
TEST_F(SystemTrash, MovesATakeIntoTheTrashAlsoWithoutADataFolderYet)
{
    const fs::path take = folder / "take 1.wav";
    writeBytes(take, "RIFF");
    ASSERT_FALSE(fs::exists(dataHome));

    platform::makeSystemTrash()->moveToTrash(take);

    EXPECT_FALSE(fs::exists(take));
    EXPECT_TRUE(fs::exists(dataHome / "Trash" / "files" / "take 1.wav"));
    EXPECT_TRUE(fs::exists(dataHome / "Trash" / "info" / "take 1.wav.trashinfo"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "files" / "take 1.wav"));
}

TEST_F(SystemTrash, AnItemThatIsNotThereIsAnError)
{
    EXPECT_THROW(platform::makeSystemTrash()->moveToTrash(folder / "absent.wav"), platform::FileError);
}

} // namespace
} // namespace qb::test

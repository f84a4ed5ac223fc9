/*
 * Tests the file layer against real temporary folders: atomic writes, new files that show up only
 * when published, folder creation, removal, link handling and cleanup of leftovers. Failures are
 * brought about by a fault hook that the code calls with a step name and a path, so a test can
 * throw at that step or record the order of steps. The hook stays set until it is replaced, so
 * tests that set it directly clear it again with an empty one. Most checks then compare the error
 * number from errorOf() and the folder's full listing, which shows any file left behind.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "FileTestSupport.h"
#include "SystemCallLog.h"
#include "platform/FileSystem.h"

namespace qb::platform {
namespace {

namespace fs = std::filesystem;
using test::FaultAt;
using test::listing;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Gives the error number of the FileError thrown, or 0 when the action ends normally. Other
// exceptions pass through and fail the test.
int errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const FileError& error) {
        return error.error();
    }
    return 0;
}

TEST(FileSystem, WrittenFileReadsBackByteForByte)
{
    TempFolder folder;
    // Non-ASCII, a NUL and more than one read buffer's worth.
    const std::string bytes
        = std::string("{\n  \"a\" : \"\u041F\u0440\u0438\\/\"\n}") + std::string(1, '\0') + std::string(200000, 'x');
    writeFileAtomically(folder / "file.json", bytes);
    EXPECT_EQ(readFile(folder / "file.json"), bytes);
    // The second content is far shorter than the first, so an overwrite that left the old tail in
    // place would show up here.
    writeFileAtomically(folder / "file.json", "short");
    EXPECT_EQ(readFile(folder / "file.json"), "short");
    EXPECT_EQ(listing(folder.path()), "file.json|");
}

TEST(FileSystem, NewFileTakesTheDefaultPermissions)
{
    TempFolder folder;
    // The umask belongs to the whole process and differs between users, so it is fixed for the
    // write and put back before the check. A mode of 0666 without the bits of 022 gives 0644; a
    // temporary file made with private permissions and then renamed would show 0600.
    const mode_t mask = ::umask(022);
    writeFileAtomically(folder / "file.json", "{}");
    ::umask(mask);
    EXPECT_EQ(fs::status(folder / "file.json").permissions(), fs::perms(0644));
}

TEST(FileSystem, LinkAtTheTargetIsReplacedNotWrittenThrough)
{
    TempFolder folder;
    writeBytes(folder / "elsewhere.json", "old");
    fs::create_symlink(folder / "elsewhere.json", folder / "file.json");
    // A rename replaces the name itself, so the link goes and the file it led to keeps its
    // content. Opening the path for writing would have changed elsewhere.json.
    writeFileAtomically(folder / "file.json", "new");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(folder / "file.json")));
    EXPECT_EQ(readBytes(folder / "file.json"), "new");
    EXPECT_EQ(readBytes(folder / "elsewhere.json"), "old");
}

TEST(FileSystem, FailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    for (const char* step : {"write", "flush", "rename"}) {
        SCOPED_TRACE(step);
        TempFolder folder;
        writeBytes(folder / "file.json", "old content");
        {
            // The fault lives only in this inner scope, so the checks after it run without it.
            FaultAt fault(step);
            EXPECT_EQ(errorOf([&] { writeFileAtomically(folder / "file.json", "new content"); }), EIO);
        }
        EXPECT_EQ(readBytes(folder / "file.json"), "old content");
        EXPECT_EQ(listing(folder.path()), "file.json|");
    }
}

TEST(FileSystem, FolderAtTheTargetOrMissingFolderFailsTheWrite)
{
    TempFolder folder;
    // A file can't be renamed over a folder, so this write fails at its last step, when the
    // temporary file already exists. The listing shows that it was removed.
    fs::create_directory(folder / "file.json");
    writeBytes(folder / "file.json" / "inside", "kept");
    EXPECT_NE(errorOf([&] { writeFileAtomically(folder / "file.json", "new"); }), 0);
    EXPECT_EQ(readBytes(folder / "file.json" / "inside"), "kept");
    EXPECT_EQ(listing(folder.path()), "file.json|");

    // A write does not create missing parent folders; that is left to createDirectories().
    EXPECT_EQ(errorOf([&] { writeFileAtomically(folder / "missing" / "file.json", "new"); }), ENOENT);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(FileSystem, EveryDescriptorIsCloseOnExec)
{
    TempFolder folder;
    fs::create_directory(folder / "sub");
    writeBytes(folder / "sub" / "a.wav", "");
    std::vector<std::pair<std::string, bool>> seen;
    // The hook runs in the middle of each operation, while its descriptors are still open, which
    // is the only time they can be looked at. One without close-on-exec would be inherited by a
    // program started at that moment.
    testing::setFaultHook([&](std::string_view, const fs::path&) {
        for (const auto& descriptor : test::descriptorsUnder(folder.path())) {
            seen.push_back(descriptor);
        }
    });
    writeFileAtomically(folder / "file.json", "{}");
    readFile(folder / "file.json");
    removeFileInFolder(folder / "sub", "a.wav");
    createDirectories(folder / "new" / "deeper");
    // The hook holds a reference to a local of this test, so it has to go before the test ends.
    testing::setFaultHook({});

    // The folder and the temporary file while writing, the file while reading, the folder while
    // removing, the parents of new folders.
    EXPECT_GE(seen.size(), 6u);
    for (const auto& [target, closeOnExec] : seen) {
        EXPECT_TRUE(closeOnExec) << target;
    }
}

TEST(FileSystem, WriteFlushesTheFileBeforeTheRenameAndTheFolderAfterIt)
{
    TempFolder folder;
    std::vector<std::pair<std::string, fs::path>> steps;
    testing::setFaultHook([&](std::string_view step, const fs::path& path) { steps.emplace_back(step, path); });
    writeFileAtomically(folder / "file.json", "{}");
    testing::setFaultHook({});

    const std::vector<std::pair<std::string, fs::path>> expected = {
        {"write", folder / "file.json"},
        {"flush", folder / "file.json"},
        {"rename", folder / "file.json"},
        {"flush folder", folder.path()},
    };
    EXPECT_EQ(steps, expected);

    // The calls themselves, not only their labels: the new content is flushed before the rename makes it the
    // file, and the folder after it.
    const test::SystemCallLog log;
    writeFileAtomically(folder / "file.json", "{\"a\" : 1}");
    // The log is compared by real path, because the temporary folder may itself be reached through
    // a link.
    const fs::path real = fs::canonical(folder.path());
    struct stat status { };
    ASSERT_EQ(::stat((folder / "file.json").c_str(), &status), 0);
    // A rename keeps the inode, so the inode now behind file.json is the one the temporary file
    // had. That finds its fsync in the log without knowing the temporary name.
    const ino_t written = status.st_ino;
    std::vector<std::string> calls;
    for (const test::SystemCall& call : log.calls()) {
        // The size tells whether the content was there when it was flushed: the text written above
        // has 9 bytes, so an fsync before the write would be logged with 0.
        if (call.inode == written && call.call == "fsync") {
            calls.push_back("fsync new content of " + std::to_string(call.size) + " bytes");
        } else if (call.path == real / "file.json") {
            calls.push_back(call.call + " to file.json");
        } else if (call.path == real && call.call == "fsync") {
            calls.push_back("fsync folder");
        }
    }
    EXPECT_EQ(
        calls, (std::vector<std::string> {"fsync new content of 9 bytes", "rename to file.json", "fsync folder"}));

    // A folder that cannot be flushed fails the write, so no caller goes on as if it were durable.
    FaultAt fault("flush folder");
    // The flush of the folder comes after the rename, so this check is about the reported error
    // only and says nothing of the file's content.
    EXPECT_EQ(errorOf([&] { writeFileAtomically(folder / "file.json", "new"); }), EIO);
}

TEST(FileSystem, NewFoldersAreFlushedIntoTheirParents)
{
    TempFolder folder;
    std::vector<fs::path> flushed;
    testing::setFaultHook([&](std::string_view step, const fs::path& path) {
        if (step == "flush folder") {
            flushed.push_back(path);
        }
    });
    createDirectories(folder / "a" / "b" / "c");
    // A new folder is an entry in its parent, so the parent is what gets flushed: making a flushes
    // the temporary folder, making b flushes a, and making c flushes a/b.
    const std::vector<fs::path> expected = {folder.path(), folder / "a", folder / "a" / "b"};
    EXPECT_EQ(flushed, expected);

    flushed.clear();
    // All three folders exist now, so this call flushes nothing. In the next one only d is new,
    // and the slash at the end must not count as one more folder, which leaves a single flush of
    // a.
    createDirectories(folder / "a" / "b" / "c");
    createDirectories(fs::path((folder / "a" / "d").native() + "/"));
    testing::setFaultHook({});
    EXPECT_EQ(flushed, std::vector<fs::path> {folder / "a"});
}

TEST(FileSystem, OnlyNoSuchItemMeansAbsent)
{
    TempFolder folder;
    writeBytes(folder / "file", "");
    fs::create_symlink(folder / "missing", folder / "dangling");
    // A link to itself can't be followed to an end, which gives ELOOP when followed, yet the link
    // itself exists.
    fs::create_symlink(folder / "loop", folder / "loop");

    EXPECT_TRUE(itemExists(folder / "file", FinalLink::follow));
    EXPECT_FALSE(itemExists(folder / "missing", FinalLink::follow));
    EXPECT_FALSE(itemExists(folder / "file" / "below", FinalLink::noFollow)); // ENOTDIR
    EXPECT_FALSE(itemExists(folder / "dangling", FinalLink::follow));
    EXPECT_TRUE(itemExists(folder / "dangling", FinalLink::noFollow));
    EXPECT_TRUE(itemExists(folder / "loop", FinalLink::noFollow));

    // Errors other than "no such item" are not answers.
    EXPECT_EQ(errorOf([&] { itemExists(folder / "loop", FinalLink::follow); }), ELOOP);
    // Linux file systems commonly allow 255 bytes in a name, so 300 can't be looked up. The error
    // has to reach the caller, who could otherwise take the item for absent.
    EXPECT_EQ(errorOf([&] { itemExists(folder / std::string(300, 'n'), FinalLink::noFollow); }), ENAMETOOLONG);
}

TEST(FileSystem, SymbolicLinkTestLooksAtTheItemItself)
{
    TempFolder folder;
    fs::create_directory(folder / "dir");
    fs::create_directory_symlink(folder / "dir", folder / "link");
    fs::create_symlink(folder / "missing", folder / "dangling");
    EXPECT_TRUE(isSymbolicLink(folder / "link"));
    EXPECT_TRUE(isSymbolicLink(folder / "dangling"));
    EXPECT_FALSE(isSymbolicLink(folder / "dir"));
    // A missing item is not a link, and asking about one is no error.
    EXPECT_FALSE(isSymbolicLink(folder / "missing"));
}

TEST(FileSystem, RemovalNeverTakesAFolder)
{
    TempFolder folder;
    writeBytes(folder / "file", "");
    writeBytes(folder / "target", "kept");
    fs::create_symlink(folder / "target", folder / "link");
    fs::create_directory(folder / "empty");
    fs::create_directory(folder / "full");
    writeBytes(folder / "full" / "inside", "kept");

    removeFile(folder / "file");
    // Removing a link takes the link alone; target is still in the listing below.
    removeFile(folder / "link");
    EXPECT_EQ(errorOf([&] { removeFile(folder / "empty"); }), EISDIR);
    EXPECT_EQ(errorOf([&] { removeFileInFolder(folder.path(), "full"); }), EISDIR);
    // The file went a few lines up. Removing what is not there is reported and not passed over.
    EXPECT_EQ(errorOf([&] { removeFile(folder / "file"); }), ENOENT);

    EXPECT_EQ(listing(folder.path()), "empty|full|target|");
    EXPECT_EQ(readBytes(folder / "full" / "inside"), "kept");
    EXPECT_EQ(readBytes(folder / "target"), "kept");
}

TEST(FileSystem, RemovalInAFolderDoesNotGoThroughALinkedFolder)
{
    TempFolder folder;
    fs::create_directory(folder / "real");
    writeBytes(folder / "real" / "a.wav", "kept");
    fs::create_directory_symlink(folder / "real", folder / "Recordings");
    // The folder itself must not be a link, or a file outside the expected folder would be
    // deleted. Only failure is required here, not a certain error number.
    EXPECT_NE(errorOf([&] { removeFileInFolder(folder / "Recordings", "a.wav"); }), 0);
    EXPECT_EQ(readBytes(folder / "real" / "a.wav"), "kept");
}

TEST(FileSystem, ReadingRefusesWhatIsNotARegularFileWithoutBlocking)
{
    TempFolder folder;
    // Opening a FIFO for reading normally waits for a writer. There is none here, so a plain open
    // would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "dir");
    EXPECT_EQ(errorOf([&] { readFile(folder / "fifo"); }), EINVAL);
    EXPECT_EQ(errorOf([&] { readFile(folder / "dir"); }), EISDIR);
    EXPECT_EQ(errorOf([&] { readFile(folder / "missing"); }), ENOENT);
}

TEST(FileSystem, ResolvingReplacesLinksInTheExistingPartOnly)
{
    TempFolder folder;
    // The expected paths start from the canonical folder, since links above the temporary folder
    // are resolved too.
    const fs::path real = fs::canonical(folder.path());
    fs::create_directories(folder / "a" / "b");
    fs::create_directory_symlink(folder / "a", folder / "link");

    EXPECT_EQ(resolvingSymlinks(folder / "link" / "b"), real / "a" / "b");
    // Nothing exists below b, so the rest of the path is appended as given. In the next case
    // "missing" and the ".." after it cancel out, and the result is the existing b.
    EXPECT_EQ(resolvingSymlinks(folder / "link" / "b" / "missing" / "x.wav"), real / "a" / "b" / "missing" / "x.wav");
    EXPECT_EQ(resolvingSymlinks(folder / "link" / "missing" / ".." / "b"), real / "a" / "b");
    EXPECT_EQ(resolvingSymlinks(fs::path((folder / "link" / "b").native() + "/")), real / "a" / "b");
    EXPECT_EQ(resolvingSymlinks("/"), fs::path("/"));
}

// Wherever the file system cannot make unnamed files, link them or rename without replacing, the stand-ins keep the
// promise: nothing at the name before publish(), the whole content there after it, nothing replaced, no other name
// left behind, no name left when the folder cannot be flushed after it, and later writes reaching the name.
TEST(FileSystem, NewFileShowsUpOnlyWholeAndNeverReplacesAnything)
{
    const struct {
        const char* name;
        int unnamedError; // what making an unnamed file answers (0: it works)
        int linkError; // what every hard link answers
        int exclusiveRenameError; // what a rename that refuses to replace answers
    } cases[] = {
        {"unnamed file", 0, 0, 0},
        {"unnamed file without /proc or the privilege to link it", 0, ENOENT, 0},
        {"hidden name, then a link", EOPNOTSUPP, 0, 0},
        {"hidden name, then a rename", EOPNOTSUPP, EPERM, 0},
        {"FAT through FUSE: hidden name, then a copy made at the name", EOPNOTSUPP, EPERM, EINVAL},
        {"unnamed files refused with EPERM", EPERM, EOPNOTSUPP, EINVAL},
        {"unnamed files refused with EINVAL", EINVAL, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Sets a hook that plays the file system of the current row: the calls that row refuses
        // fail with its error numbers. On top of that the named step fails with EIO. The hook
        // refers to the row, so it has to be cleared before the loop moves on.
        const auto failAs = [&](std::string_view step) {
            testing::setFaultHook([&c, step](std::string_view now, const fs::path&) {
                if (now == "create" && c.unnamedError != 0) {
                    throw FileError(c.unnamedError, "test", "");
                }
                if (now == "link" && c.linkError != 0) {
                    throw FileError(c.linkError, "test", "");
                }
                if (now == "exclusive rename" && c.exclusiveRenameError != 0) {
                    throw FileError(c.exclusiveRenameError, "test", "");
                }
                if (now == step) {
                    throw FileError(EIO, "test", "");
                }
            });
        };
        // No step has an empty name, so only the row's own refusals apply.
        failAs("");
        {
            NewFile file(folder / "take.wav");
            ASSERT_EQ(::write(file.descriptor(), "RIFF", 4), 4);
            // symlink_status() does not follow links, so even a dangling link at the name would be
            // noticed before publish().
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "take.wav")));
            file.publish();
            // The writer goes on where it was, in the file that has the name.
            const int fd = file.release();
            ASSERT_EQ(::write(fd, "WAVE", 4), 4);
            ::close(fd);
        }
        EXPECT_EQ(readBytes(folder / "take.wav"), "RIFFWAVE");

        // A name taken before or while the file is made is refused, and what holds it stays as it was.
        EXPECT_EQ(errorOf([&] { NewFile again(folder / "take.wav"); }), EEXIST);
        {
            // The name is free when this file is made and taken before it is published, so the
            // refusal has to come from publish() and not from the constructor.
            NewFile late(folder / "late.wav");
            writeBytes(folder / "late.wav", "an earlier take");
            EXPECT_EQ(errorOf([&] { late.publish(); }), EEXIST);
        }
        // A failure that ends every way is the one reported, and a name the flush could not make durable goes.
        for (const char* step : {"exclusive create", "flush folder"}) {
            failAs(step);
            NewFile failing(folder / "failing.wav");
            // The name is created directly only when unnamed files, links and the exclusive rename
            // are all refused, which holds for two rows. In the other rows a fault at "exclusive
            // create" would not be met, so publish() is not called and the file is dropped
            // unpublished.
            const bool copied = c.unnamedError != 0 && c.linkError != 0 && c.exclusiveRenameError != 0;
            if (std::string_view(step) == "flush folder" || copied) {
                EXPECT_EQ(errorOf([&] { failing.publish(); }), EIO) << step;
            }
        }
        testing::setFaultHook({});
        EXPECT_EQ(readBytes(folder / "late.wav"), "an earlier take");
        // failing.wav is missing from the list: neither a publish that failed nor a file dropped
        // unpublished leaves a name behind.
        EXPECT_EQ(listing(folder.path()), "late.wav|take.wav|");
    }
}

TEST(FileSystem, OnlyThisProgramsOwnTemporaryFilesAreRemoved)
{
    TempFolder folder;
    const std::vector<std::string> leftovers
        = {".manifest.json.tmp-0123456789abcdef", ".pending-take.json.tmp-fedcba9876543210"};
    // Each name breaks one condition: no temporary suffix, a target the filter refuses, too few
    // digits, capital digits, no leading dot. Removal needs a dot, an accepted target name,
    // ".tmp-" and 16 lowercase hex digits.
    const std::vector<std::string> kept = {"manifest.json", ".notes.txt.tmp-0123456789abcdef",
        ".manifest.json.tmp-0123", ".manifest.json.tmp-0123456789ABCDEF", "manifest.json.tmp-0123456789abcdef"};
    for (const auto& name : leftovers) {
        writeBytes(folder / name, "");
    }
    for (const auto& name : kept) {
        writeBytes(folder / name, "");
    }
    // The name fits in every respect, but this is a folder, and folders stay.
    fs::create_directory(folder / ".scenario.json.tmp-0000000000000000");

    // The filter is given the target's name without the dot and the suffix, such as
    // "manifest.json".
    removeTemporaryFiles(folder.path(), [](std::string_view target) { return target.ends_with(".json"); });

    EXPECT_EQ(listing(folder.path()),
        ".manifest.json.tmp-0123|.manifest.json.tmp-0123456789ABCDEF|.notes.txt.tmp-0123456789abcdef|"
        ".scenario.json.tmp-0000000000000000|manifest.json|manifest.json.tmp-0123456789abcdef|");
    // A folder that does not exist is no error, as there is nothing to clean up.
    removeTemporaryFiles(folder / "missing", [](std::string_view) { return true; });
}

// What lies where a link in the folder's place leads is not the folder's: nothing there is removed.
TEST(FileSystem, TemporaryFilesAreNotRemovedThroughALinkInTheFoldersPlace)
{
    TempFolder folder;
    fs::create_directory(folder / "elsewhere");
    writeBytes(folder / "elsewhere" / ".manifest.json.tmp-0123456789abcdef", "");
    fs::create_directory_symlink(folder / "elsewhere", folder / "link");

    // The filter accepts every name, so only the link in the folder's place can keep the file from
    // being removed.
    removeTemporaryFiles(folder / "link", [](std::string_view) { return true; });
    WatchedFolder().removeTemporaryFiles(folder / "link", [](std::string_view) { return true; });

    EXPECT_EQ(listing(folder / "elsewhere"), ".manifest.json.tmp-0123456789abcdef|");
}

// The kept listing of "Recordings" is used on the local file systems the program meets most: ext4 (the usual
// temporary folder) and tmpfs (/dev/shm). Elsewhere it may not be; a folder that cannot be opened never is.
TEST(WatchedFolder, WatchesExt4AndTmpfs)
{
    std::vector<std::unique_ptr<TempFolder>> places;
    places.push_back(std::make_unique<TempFolder>());
    if (fs::is_directory("/dev/shm")) {
        places.push_back(std::make_unique<TempFolder>("/dev/shm"));
    }
    for (const std::unique_ptr<TempFolder>& place : places) {
        struct statfs system { };
        ASSERT_EQ(::statfs(place->path().c_str(), &system), 0);
        // The type of f_type differs between platforms, so it is brought to one unsigned type
        // before it is compared and printed.
        const auto type = static_cast<unsigned long>(system.f_type);
        SCOPED_TRACE(place->path().native() + ", file system type " + std::to_string(type));
        if (type == EXT4_SUPER_MAGIC || type == TMPFS_MAGIC) {
            EXPECT_TRUE(WatchedFolder::watches(place->path()));
        }
        fs::create_directory_symlink(place->path(), *place / "link");
        // The link leads to the very folder tested above and still must not be watched, whatever
        // the file system.
        EXPECT_FALSE(WatchedFolder::watches(*place / "link"));
        EXPECT_FALSE(WatchedFolder::watches(*place / "missing"));
    }
}

TEST(FileSystem, CreatingFoldersMakesTheMissingParents)
{
    TempFolder folder;
    createDirectories(folder / "a" / "b" / "c");
    // The second call finds everything in place and must succeed without an error.
    createDirectories(folder / "a" / "b" / "c");
    EXPECT_TRUE(fs::is_directory(folder / "a" / "b" / "c"));
    writeBytes(folder / "file", "");
    // A file stands where a parent folder is needed, so the call has to fail.
    EXPECT_NE(errorOf([&] { createDirectories(folder / "file" / "c"); }), 0);
}

} // namespace
} // namespace qb::platform

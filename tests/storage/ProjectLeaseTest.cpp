/*
 * Checks that a lease on a project folder keeps out a second one, from the same process or
 * another, and that the lock ends when its holder lets go. The lock file stays in the folder
 * afterwards, and its presence alone locks nothing. Two tests run a real child process and use
 * pipes for timing: a byte tells the parent that the child is ready, and closing a pipe tells the
 * child to end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "TestServices.h"
#include "localization/Strings.h"
#include "model/BoothError.h"
#include "storage/ProjectLease.h"

extern char** environ;

namespace qb {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The message of the BoothError that taking a lease on `root` raises, or "" when it succeeds.
std::string leaseError(const fs::path& root)
{
    try {
        // The lease ends with the try block, so a successful probe leaves the folder unlocked for
        // the next one.
        ProjectLease lease(root);
    } catch (const BoothError& error) {
        return error.message();
    }
    return "";
}

// A pipe whose two ends are closed with the object.
struct Pipe {
    // A value of -1 marks an end as closed, so closing it early and again in the destructor does
    // no harm.
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        // Close-on-exec keeps stray copies out of a spawned program. A child holding its own copy
        // of the write end would never see the end of its input.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe2 failed");
        }
        read = ends[0];
        write = ends[1];
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    void closeRead()
    {
        if (read >= 0) {
            ::close(std::exchange(read, -1));
        }
    }
    void closeWrite()
    {
        if (write >= 0) {
            ::close(std::exchange(write, -1));
        }
    }
};

// Waits up to ten seconds for one byte.
char readByte(int fd)
{
    // The limit keeps a silent child from hanging the test. The result is 0 on a timeout, on an
    // error and when the other end was closed without a byte.
    pollfd waiting {fd, POLLIN, 0};
    char byte = 0;
    if (::poll(&waiting, 1, 10000) != 1 || ::read(fd, &byte, 1) != 1) {
        return 0;
    }
    return byte;
}

class ProjectLeaseTest : public ::testing::Test {
protected:
    test::ScopedTestServices services;
    TempFolder folder;
};

TEST_F(ProjectLeaseTest, SecondLeaseInTheSameProcessFailsUntilTheFirstIsReleased)
{
    auto first = std::make_unique<ProjectLease>(folder.path());
    EXPECT_EQ(leaseError(folder.path()), Strings::en.errProjectAlreadyOpen.view());
    first.reset();
    // The probe succeeds and is released in turn, leaving only the lock file for the checks below.
    EXPECT_EQ(leaseError(folder.path()), "");

    const fs::path lock = folder / ".quillmoor.lock";
    EXPECT_TRUE(fs::is_regular_file(lock));
    EXPECT_EQ(fs::file_size(lock), 0u);
    struct stat status { };
    ASSERT_EQ(::stat(lock.c_str(), &status), 0);
    // No permission bit may be set for the group or for others.
    EXPECT_EQ(status.st_mode & 0077, 0u);
}

// Inode numbers repeat from one volume to the next: only the same device and inode are the folder locked.
TEST_F(ProjectLeaseTest, TheLockedFolderHasTheSameDeviceAndInode)
{
    const fs::path other = folder / "other";
    fs::create_directory(other);
    const ProjectLease lease(folder.path());
    const platform::FileIdentity locked = *platform::identityOf(folder.path());
    const struct {
        const char* name;
        platform::FileIdentity seen;
        bool same;
    } cases[] = {
        {"the same device and inode", locked, true},
        {"the same inode on another device", {locked.device + 1, locked.inode}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook gives the chosen identity to "other" alone; other paths keep their real one. In
        // the first case "other" thus passes for the locked folder, and in the second only the
        // inode agrees.
        platform::testing::setIdentityHook(
            [&](const fs::path& path, platform::FileIdentity found) { return path == other ? c.seen : found; });
        EXPECT_EQ(lease.lockedFolder(other).has_value(), c.same);
    }
    // The hook refers to locals of this test and would distort later lookups, so it is cleared
    // before the real identity is checked.
    platform::testing::setIdentityHook({});
    EXPECT_EQ(lease.lockedFolder(folder.path()), folder.path());
}

TEST_F(ProjectLeaseTest, LeftoverLockFileDoesNotBlock)
{
    // The file exists but no lease holds it, as after a holder that has ended.
    test::writeBytes(folder / ".quillmoor.lock", "");
    EXPECT_EQ(leaseError(folder.path()), "");
}

TEST_F(ProjectLeaseTest, LockFileThatCannotBeOpenedMeansNoAccess)
{
    const fs::path lock = folder / ".quillmoor.lock";
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"dangling link", [&] { fs::create_symlink(folder / "nowhere", lock); }},
        {"link to a file",
            [&] {
                test::writeBytes(folder / "target", "kept");
                fs::create_symlink(folder / "target", lock);
            }},
        {"folder", [&] { fs::create_directory(lock); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case put in the lock file's place, whether a link or a folder.
        fs::remove_all(lock);
        c.arrange();
        EXPECT_EQ(leaseError(folder.path()), Strings::en.errNoFolderAccess.view());
    }
    // The links were not followed: the target keeps its content, and the missing one was not
    // created.
    EXPECT_EQ(test::readBytes(folder / "target"), "kept");
    EXPECT_FALSE(fs::exists(folder / "nowhere"));

    EXPECT_EQ(leaseError(folder / "missing"), Strings::en.errNoFolderAccess.view());
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(ProjectLeaseTest, FailedLeaseLeavesNoDescriptorOpen)
{
    // Taken before the count, so its own descriptors appear in both numbers. It also makes the
    // first attempt below fail on a held lock, while the second fails on a missing folder.
    ProjectLease held(folder.path());
    const int before = test::openDescriptorCount();
    EXPECT_EQ(leaseError(folder.path()), Strings::en.errProjectAlreadyOpen.view());
    EXPECT_EQ(leaseError(folder / "missing"), Strings::en.errNoFolderAccess.view());
    EXPECT_EQ(test::openDescriptorCount(), before);
}

TEST_F(ProjectLeaseTest, LeaseHeldByAnotherProcessExcludesThisOne)
{
    Pipe ready;
    Pipe release;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs no fixture teardown and the temporary folder
    // stays for the parent.
    if (child == 0) {
        // With its own copy of this end open, the child would not notice the parent closing the
        // other, and would wait out the ten seconds.
        release.closeWrite();
        ready.closeRead();
        char answer = 'n';
        try {
            ProjectLease lease(folder.path());
            answer = 'y';
            (void)!::write(ready.write, &answer, 1);
            readByte(release.read); // until the parent closes its end
        } catch (...) {
            (void)!::write(ready.write, &answer, 1);
        }
        ::_exit(0);
    }
    release.closeRead();
    // Once the parent's copy is closed, a child that dies without answering ends the read at once
    // and not after the full wait.
    ready.closeWrite();
    const char answer = readByte(ready.read);
    // Probed after the child's answer and before its release, so the child still holds the lease.
    const std::string whileHeld = leaseError(folder.path());
    // Closing the last write end wakes the child, which then drops its lease and exits.
    release.closeWrite();
    int status = 0;
    ::waitpid(child, &status, 0);

    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(whileHeld, Strings::en.errProjectAlreadyOpen.view());
    EXPECT_EQ(leaseError(folder.path()), "");
}

TEST_F(ProjectLeaseTest, ChildProcessDoesNotInheritTheLock)
{
    auto lease = std::make_unique<ProjectLease>(folder.path());
    // Each descriptor open under the folder must close on exec; one that did not would carry over
    // into a started program.
    for (const auto& [target, closeOnExec] : test::descriptorsUnder(folder.path())) {
        EXPECT_TRUE(closeOnExec) << target;
    }

    // A long-lived child, as a file browser started to show the folder would be: it reads a pipe we
    // hold and ends when we close it. It says when it runs, because the kernel lets a vfork parent go on
    // before the child's exec has closed its close-on-exec descriptors.
    Pipe input;
    Pipe output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not inherit close-on-exec, so the child keeps these two ends as
    // its standard input and output.
    posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    char program[] = "/bin/sh";
    char option[] = "-c";
    // The echo sends the newline that shows the program is running. The exec then replaces the
    // shell, so the process waited for is cat itself.
    char script[] = "echo; exec cat";
    char* arguments[] = {program, option, script, nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    ASSERT_EQ(readByte(output.read), '\n');

    // The child is still running here. Had it inherited the lock, the folder would stay locked
    // after this reset and the probe would report it as open.
    lease.reset();
    const std::string whileChildRuns = leaseError(folder.path());
    // This ends cat's input and so the child; without it the wait below would not return.
    input.closeWrite();
    int status = 0;
    ::waitpid(child, &status, 0);

    EXPECT_EQ(whileChildRuns, "");
}

} // namespace
} // namespace qb

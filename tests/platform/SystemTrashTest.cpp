#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileTestSupport.h"
#include "FuseMounts.h"
#include "SystemCallLog.h"
#include "TempFolder.h"
#include "platform/FileSystem.h"
#include "platform/Trash.h"

namespace qb::test {
namespace {

namespace fs = std::filesystem;

// What a test's fault hook hears of each step.
using Watch = std::function<void(std::string_view step, const fs::path& path)>;

// Whether `path` is `top` or lies under it.
bool under(const fs::path& top, const fs::path& path)
{
    const std::string& text = path.native();
    return text.compare(0, top.native().size(), top.native()) == 0
        && (text.size() == top.native().size() || text[top.native().size()] == '/');
}

// Makes each step in `errors` fail with its error for every path in a Trash, once `watch` has heard it.
void failAt(const std::map<std::string, int, std::less<>>& errors, const Watch& watch = {})
{
    platform::testing::setFaultHook([errors, watch](std::string_view step, const fs::path& path) {
        if (watch) {
            watch(step, path);
        }
        if (const auto error = errors.find(step);
            error != errors.end() && path.native().find("Trash") != std::string::npos) {
            throw platform::FileError(error->second, "test", path);
        }
    });
}

// Makes the system call at `step` of the Trash fail with `error` for every name.
void failAt(std::string_view step, int error)
{
    failAt({{std::string(step), error}});
}

// The process's umask while the object lives.
class ScopedUmask final {
public:
    explicit ScopedUmask(mode_t mask)
        : old_(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// One scratch world: the user's data folder (and so the home Trash) inside a scratch folder, beside a folder the
// identity seam can put on a volume of its own; the current folder is another scratch folder, which must stay empty:
// nothing the Trash does may land beside the program.
struct Scene {
    TempFolder folder;
    TempFolder currentFolder;
    fs::path dataHome = folder / "data-home";
    fs::path homeTrash = dataHome / "Trash";
    fs::path volume = folder / "volume";
    std::string uid = std::to_string(::getuid());
    // Whom a volume that keeps no owners shows as the owner of everything on it: another user than the test's.
    static constexpr uid_t mountOwner = 12345;
    ScopedDataHome scopedDataHome {dataHome};
    ScopedCurrentFolder scopedCurrentFolder {currentFolder.path()};

    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene()
    {
        platform::testing::setFaultHook({});
        platform::testing::setIdentityHook({});
        platform::testing::setStatusHook({});
    }

    // A take file in a project's "Recordings" under `parent`.
    fs::path takeIn(const fs::path& parent, const std::string& name = "take 1.wav") const
    {
        fs::create_directories(parent / "Recordings");
        const fs::path take = parent / "Recordings" / name;
        writeBytes(take, "RIFF " + name);
        return take;
    }

    // Everything at or under `volume` reports another device than the rest of the machine.
    void putVolumeApart() const
    {
        platform::testing::setIdentityHook([top = volume](const fs::path& path, platform::FileIdentity found) {
            if (under(top, path)) {
                found.device += 1000;
            }
            return found;
        });
    }

    // The volume apart keeps no Unix owners or permissions, as NTFS or exFAT through FUSE mounted by someone else:
    // everything on it reads as open to all and as that someone's whatever was asked, and it has neither a rename that
    // refuses to replace nor links. The steps in `errors` fail besides, once `watch` has heard them.
    void keepNoPermissions(std::map<std::string, int, std::less<>> errors = {}, const Watch& watch = {}) const
    {
        putVolumeApart();
        platform::testing::setStatusHook([top = volume](const fs::path& path, struct stat& status) {
            if (under(top, path)) {
                status.st_mode = (status.st_mode & ~0777u) | 0777u;
                status.st_uid = mountOwner;
            }
        });
        errors.emplace("rename", EINVAL);
        errors.emplace("link", EPERM);
        failAt(errors, watch);
    }

    // The text with "{folder}" and "{uid}" filled in.
    std::string filled(std::string text) const
    {
        for (const auto& [key, value] : {std::pair<std::string, std::string> {"{folder}", folder.path().native()},
                 std::pair<std::string, std::string> {"{uid}", uid}}) {
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    }

    // Every file under the scene's folder with its content, so a refused move can be seen to change none.
    std::map<fs::path, std::string> files() const
    {
        std::map<fs::path, std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            if (entry.is_regular_file()) {
                found[entry.path()] = readBytes(entry.path());
            }
        }
        return found;
    }
};

// The info file's Path= value, once its form is checked to be what a Trash reader expects.
std::string recordedPath(const fs::path& info)
{
    const std::string text = readBytes(info);
    std::smatch match;
    const std::regex form("\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
    if (!std::regex_match(text, match, form)) {
        ADD_FAILURE() << "info file " << info << ":\n" << text;
        return {};
    }
    return match[1];
}

TEST(SystemTrash, MovesTheItemInUnderAFreeNameAfterItsInfoFile)
{
    const struct {
        const char* name;
        std::function<fs::path(const Scene&)> arrange; // makes the take and returns it
        std::string trashedAs; // under the scene's folder
        std::string recorded; // Path= of the info file
    } cases[] = {
        // A fresh account has no data folder yet.
        {"without a data folder yet", [](const Scene& s) { return s.takeIn(s.folder / "project"); },
            "data-home/Trash/files/take 1.wav", "{folder}/project/Recordings/take%201.wav"},
        {"a name to percent-encode",
            [](const Scene& s) { return s.takeIn(s.folder / "мой проект", "дубль #1 50%.wav"); },
            "data-home/Trash/files/дубль #1 50%.wav",
            "{folder}/%D0%BC%D0%BE%D0%B9%20%D0%BF%D1%80%D0%BE%D0%B5%D0%BA%D1%82/Recordings/"
            "%D0%B4%D1%83%D0%B1%D0%BB%D1%8C%20%231%2050%25.wav"},
        {"the same name trashed before",
            [](const Scene& s) {
                platform::makeSystemTrash()->moveToTrash(s.takeIn(s.folder / "project"));
                return s.takeIn(s.folder / "project");
            },
            "data-home/Trash/files/take 1.2.wav", "{folder}/project/Recordings/take%201.wav"},
        {"a name taken in the files folder alone",
            [](const Scene& s) {
                fs::create_directories(s.homeTrash / "files");
                writeBytes(s.homeTrash / "files" / "take 1.wav", "left behind");
                return s.takeIn(s.folder / "project");
            },
            "data-home/Trash/files/take 1.2.wav", "{folder}/project/Recordings/take%201.wav"},
        // Another program's, or one left by a crash: its name is taken, and it stays as it was.
        {"a stray info file of the same name",
            [](const Scene& s) {
                fs::create_directories(s.homeTrash / "info");
                writeBytes(s.homeTrash / "info" / "take 1.wav.trashinfo",
                    "[Trash Info]\nPath=/elsewhere/a much longer path than the take's/take%201.wav\n"
                    "DeletionDate=2020-01-01T00:00:00\n");
                return s.takeIn(s.folder / "project");
            },
            "data-home/Trash/files/take 1.2.wav", "{folder}/project/Recordings/take%201.wav"},
        // The user's own choice, in the user's own data folder; the folder it leads to is checked as any Trash.
        {"a home Trash that is a link to a folder of the user's",
            [](const Scene& s) {
                fs::create_directories(s.dataHome);
                fs::create_directory(s.folder / "my trash");
                fs::permissions(s.folder / "my trash", fs::perms::owner_all);
                fs::create_directory_symlink(s.folder / "my trash", s.homeTrash);
                return s.takeIn(s.folder / "project");
            },
            "my trash/files/take 1.wav", "{folder}/project/Recordings/take%201.wav"},
        // On another volume than the data folder: that volume's own Trash, which records paths from its top.
        {"another volume",
            [](const Scene& s) {
                s.putVolumeApart();
                return s.takeIn(s.volume / "project");
            },
            "volume/.Trash-{uid}/files/take 1.wav", "project/Recordings/take%201.wav"},
        {"another volume with a shared Trash",
            [](const Scene& s) {
                s.putVolumeApart();
                fs::create_directories(s.volume / ".Trash");
                fs::permissions(s.volume / ".Trash", fs::perms::all | fs::perms::sticky_bit);
                return s.takeIn(s.volume / "project");
            },
            "volume/.Trash/{uid}/files/take 1.wav", "project/Recordings/take%201.wav"},
        // NTFS or exFAT through FUSE: its own Trash, whose folders read as open to all.
        {"a volume that keeps no Unix owners or permissions",
            [](const Scene& s) {
                s.keepNoPermissions();
                return s.takeIn(s.volume / "project");
            },
            "volume/.Trash-{uid}/files/take 1.wav", "project/Recordings/take%201.wav"},
        {"a volume that keeps no permissions, the name taken in the files folder alone",
            [](const Scene& s) {
                s.keepNoPermissions();
                fs::create_directories(s.volume / (".Trash-" + s.uid) / "files");
                writeBytes(s.volume / (".Trash-" + s.uid) / "files" / "take 1.wav", "left behind");
                return s.takeIn(s.volume / "project");
            },
            "volume/.Trash-{uid}/files/take 1.2.wav", "project/Recordings/take%201.wav"},
        {"a volume that keeps no permissions, the same name trashed before",
            [](const Scene& s) {
                s.keepNoPermissions();
                platform::makeSystemTrash()->moveToTrash(s.takeIn(s.volume / "project"));
                return s.takeIn(s.volume / "project");
            },
            "volume/.Trash-{uid}/files/take 1.2.wav", "project/Recordings/take%201.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const fs::path take = c.arrange(scene);
        const std::string content = readBytes(take);
        auto others = scene.files();
        others.erase(take);

        platform::makeSystemTrash()->moveToTrash(take);

        EXPECT_FALSE(fs::exists(take));
        // Nothing that was there before is changed or gone.
        const auto after = scene.files();
        for (const auto& [file, bytes] : others) {
            EXPECT_EQ(after.contains(file) ? after.at(file) : "(gone)", bytes) << file;
        }
        const fs::path trashed = scene.folder / scene.filled(c.trashedAs);
        ASSERT_TRUE(fs::exists(trashed));
        EXPECT_EQ(readBytes(trashed), content);
        const fs::path info
            = trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + ".trashinfo");
        EXPECT_EQ(recordedPath(info), scene.filled(c.recorded));
        EXPECT_TRUE(fs::is_empty(scene.currentFolder.path()));
    }
}

// A Trash that cannot take the item refuses it at once, names where the item is and what stood in the way, and leaves
// every file as it was: the item where it was, no info file, nothing in the current folder.
TEST(SystemTrash, RefusesPromptlyAndLeavesTheItemWhereItWas)
{
    const struct {
        const char* name;
        std::function<void(const Scene&)> arrange;
        int error;
        std::string where; // the message's "(at ...)"; none when the item itself is the cause
    } cases[] = {
        {"info folder on a read-only volume", [](const Scene&) { failAt("create", EROFS); }, EROFS,
            "{folder}/data-home/Trash/info/take 1.wav.trashinfo"},
        {"info folder on a volume without a free inode", [](const Scene&) { failAt("create", ENOSPC); }, ENOSPC,
            "{folder}/data-home/Trash/info/take 1.wav.trashinfo"},
        {"info folder over the quota", [](const Scene&) { failAt("create", EDQUOT); }, EDQUOT,
            "{folder}/data-home/Trash/info/take 1.wav.trashinfo"},
        {"every name taken", [](const Scene&) { failAt("create", EEXIST); }, EEXIST,
            "{folder}/data-home/Trash/files/take 1.wav"},
        {"the move itself fails", [](const Scene&) { failAt("rename", EIO); }, EIO,
            "{folder}/data-home/Trash/files/take 1.wav"},
        {"the Trash folder is a file",
            [](const Scene& s) {
                fs::create_directories(s.dataHome);
                writeBytes(s.homeTrash, "");
            },
            ENOTDIR, "{folder}/data-home/Trash"},
        {"the data folder is a file", [](const Scene& s) { writeBytes(s.dataHome, ""); }, ENOTDIR,
            "{folder}/data-home"},
        {"the data folder's parent is a file",
            [](const Scene& s) {
                // The data folder is then never made, and neither is anything in the current folder.
                writeBytes(s.folder / "not a folder", "");
                ::setenv("XDG_DATA_HOME", (s.folder / "not a folder" / "share").c_str(), 1);
            },
            ENOTDIR, "{folder}/not a folder/share"},
        {"another volume whose Trash cannot be made",
            [](const Scene& s) {
                s.putVolumeApart();
                fs::create_directories(s.volume);
                writeBytes(s.volume / (".Trash-" + s.uid), "");
            },
            ENOTDIR, "{folder}/volume/.Trash-{uid}"},
        {"a volume that keeps no permissions, the rename once the name is seen free fails",
            [](const Scene& s) {
                s.keepNoPermissions({{"plain rename", EIO}});
            },
            EIO, "{folder}/volume/.Trash-{uid}/files/take 1.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const fs::path take = scene.takeIn(scene.folder / "volume" / "project");
        c.arrange(scene);
        const auto before = scene.files();

        try {
            platform::makeSystemTrash()->moveToTrash(take);
            ADD_FAILURE() << "moved";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.error(), c.error);
            EXPECT_EQ(error.what(),
                "Could not move to the Trash \"" + take.native() + "\": " + std::generic_category().message(c.error)
                    + " (at \"" + scene.filled(c.where) + "\")");
        }

        EXPECT_EQ(scene.files(), before);
        EXPECT_TRUE(fs::is_empty(scene.currentFolder.path()));
    }
}

// Where the volume has neither a rename that refuses to replace nor links, the item is renamed once its name is seen
// free. Any other failure of the link is the volume refusing this item, not a volume without links: it is refused
// with its own reason and the item stays where it was.
TEST(SystemTrash, RenamesPlainlyOnlyWhereTheVolumeHasNoLinks)
{
    const struct {
        int linkError;
        bool moved;
    } cases[] = {
        {EPERM, true},
        {EOPNOTSUPP, true},
        {ENOSYS, true},
        {EIO, false},
        {EACCES, false},
        {EMLINK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::generic_category().message(c.linkError));
        Scene scene;
        const fs::path take = scene.takeIn(scene.folder / "project");
        const fs::path trashed = scene.homeTrash / "files" / "take 1.wav";
        failAt({{"rename", EINVAL}, {"link", c.linkError}});

        if (c.moved) {
            platform::makeSystemTrash()->moveToTrash(take);
            EXPECT_FALSE(fs::exists(take));
            EXPECT_EQ(readBytes(trashed), "RIFF take 1.wav");
            continue;
        }
        const auto before = scene.files();
        try {
            platform::makeSystemTrash()->moveToTrash(take);
            ADD_FAILURE() << "moved";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.error(), c.linkError);
            EXPECT_EQ(error.what(),
                "Could not move to the Trash \"" + take.native() + "\": " + std::generic_category().message(c.linkError)
                    + " (at \"" + trashed.native() + "\")");
        }
        EXPECT_EQ(scene.files(), before);
    }
}

// A Trash folder someone else owns, or that others can write to, could let them read, replace or remove what is
// put in it: it is never used. A user's folder in the shared Trash gives way to the user's own Trash on the volume;
// any other is refused, naming it, with every file left as it was. Only on a volume that keeps no Unix owners or
// permissions, where no folder could pass, is the user's own Trash used all the same.
TEST(SystemTrash, UsesOnlyTrashFoldersTheUserAloneCanChange)
{
    const auto givenAway = [](const fs::path& folder) {
        fs::create_directories(folder);
        if (::chown(folder.c_str(), 65534, 65534) != 0) {
            ADD_FAILURE() << "cannot give " << folder << " to another user (not run as root?)";
        }
    };
    const auto openToAll = [](const fs::path& folder) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
    };
    // The volume's Trash with its two folders, made open to all (by another user when `byAnother`), with `acl` set as
    // their default ACL.
    const auto openVolumeTrash = [&](const Scene& s, bool byAnother, const std::string& acl = "") {
        s.putVolumeApart();
        const fs::path trash = s.volume / (".Trash-" + s.uid);
        for (const fs::path& folder : {trash, trash / "files", trash / "info"}) {
            openToAll(folder);
            if (byAnother) {
                givenAway(folder);
            }
        }
        if (!acl.empty()) {
            if (const auto failure = shellFailure("setfacl -R -d -m " + acl + " '" + trash.native() + "'")) {
                ADD_FAILURE() << *failure;
            }
        }
    };
    const auto sharedTrash = [](const Scene& s) {
        s.putVolumeApart();
        fs::create_directories(s.volume / ".Trash");
        fs::permissions(s.volume / ".Trash", fs::perms::all | fs::perms::sticky_bit);
    };
    const struct {
        const char* name;
        std::function<void(const Scene&)> arrange;
        std::string trashedAs; // under the scene's folder; none when refused
        std::string refusedAt; // the folder named in the refusal
        std::optional<mode_t> umask = std::nullopt; // the user's, while the item is moved
    } cases[] = {
        {"the home Trash owned by another user", [&](const Scene& s) { givenAway(s.homeTrash); }, "",
            "{folder}/data-home/Trash"},
        {"the home Trash's files folder open to all", [&](const Scene& s) { openToAll(s.homeTrash / "files"); }, "",
            "{folder}/data-home/Trash/files"},
        {"the volume's Trash owned by another user",
            [&](const Scene& s) {
                s.putVolumeApart();
                givenAway(s.volume / (".Trash-" + s.uid));
            },
            "", "{folder}/volume/.Trash-{uid}"},
        {"the volume's Trash open to all",
            [&](const Scene& s) {
                s.putVolumeApart();
                openToAll(s.volume / (".Trash-" + s.uid));
            },
            "", "{folder}/volume/.Trash-{uid}"},
        // What the user's umask or a default ACL of the folder takes away from a new file's mode is no sign of a
        // volume that keeps no permissions.
        {"the volume's Trash made by another user open to all, with a default ACL leaving new files read-only",
            [&](const Scene& s) { openVolumeTrash(s, true, "u::r"); }, "", "{folder}/volume/.Trash-{uid}"},
        {"the volume's Trash made by another user open to all, under a umask leaving new files read-only",
            [&](const Scene& s) { openVolumeTrash(s, true); }, "", "{folder}/volume/.Trash-{uid}", 0277},
        {"the volume's Trash open to all, under a umask leaving new files read-only",
            [&](const Scene& s) { openVolumeTrash(s, false); }, "", "{folder}/volume/.Trash-{uid}", 0277},
        // A volume that keeps owners is held to them even where it keeps no modes.
        {"the volume's Trash owned by another user, on a volume that shows every mode open to all",
            [&](const Scene& s) {
                s.putVolumeApart();
                platform::testing::setStatusHook([top = s.volume](const fs::path& path, struct stat& status) {
                    if (under(top, path)) {
                        status.st_mode |= 0777u;
                    }
                });
                givenAway(s.volume / (".Trash-" + s.uid));
            },
            "", "{folder}/volume/.Trash-{uid}"},
        {"the volume's info folder owned by another user",
            [&](const Scene& s) {
                s.putVolumeApart();
                givenAway(s.volume / (".Trash-" + s.uid) / "info");
            },
            "", "{folder}/volume/.Trash-{uid}/info"},
        {"the user's folder in the shared Trash owned by another user",
            [&](const Scene& s) {
                sharedTrash(s);
                givenAway(s.volume / ".Trash" / s.uid);
            },
            "volume/.Trash-{uid}/files/take 1.wav", ""},
        {"the user's files folder in the shared Trash open to all",
            [&](const Scene& s) {
                sharedTrash(s);
                openToAll(s.volume / ".Trash" / s.uid / "files");
            },
            "volume/.Trash-{uid}/files/take 1.wav", ""},
        {"a shared Trash without the sticky bit",
            [&](const Scene& s) {
                sharedTrash(s);
                fs::permissions(s.volume / ".Trash", fs::perms::all);
            },
            "volume/.Trash-{uid}/files/take 1.wav", ""},
        // The user's folder in the shared Trash is never spared the check, whatever the volume.
        {"the user's folder in a shared Trash on a volume that keeps no permissions",
            [&](const Scene& s) {
                sharedTrash(s);
                s.keepNoPermissions();
            },
            "volume/.Trash-{uid}/files/take 1.wav", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const fs::path take = scene.takeIn(scene.volume / "project");
        c.arrange(scene);
        const auto before = scene.files();

        const auto moveToTrash = [&] {
            std::optional<ScopedUmask> umask;
            if (c.umask) {
                umask.emplace(*c.umask);
            }
            platform::makeSystemTrash()->moveToTrash(take);
        };

        if (!c.trashedAs.empty()) {
            moveToTrash();
            EXPECT_FALSE(fs::exists(take));
            EXPECT_TRUE(fs::exists(scene.folder / scene.filled(c.trashedAs)));
            continue;
        }
        try {
            moveToTrash();
            ADD_FAILURE() << "moved";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.error(), EACCES);
            EXPECT_EQ(error.what(),
                "Could not move to the Trash \"" + take.native()
                    + "\": the Trash folder is not the user's own, or others can change it (at \""
                    + scene.filled(c.refusedAt) + "\")");
        }
        EXPECT_EQ(scene.files(), before);
    }
}

// The item is moved from the folder it was found in, which the info file records: a folder in its path swapped for a
// link meanwhile sends neither another item into the Trash nor a wrong path into the info file.
TEST(SystemTrash, MovesTheItemFromTheFolderItWasFoundIn)
{
    Scene scene;
    const fs::path take = scene.takeIn(scene.folder / "project");
    const fs::path decoy = scene.takeIn(scene.folder / "elsewhere");
    writeBytes(decoy, "someone else's");
    bool swapped = false;
    platform::testing::setFaultHook([&](std::string_view step, const fs::path&) {
        if (step == "create" && !swapped) {
            swapped = true;
            fs::rename(scene.folder / "project", scene.folder / "project moved");
            fs::create_directory_symlink(scene.folder / "elsewhere", scene.folder / "project");
        }
    });

    platform::makeSystemTrash()->moveToTrash(take);

    EXPECT_TRUE(swapped);
    EXPECT_EQ(readBytes(decoy), "someone else's");
    EXPECT_FALSE(fs::exists(scene.folder / "project moved" / "Recordings" / "take 1.wav"));
    EXPECT_EQ(readBytes(scene.homeTrash / "files" / "take 1.wav"), "RIFF take 1.wav");
    EXPECT_EQ(recordedPath(scene.homeTrash / "info" / "take 1.wav.trashinfo"),
        scene.filled("{folder}/project/Recordings/take%201.wav"));
}

// Where the file system has no rename that refuses to replace, a file is linked into the Trash and unlinked from its
// folder, which can never replace what is at the name; anything else is refused and left where it was.
TEST(SystemTrash, WithoutANoReplaceRenameOnlyAFileIsMovedAndNeverOverAnother)
{
    {
        SCOPED_TRACE("a folder");
        Scene scene;
        const fs::path folder = scene.takeIn(scene.folder / "project").parent_path();
        failAt("rename", EINVAL);
        const auto before = scene.files();

        EXPECT_THROW(platform::makeSystemTrash()->moveToTrash(folder), platform::FileError);

        EXPECT_EQ(scene.files(), before);
    }
    {
        SCOPED_TRACE("a file, its name taken just before it is linked");
        Scene scene;
        const fs::path take = scene.takeIn(scene.folder / "project");
        bool taken = false;
        platform::testing::setFaultHook([&](std::string_view step, const fs::path& path) {
            if (step == "rename") {
                throw platform::FileError(EINVAL, "test", path);
            }
            if (step == "link" && !taken) {
                taken = true;
                writeBytes(scene.homeTrash / "files" / "take 1.wav", "someone else's");
            }
        });

        platform::makeSystemTrash()->moveToTrash(take);

        EXPECT_FALSE(fs::exists(take));
        EXPECT_EQ(readBytes(scene.homeTrash / "files" / "take 1.wav"), "someone else's");
        EXPECT_EQ(readBytes(scene.homeTrash / "files" / "take 1.2.wav"), "RIFF take 1.wav");
        EXPECT_EQ(recordedPath(scene.homeTrash / "info" / "take 1.2.wav.trashinfo"),
            scene.filled("{folder}/project/Recordings/take%201.wav"));
        EXPECT_FALSE(fs::exists(scene.homeTrash / "info" / "take 1.wav.trashinfo"));
    }
}

// A reader of the Trash never sees the item without its whole info file: the info file is written and flushed before
// the call that puts the item in the Trash, whichever call the volume allows.
TEST(SystemTrash, TheItemMovesOnlyOnceItsInfoFileIsWrittenAndFlushed)
{
    const struct {
        const char* name;
        std::function<void(const Scene&, const Watch&)> arrange;
        std::string trashedAs; // under the scene's folder
        const char* placedBy; // the call that puts the item there, as the call log names it
    } cases[] = {
        {"a rename that refuses to replace", [](const Scene&, const Watch& watch) { failAt({}, watch); },
            "data-home/Trash/files/take 1.wav", "rename"},
        {"a link, without such a rename",
            [](const Scene&, const Watch& watch) {
                failAt({{"rename", EINVAL}}, watch);
            },
            "data-home/Trash/files/take 1.wav", "link"},
        {"a rename once the name is seen free, without a link either",
            [](const Scene& s, const Watch& watch) { s.keepNoPermissions({}, watch); },
            "volume/.Trash-{uid}/files/take 1.wav", "rename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const fs::path take = scene.takeIn(scene.volume / "project");
        const fs::path trashed = scene.folder / scene.filled(c.trashedAs);
        const fs::path info
            = trashed.parent_path().parent_path() / "info" / (trashed.filename().native() + ".trashinfo");
        std::vector<std::string> infoWhenMoved;
        c.arrange(scene, [&](std::string_view step, const fs::path& path) {
            if (path == trashed && (step == "rename" || step == "link" || step == "plain rename")) {
                infoWhenMoved.push_back(readBytes(info));
            }
        });
        const SystemCallLog log;

        platform::makeSystemTrash()->moveToTrash(take);

        ASSERT_EQ(readBytes(trashed), "RIFF take 1.wav");
        EXPECT_NE(recordedPath(info), "");
        ASSERT_FALSE(infoWhenMoved.empty());
        for (const std::string& seen : infoWhenMoved) {
            EXPECT_EQ(seen, readBytes(info));
        }
        const std::vector<SystemCall> calls = log.calls();
        const auto placed = std::ranges::find_if(
            calls, [&](const SystemCall& call) { return call.call == c.placedBy && call.path == trashed; });
        const auto flushed = std::ranges::find_if(calls, [&](const SystemCall& call) {
            return call.call == "fsync" && call.path == info && call.size == static_cast<off_t>(fs::file_size(info));
        });
        EXPECT_NE(placed, calls.end());
        EXPECT_LT(flushed, placed);
    }
}

// A volume image made by `make` and mounted through FUSE by `mount` at `at` while the object lives (each command is
// given the image, the mount also the folder).
std::unique_ptr<FuseMount> imageVolume(const fs::path& image, const fs::path& at, const std::vector<std::string>& tools,
    const std::string& make, const std::string& mount)
{
    std::ofstream(image).close();
    fs::resize_file(image, 16 << 20);
    return std::make_unique<FuseMount>(at,
        FuseMount::Plan {tools, make + " " + quoted(image) + " && " + mount + " " + quoted(image) + " " + quoted(at)});
}

// Takes of the same name go into the Trash at the top of a real volume that keeps no Unix owners or permissions, as a
// desktop mounts an NTFS or exFAT drive, each beside its info file, and nothing else is left there.
void trashesTakesOn(const std::vector<std::string>& tools, const std::string& make, const std::string& mount)
{
    Scene scene;
    const auto volume = imageVolume(scene.folder / "volume.img", scene.volume, tools, make, mount);
    if (volume->failure) {
        GTEST_SKIP() << "cannot mount the volume here: " << *volume->failure;
    }
    const fs::path trash = scene.volume / (".Trash-" + scene.uid);

    for (const char* name : {"take 1.wav", "take 1.2.wav"}) {
        SCOPED_TRACE(name);
        platform::makeSystemTrash()->moveToTrash(scene.takeIn(scene.volume / "project"));

        EXPECT_TRUE(fs::is_empty(scene.volume / "project" / "Recordings"));
        EXPECT_EQ(readBytes(trash / "files" / name), "RIFF take 1.wav");
        EXPECT_EQ(recordedPath(trash / "info" / (std::string(name) + ".trashinfo")), "project/Recordings/take%201.wav");
    }
    std::vector<std::string> inTrash;
    for (const auto& entry : fs::directory_iterator(trash)) {
        inTrash.push_back(entry.path().filename());
    }
    std::ranges::sort(inTrash);
    EXPECT_EQ(inTrash, (std::vector<std::string> {"files", "info"}));
    EXPECT_TRUE(fs::is_empty(scene.currentFolder.path()));
}

// NTFS through ntfs-3g shows every folder open to all and has links, but no rename that refuses to replace.
TEST(SystemTrash, TakesItemsOnNtfsThroughFuse)
{
    trashesTakesOn({"mkntfs", "ntfs-3g"}, "mkntfs -F -Q -q", "ntfs-3g");
}

// exFAT through exfat-fuse has neither such a rename nor links; its folders read as open to all, or with umask=022 as
// the owner's alone.
TEST(SystemTrash, TakesItemsOnExfatThroughFuse)
{
    trashesTakesOn({"mkfs.exfat", "mount.exfat-fuse"}, "mkfs.exfat", "mount -t exfat-fuse -o loop");
}

TEST(SystemTrash, TakesItemsOnExfatThroughFuseWithAUmask)
{
    trashesTakesOn({"mkfs.exfat", "mount.exfat-fuse"}, "mkfs.exfat", "mount -t exfat-fuse -o loop,umask=022");
}

TEST(SystemTrash, AnItemThatIsNotThereIsAnError)
{
    Scene scene;
    const fs::path absent = scene.folder / "absent.wav";
    try {
        platform::makeSystemTrash()->moveToTrash(absent);
        ADD_FAILURE() << "moved";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.error(), ENOENT);
        EXPECT_EQ(error.what(), "Could not move to the Trash \"" + absent.native() + "\": No such file or directory");
    }
    EXPECT_FALSE(fs::exists(scene.dataHome));
}

} // namespace
} // namespace qb::test

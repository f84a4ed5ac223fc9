/*
 * Checks that settings written through one QtSettingsStore are read back by a second one opened on
 * the same INI file, and uses a plain QSettings or the raw bytes to see how they lie on disk. The
 * Qt tests share a shape: a store in an inner scope writes and goes away, then a new one reads, so
 * the answers come from what was kept and not from the writing object. The last test needs no file
 * and pins down which texts an in-memory store reads as integers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "MemoryServices.h"
#include "platform/QtSettingsStore.h"

namespace qb::platform {
namespace {

TEST(QtSettingsStore, KeysWithSlashesStayFlatAndValuesSurviveAReopen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    const std::string projectKey = "projectPath:/home/me/Movies/Quillmoor Booth";
    {
        QtSettingsStore store(path);
        // The backslash is the INI format's escape character, so this value also shows that
        // escaping is undone on reading.
        store.setValue(projectKey, std::string("/home/me/Projects/a\\b"));
        store.setValue("interfaceLanguage", std::string("ru"));
        store.setValue("scriptTextLineLimit", 6LL);
        store.setValue("gone", std::string("x"));
        store.remove("gone");
    }

    QtSettingsStore reopened(path);
    EXPECT_EQ(reopened.string(projectKey), "/home/me/Projects/a\\b");
    EXPECT_EQ(reopened.string("interfaceLanguage"), "ru");
    EXPECT_EQ(reopened.integer("scriptTextLineLimit"), 6);
    EXPECT_FALSE(reopened.value("gone").has_value());
    // QSettings treats a slash as a group separator; the part of the key before its first slash
    // must not have become an entry of its own.
    EXPECT_FALSE(reopened.value("projectPath:").has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_FALSE(contents.contains("[projectPath")) << contents.toStdString();
    // The stored value lies under Projects, so only the key could put this text in the file.
    EXPECT_FALSE(contents.contains("/home/me/Movies")) << "a key must not become a group: " << contents.toStdString();
}

// A remembered project path is whatever bytes the folder's name holds; UTF-8 text stays text in the file, so
// settings written before read the same and the other way round.
TEST(QtSettingsStore, TextComesBackByteForByteAndUtf8StaysText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    // plainText tells whether plain QSettings should see a string. The "cut sequence" ends in a
    // UTF-8 lead byte with nothing after it, and "@ByteArray(x)" is text that resembles QSettings'
    // own notation for bytes.
    const struct {
        const char* name;
        std::string value;
        bool plainText;
    } cases[] = {
        {"utf8", "/home/me/Проекты/Сцена-1", true},
        {"latin1 byte", "/home/me/Sc\xe8ne", false},
        {"cut sequence", "/home/me/\xd0", false},
        {"looks like bytes", "@ByteArray(x)", true},
    };
    {
        QtSettingsStore store(path);
        for (const auto& c : cases) {
            store.setValue(c.name, c.value);
        }
    }
    QtSettingsStore reopened(path);
    QSettings plain(path, QSettings::IniFormat);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reopened.string(c.name), c.value);
        const QVariant raw = plain.value(QString::fromUtf8(c.name));
        EXPECT_EQ(raw.typeId() == QMetaType::QString, c.plainText);
        if (c.plainText) {
            EXPECT_EQ(raw.toString(), QString::fromStdString(c.value));
        }
    }

    plain.setValue("written before", QStringLiteral("/home/me/Проекты"));
    plain.sync();
    EXPECT_EQ(QtSettingsStore(path).string("written before"), "/home/me/Проекты");
}

// Data folders whose paths differ only in bytes that are not UTF-8 each keep their own remembered project.
TEST(QtSettingsStore, KeysThatDifferInAnyByteAreDifferentEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    const std::string keys[] = {
        "projectPath:/media/Sc\xe8ne",
        "projectPath:/media/Sc\xe9ne",
        "projectPath:/media/Sc\xc3\xa8ne", // the same letter in UTF-8
        "projectPath:/media/Sc%E8ne", // the escape's own spelling, as text
        "projectPath:/media/Sc\xef\xbf\xbdne", // U+FFFD itself
        "projectPath:/media/Sc\xd0",
        "projectPath:/media/Sc\xd0\xd0",
        "projectPath:/media/Sc\xc0\xafne", // an overlong "/"
        "projectPath:/media/Sc\xed\xa0\x80ne", // a surrogate
    };
    {
        QtSettingsStore store(path);
        // Each value is its key's index, so a collision shows. Were invalid bytes replaced by
        // U+FFFD, keys 0, 1 and 4 would become one entry, and reading key 0 would give "4".
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            store.setValue(keys[i], std::to_string(i));
        }
    }
    QtSettingsStore reopened(path);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(reopened.string(keys[i]), std::to_string(i)) << keys[i];
    }
    // A UTF-8 key is where settings written before keep it.
    QSettings plain(path, QSettings::IniFormat);
    // Index 2 is the key with the UTF-8 letter. Its slashes are spelled %2F, which keeps QSettings
    // from splitting it into groups.
    EXPECT_EQ(plain.value(QStringLiteral("projectPath:%2Fmedia%2FSc\u00e8ne")).toString(), QStringLiteral("2"));
}

TEST(SettingsStore, IntegerAcceptsOnlyWholeNumbers)
{
    test::MemorySettingsStore store;
    // The whole text must be a number: reading only the leading digits would turn "6 " into 6 and
    // "1e3" into 1.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"6", 6},
        {"-3", -3},
        {"", std::nullopt},
        {"6 ", std::nullopt},
        {"six", std::nullopt},
        {"1e3", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        store.setValue("n", std::string(text));
        EXPECT_EQ(store.integer("n"), expected);
    }
    store.setValue("n", 12LL);
    EXPECT_EQ(store.integer("n"), 12);
    // The integer replaced the text under the same key, and string() does not convert it.
    EXPECT_FALSE(store.string("n").has_value());
}

} // namespace
} // namespace qb::platform

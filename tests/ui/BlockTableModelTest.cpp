/*
 * Checks the model behind the script table: which blocks a search shows, what each cell reads as,
 * which changes it signals and what the view then draws. Apart from the count of voiced blocks,
 * the tests build a model on a project's booth and line limit, and read it back after a change.
 * The later ones compare texts or pixels taken around a change, so a missed signal or repaint
 * fails. The interface language is shared by the whole process, so tests that switch it end by
 * setting English again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPersistentModelIndex>
#include <QScreen>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "AudioTestSupport.h"
#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/StatusText.h"

namespace qb::ui::test {
namespace {

std::vector<std::string> shownIDs(const BlockTableModel& model)
{
    std::vector<std::string> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.block(row).id);
    }
    return ids;
}

TEST(BlockTableModel, SearchKeepsScriptOrderAndLooksAtNumberAndScriptTextsOnly)
{
    ScriptBlock video = block("v", "4", "Plain", "Простой");
    video.videoEnglish = "needle";
    video.voiceStatus = "needle";
    video.voiceNote = "needle";
    OpenProject project({block("a", "1", "The ABC song"), block("b", "2", "no_spaces_here", "без_пробелов"),
        block("c", "3", "Caf\u00e9 at noon"), video, block("e", "E5", "Nothing"),
        block("s", "6", "Stra\u00dfe", "\u0423\u041b\u0418\u0426\u0410")});
    BlockTableModel model(*project.booth, project.lineLimit);

    // The last two cases would match block b if its fields were joined: its number 2 followed by
    // Russian starting with б, and Russian ending in в followed by English starting with no. The
    // single blank matches only a and c, since b spells its blanks as underscores.
    const struct {
        QString search;
        std::vector<std::string> ids;
    } cases[] = {
        {"", {"a", "b", "c", "v", "e", "s"}}, {" ", {"a", "c"}}, // a single blank is a search like any other
        {"abc", {"a"}}, {QString::fromUtf8("Cafe\u0301"), {"c"}}, // a decomposed é finds the precomposed one
        {"needle", {}}, {"e5", {"e"}}, {"STRASSE", {"s"}}, // full case folding: ß is ss
        {QString::fromUtf8("STRA\u1E9E"), {"s"}}, // capital sharp s
        {QString::fromUtf8("\u0443\u043b\u0438\u0446\u0430"), {"s"}}, {"cafe", {}}, // accents count
        {QString::fromUtf8("2\u0431"), {}}, {QString::fromUtf8("\u0432no"), {}}, // never across two fields
    };
    // One model runs through all cases, so every search must start from the whole script: needle
    // leaves no rows, and e5 right after it still finds block e.
    for (const auto& c : cases) {
        model.setSearch(c.search);
        EXPECT_EQ(shownIDs(model), c.ids) << c.search.toStdString();
    }
}

// What a search looks at is remembered per block; a block whose text changes is searched in its new text.
TEST(BlockTableModel, ASearchFollowsABlockThatChanges)
{
    OpenProject project({block("a", "1", "One. Two.", "Раз. Два."), block("b", "2", "Three.")});
    BlockTableModel model(*project.booth, project.lineLimit);
    model.setSearch("voice:");
    // This search finds nothing and has the model look at the old text of block a first. Splitting
    // then adds voice marks, and the row must appear without the search being set again.
    ASSERT_EQ(shownIDs(model), std::vector<std::string> {});
    project.booth->splitIntoSentences(project.booth->blocks()[0].id);
    EXPECT_EQ(shownIDs(model), std::vector<std::string> {"a"});
    model.setSearch("two");
    EXPECT_EQ(shownIDs(model), std::vector<std::string> {"a"});
}

// The searched fields made while idle belong to the blocks they were made from: a split block and another script of
// the same length are searched in their own texts.
TEST(BlockTableModel, SearchedFieldsMadeWhileIdleFollowTheBlocks)
{
    OpenProject project({block("a", "1", "One. Two.", "Раз. Два."), block("b", "2", "Three.", "Три.")});
    BlockTableModel model(*project.booth, project.lineLimit);
    const auto idle = [&] {
        while (!model.searchReady()) {
            QCoreApplication::processEvents();
        }
    };
    idle();
    project.booth->splitIntoSentences("a");
    idle();
    model.setSearch("VOICE:");
    EXPECT_EQ(shownIDs(model), std::vector<std::string> {"a"});

    model.setSearch("");
    // The other script also has two blocks, so fields kept by position alone would still answer
    // two and three with the old texts.
    const ProjectStore other = project.harness.makeProject(
        {block("c", "1", "Four.", "Четыре."), block("d", "2", "Five.", "\u041F\u044F\u0442\u044C.")});
    project.booth->open(other);
    idle();
    for (const auto& [search, ids] : std::vector<std::pair<QString, std::vector<std::string>>> {
             {"two", {}}, {"three", {}}, {"FOUR", {"c"}}, {QString::fromUtf8("ПЯТЬ"), {"d"}}}) {
        model.setSearch(search);
        EXPECT_EQ(shownIDs(model), ids) << search.toStdString();
    }
}

TEST(BlockTableModel, RowValuesFollowTheStatusAndTheLineLimit)
{
    ScriptBlock toRecord = block("n", "2", "Needs it");
    toRecord.voiceStatus = "Нужно записать";
    // Same imported word as toRecord, but id t is given a take, and the take decides the status.
    ScriptBlock recorded = toRecord;
    recorded.id = "t";
    ScriptBlock voiced = block("o", "4", "Done");
    voiced.voiceStatus = "Озвучено";
    OpenProject project({block("plain", "1", "Plain"), toRecord, recorded, voiced}, {"t"});
    BlockTableModel model(*project.booth, project.lineLimit);

    EXPECT_TRUE(model.needsRecording(0));
    EXPECT_TRUE(model.needsRecording(1));
    EXPECT_FALSE(model.needsRecording(2)) << "a take makes it hasTakes, whatever the imported word";
    EXPECT_FALSE(model.needsRecording(3));
    EXPECT_EQ(model.status(2), BlockStatus::hasTakes);

    EXPECT_EQ(model.visibleLines(), std::nullopt);
    project.lineLimit.setValue(3);
    EXPECT_EQ(model.visibleLines(), 3);
    // A negative limit reads as no limit, the same as the setting the project starts with.
    project.lineLimit.setValue(-2);
    EXPECT_EQ(model.visibleLines(), std::nullopt);
    EXPECT_FALSE(model.splitDisabled());
}

TEST(BlockTableModel, OnlyStatusAndAudioTitlesFollowTheLanguage)
{
    OpenProject project({block("a", "1", "One")});
    BlockTableModel model(*project.booth, project.lineLimit);
    std::vector<QString> english;
    for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
        english.push_back(model.headerData(column, Qt::Horizontal).toString());
    }
    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
        // Comparing for equality with this flag checks both ways: the two titles must change, and
        // every other must stay as it was.
        const bool translated = column == BlockTableModel::statusColumn || column == BlockTableModel::audioColumn;
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString() != english[static_cast<std::size_t>(column)],
            translated)
            << column;
    }
    EXPECT_EQ(model.headerData(BlockTableModel::statusColumn, Qt::Horizontal).toString().toStdString(),
        AppLanguage(AppLanguage::ru).strings().colStatus.view());
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

TEST(VoicedCount, IndexedCountEqualsTheControllersStatuses)
{
    ScriptBlock voiced = block("o", "1", "Imported");
    voiced.voiceStatus = "Озвучено";
    // Same word as voiced, but with a take that is not marked best, so it does not count while the
    // block without takes does.
    ScriptBlock voicedWithTake = voiced;
    voicedWithTake.id = "ot";
    OpenProject project({voiced, voicedWithTake, marked("m", "3", {"a", "b"}), marked("h", "4", {"c", "d"}),
                            block("p", "5", "Plain"), block("q", "6", "Other")},
        {"ot", "voice:a", "voice:b", "voice:c", "p", "voice:stray"});
    Booth& booth = *project.booth;
    // Mark the takes of lines a and b and of block p as best, c stays unmarked.
    for (const Take& take : std::vector<Take>(booth.takes())) {
        // Only c and ot are skipped, so the take of voice:stray is marked best as well; no block
        // has that line, so it must not add to the count.
        if (take.blockID != "voice:c" && take.blockID != "ot") {
            booth.select(take.id);
        }
    }
    // Counted the slow way from each block's status, to hold against the booth's own count. Block
    // h stays out because its line c has only an unmarked take and d has none.
    long long expected = 0;
    for (std::size_t position = 0; position < booth.blocks().size(); ++position) {
        expected += countsAsVoiced(booth.status(position)) ? 1 : 0;
    }
    EXPECT_EQ(booth.voicedCount(), expected);
    EXPECT_EQ(expected, 3); // "o", the approved marked block "m", and "p"
}

} // namespace
} // namespace qb::ui::test

namespace qb::ui::test {
namespace {

TEST(BlockTableModel, TheAudioCellsDescriptionNamesItsLinesAndARunningRecording)
{
    OpenProject project({marked("m", "1", {"a", "b"}), block("p", "2", "Plain")});
    BlockTableModel model(*project.booth, project.lineLimit);
    const auto described = [&](int row) {
        return model.data(model.index(row, BlockTableModel::audioColumn), Qt::AccessibleTextRole)
            .toString()
            .toStdString();
    };
    // A marked block reads as one label and text per line, an unmarked one as a general name; a
    // running recording adds a line with its elapsed time in minutes and seconds.
    EXPECT_EQ(described(0), "a. Line a.\nb. Line b.");
    EXPECT_EQ(described(1), "Audio files");
    project.booth->selectBlock("p");
    makePending(*project.booth, "p", true);
    EXPECT_EQ(described(1), "Audio files\nRecording, 0:00");
    project.booth->cancelRecording();
}

} // namespace
} // namespace qb::ui::test

namespace qb::ui::test {
namespace {

// What the table and assistive technology read of each cell, by row, column and role.
using CellTexts = std::map<std::tuple<int, int, int>, QString>;

constexpr int readRoles[] = {Qt::DisplayRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole, Qt::ToolTipRole};

CellTexts readAll(const BlockTableModel& model)
{
    CellTexts texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
            for (const int role : readRoles) {
                // A role without a value reads as an empty string, so every cell has an entry and
                // two snapshots of as many rows have the same keys.
                texts[{row, column, role}] = model.data(model.index(row, column), role).toString();
            }
        }
    }
    return texts;
}

// The cells and roles the model said changed since it was made or cleared.
struct ChangeLog {
    explicit ChangeLog(BlockTableModel& model)
    {
        // The context object is the receiver of both connections, so they end when the log is
        // destroyed. The handlers hold this, and the QObject member keeps the log from being
        // copied or moved.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                changes.push_back({from, to, roles});
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context, [this] { reset = true; });
    }
    bool covers(int row, int column, int role) const
    {
        // A reset covers every cell. Otherwise one change must hold the cell, with both corners
        // included, and name the role; an empty role list means all roles. A change from row 1,
        // column 0 to row 1, column 3 without roles covers the tooltip of row 1, column 2.
        return reset || std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
            return change.from.row() <= row && row <= change.to.row() && change.from.column() <= column
                && column <= change.to.column() && (change.roles.isEmpty() || change.roles.contains(role));
        });
    }
    void clear()
    {
        // The reset flag has to go too, or one reset would cover the cells of every later step.
        changes.clear();
        reset = false;
    }

    struct Change {
        // Persistent indexes follow their rows if the model moves them before covers is asked;
        // after a reset they turn invalid, and the reset flag answers instead.
        QPersistentModelIndex from, to;
        QList<int> roles;
    };
    QObject context;
    std::vector<Change> changes;
    bool reset = false;
};

// Around each step of a session, every cell whose text, hover help or accessible text differs afterwards was
// signalled, so a screen reader, a second view or a proxy model hears of it.
TEST(BlockTableModel, EveryCellWhoseTextsChangeIsSignalled)
{
    OpenProject project({marked("m", "1", {"a", "b"}), block("p", "2", "Plain"), block("q", "3", "Other"),
        block("s", "4", "One. Two.", "Раз. Два.")});
    Booth& booth = *project.booth;
    FakeAudioDevice& device = *project.harness.device;
    const std::string lineA = booth.blockLines(0).lines[0].id;
    const std::string lineB = booth.blockLines(0).lines[1].id;
    std::vector<Take> takes {takeOf(*project.store, lineB, false, true), takeOf(*project.store, lineB, false)};
    for (const Take& take : takes) {
        writeTone(project.store->audioURL(take), 0.1);
    }
    project.store->saveTakes(takes);
    BoothTestAccess::setTakes(booth, takes);
    BlockTableModel model(booth, project.lineLimit);
    ChangeLog log(model);
    // The step lasts until the recorder really runs, so the text read afterwards is the recording
    // one. A marked block passes its line's id; a plain one passes its own id twice.
    const auto startRecording = [&](const std::string& block, const std::string& line) {
        booth.record(block, line);
        ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
    };

    // The steps build on each other and must stay in order: each stop, cancel or save ends what an
    // earlier step started, and the switch to French needs the recording begun in Russian.
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"recording start", [&] { startRecording("p", "p"); }},
        {"cancel", [&] { booth.cancelRecording(); }},
        {"recording start of a marked line", [&] { startRecording("m", lineA); }},
        {"a second recorded",
            [&] {
                // These 48000 silent samples make one second of recording. The tick passes the
                // elapsed time on, so the text goes from 0:00 to 0:01, and the check below proves
                // the step changed something.
                device.feed(std::vector<std::int32_t>(48000, 0));
                AudioControllerTestAccess::tick(BoothTestAccess::audio(booth));
                ASSERT_TRUE(model.data(model.index(0, BlockTableModel::audioColumn), Qt::AccessibleTextRole)
                                .toString()
                                .contains(QStringLiteral("Recording, 0:01")));
            }},
        {"save", [&] { booth.stopRecording(); }},
        {"playback start",
            [&] {
                booth.togglePlayback(takes[0].id);
                ASSERT_TRUE(waitFor([&] { return booth.audio().playingID().has_value(); }));
            }},
        {"playback stop",
            [&] {
                device.playOut();
                ASSERT_TRUE(waitFor([&] { return !booth.audio().playingID().has_value(); }));
            }},
        {"mark", [&] { booth.select(takes[1].id); }},
        {"split", [&] { booth.splitIntoSentences("s"); }},
        {"language switch", [&] { InterfaceLanguage::shared().setLanguage(AppLanguage::ru); }},
        {"recording start in Russian", [&] { startRecording("q", "q"); }},
        {"language switch while recording", [&] { InterfaceLanguage::shared().setLanguage(AppLanguage::fr); }},
        {"cancel in French", [&] { booth.cancelRecording(); }},
    };
    int changed = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const CellTexts before = readAll(model);
        // Cleared just before the step, so a signal from an earlier step cannot stand in for a
        // missing one here.
        log.clear();
        step.act();
        const CellTexts after = readAll(model);
        ASSERT_EQ(before.size(), after.size());
        for (const auto& [cell, text] : after) {
            if (before.at(cell) != text) {
                ++changed;
                const auto [row, column, role] = cell;
                EXPECT_TRUE(log.covers(row, column, role))
                    << "row " << row << ", column " << column << ", role " << role << ": "
                    << before.at(cell).toStdString() << " -> " << text.toStdString();
            }
        }
    }
    // Without a changed text the inner check never runs, and the test would pass having compared
    // nothing.
    EXPECT_GT(changed, 0);
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);
}

} // namespace
} // namespace qb::ui::test

namespace qb::ui::test {
namespace {

// A lock or a recorder change that changes no take changes the buttons of every audio cell, not only the recorded
// line's: once the lock ends, what is on the screen of each audio cell is what a paint of it now draws.
TEST(BlockTableModel, EveryAudioCellIsRedrawnWhenTheLockEnds)
{
    // One row of each kind: plain, marked, with a take, and the one that is recorded. Redrawing
    // block b alone would leave the other three stale.
    OpenProject project(
        {block("a", "1", "Alpha"), marked("m", "2", {"x", "y"}), block("t", "3", "Taken"), block("b", "4", "Beta")},
        {"t"});
    Booth& booth = *project.booth;
    FakeMicrophonePermission& microphone = *project.harness.microphone;
    BlockTableModel model(booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1200, 700);
    view.show();
    QApplication::processEvents();
    const auto cell = [&](int row) { return view.visualRect(model.index(row, BlockTableModel::audioColumn)); };
    // Reads the pixels already on the screen without asking for a paint. The cell is in viewport
    // coordinates and the grab counts from the view's corner, hence the mapping.
    const auto onScreen = [&](int row) {
        const QRect area(view.viewport()->mapTo(&view, cell(row).topLeft()), cell(row).size());
        return view.screen()
            ->grabWindow(view.winId(), area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // Paints the cell anew into an image, whatever updates were requested. Both images use one
    // pixel format, so they compare by content.
    const auto fresh
        = [&](int row) { return view.viewport()->grab(cell(row)).toImage().convertToFormat(QImage::Format_RGB32); };

    const struct {
        const char* what;
        std::function<void()> lock;
        std::function<void()> end;
    } cases[] = {
        {"a cancelled take",
            [&] {
                booth.record("b", "b");
                ASSERT_TRUE(waitFor([&] { return booth.audio().recording(); }));
            },
            [&] { booth.cancelRecording(); }},
        {"a recording start the microphone refused",
            [&] {
                // With the permission undecided, record asks and waits. The answer is held back in
                // requests, which keeps the booth locked until end gives it.
                microphone.current = platform::MicrophonePermission::Status::notDetermined;
                booth.record("b", "b");
                ASSERT_TRUE(waitFor([&] { return microphone.requests.size() == 1; }));
            },
            [&] {
                microphone.requests.front()(false);
                microphone.requests.clear();
                ASSERT_TRUE(waitFor([&] { return !booth.busy(); }));
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.lock();
        ASSERT_TRUE(booth.locked());
        // Whatever the start signalled, the screen shows every row locked.
        view.viewport()->repaint();
        std::vector<QImage> locked;
        for (int row = 0; row < model.rowCount(); ++row) {
            locked.push_back(fresh(row));
        }
        c.end();
        ASSERT_FALSE(booth.locked());
        // Lets the repaints requested by the unlock reach the screen; without it the rows could
        // still show their locked buttons.
        QApplication::processEvents();
        for (int row = 0; row < model.rowCount(); ++row) {
            // Were the locked and unlocked images alike, a row that was not repainted would pass
            // the next check unseen.
            EXPECT_NE(fresh(row), locked[static_cast<std::size_t>(row)]) << "row " << row << ": its buttons turn on";
            EXPECT_EQ(onScreen(row), fresh(row)) << "row " << row;
        }
    }
}

} // namespace
} // namespace qb::ui::test

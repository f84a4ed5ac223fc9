#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>

#include <optional>

#include "UiTestSupport.h"
#include "model/Json.h"
#include "platform/Text.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/SearchKeys.h"

namespace qb::ui::test {
namespace {

// The plain answer: each field folded whole, on its own.
bool plainMatch(const ScriptBlock& block, const std::string& search)
{
    const std::string needle = text::caseFoldKey(search);
    for (const std::string* field : {&block.number, &block.russian, &block.english}) {
        if (text::caseFoldKey(*field).find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

const std::vector<std::string> searches
    = {"", "ss", "STRASSE", "stra\u00dfe", "\u0130", "i\u0307", "i", "\u041f\u0420\u0418\u0412\u0415\u0422",
        "\u0451\u043b\u043a\u0430", "\u0435\u0308", "cafe\u0301", "caf\u00e9", "cafe", "\u03c3", "\u03a3\u0391\u03a3",
        "\ufb01ne", "fine", "2", "e5", "\u00df\u00df", "\ufffd", "aax", "XXB", "bend", "c\u0436"};

// Whatever has been made of the keys, every search finds exactly the blocks the plain fold finds.
void expectPlainAnswers(SearchKeys& keys, const Booth& booth, const std::string& when)
{
    for (const std::string& search : searches) {
        const std::string needle = text::caseFoldKey(search);
        for (std::size_t position = 0; position < booth.blocks().size(); ++position) {
            EXPECT_EQ(keys.matches(booth, position, needle), plainMatch(booth.blocks()[position], search))
                << when << ": block " << position << ", search \"" << search << "\"";
        }
    }
}

std::vector<ScriptBlock> foldingScript()
{
    std::string english;
    std::string russian;
    for (int i = 0; i < 200; ++i) {
        english += "Cafe\u0301 noir. ";
        russian += "\u0401\u043b\u043a\u0430. ";
    }
    return {block("a", "1", "Stra\u00dfe", "\u0423\u041b\u0418\u0426\u0410"),
        block("b", "2", "STRASSE ahead", "\u0401\u043b\u043a\u0430"), // Ё: a precomposed letter of its own
        block("c", "3", "\u0130stanbul", "\u0435\u0308\u043b\u043a\u0430"), // е and a combining diaeresis
        block("d", "4", "Caf\u00e9", "\u041f\u0440\u0438\u0432\u0435\u0442"), block("e", "E5", english, russian),
        block("f", "6", "\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3", "\u1e9e"), // capital sharp s
        block("g", "7", "\ufb01ne print", "i\u0307"), block("h", "8", "", "\u0451"),
        block("i", "9", "", "\u0421\u0442\u0440\u0430\u0441\u0441\u0435"),
        // Long runs of capitals and long stretches between them.
        block("j", "10", "Start" + std::string(200, 'a') + std::string(150, 'X') + std::string(20000, 'b') + "End",
            std::string(300, 'c') + "\u0416")};
}

TEST(SearchKeys, EverySearchFindsWhatThePlainFoldFindsWhateverTheKeysMadeSoFar)
{
    OpenProject project(foldingScript());
    const Booth& booth = *project.booth;
    const std::size_t count = booth.blocks().size();
    for (const std::size_t from : {count, count / 2, std::size_t {0}}) {
        SearchKeys keys;
        if (from < count) {
            keys.make(booth, from);
        }
        EXPECT_EQ(keys.current(booth, count - 1), from < count);
        EXPECT_EQ(keys.current(booth, 0), from == 0);
        expectPlainAnswers(keys, booth, "keys made from block " + std::to_string(from));
    }
}

// Keys made before a change of the script are never read for the blocks it changed: a split, the same project
// opened again, another project of the same length and an import.
TEST(SearchKeys, AreNeverReadForABlockThatChanged)
{
    OpenProject project(foldingScript());
    Booth& booth = *project.booth;
    SearchKeys keys;
    keys.make(booth, 0);

    // The split block's key was most of what the keys held: the next keys made keep only the current ones.
    booth.splitIntoSentences("e");
    expectPlainAnswers(keys, booth, "split");
    keys.make(booth, 0);
    expectPlainAnswers(keys, booth, "split, keys made");

    booth.open(*project.store);
    expectPlainAnswers(keys, booth, "reopened");
    keys.make(booth, 3);
    expectPlainAnswers(keys, booth, "reopened, keys made from block 3");

    std::vector<ScriptBlock> other = foldingScript();
    std::reverse(other.begin(), other.end());
    booth.open(project.harness.makeProject(other, {}, "Other"));
    expectPlainAnswers(keys, booth, "another project");
    keys.make(booth, 0);

    const std::filesystem::path file = project.harness.folder / "imported.json";
    ::qb::test::writeBytes(file, json::writeScript({block("x", "1", "Stra\u00dfe"), block("y", "2", "\u0130")}));
    project.harness.panels->scriptAnswer = file;
    booth.importScenario();
    ASSERT_TRUE(project.harness.panels->close());
    ASSERT_TRUE(waitFor([&] { return !booth.busy(); }));
    ASSERT_EQ(booth.blocks().size(), 2u) << booth.message();
    expectPlainAnswers(keys, booth, "imported");
}

// A block that changed while its key is a small part of the keys: the keys of the others stay, and the next keys made
// make its key again from what it holds now, which a search then reads.
TEST(SearchKeys, AChangedBlockGetsAFreshKeyBesideTheKeptOnes)
{
    OpenProject project(foldingScript());
    Booth& booth = *project.booth;
    SearchKeys keys;
    keys.make(booth, 0);

    std::vector<ScriptBlock> changed = foldingScript();
    changed[0].english = "\ufb01ne Stra\u00dfe, caf\u00e9 noir";
    changed[0].russian = "\u0451\u043b\u043a\u0430";
    project.store->saveBlocks(changed);
    booth.open(*project.store);
    ASSERT_EQ(booth.blocks()[0].english, changed[0].english);
    EXPECT_FALSE(keys.current(booth, 0));
    expectPlainAnswers(keys, booth, "changed");

    keys.make(booth, 0);
    for (std::size_t position = 0; position < booth.blocks().size(); ++position) {
        EXPECT_TRUE(keys.current(booth, position)) << position;
    }
    expectPlainAnswers(keys, booth, "changed, keys made");
}

// The model's search typed before its idle turns made any key, and once they have made them all, shows the same
// rows; the idle turns go on making keys after a search.
TEST(BlockTableModel, ASearchShowsTheSameRowsBeforeAndAfterTheKeysAreMade)
{
    OpenProject project(foldingScript());
    const auto shown = [](const BlockTableModel& model) {
        std::vector<std::string> ids;
        for (int row = 0; row < model.rowCount(); ++row) {
            ids.push_back(model.block(row).id);
        }
        return ids;
    };
    for (const std::string& search : searches) {
        BlockTableModel early(*project.booth, project.lineLimit);
        early.setSearch(QString::fromStdString(search));
        const std::vector<std::string> before = shown(early);
        EXPECT_FALSE(early.searchReady());
        ASSERT_TRUE(waitFor([&] { return early.searchReady(); }));
        early.setSearch(QString());
        early.setSearch(QString::fromStdString(search));
        EXPECT_EQ(shown(early), before) << search;
        std::vector<std::string> plain;
        for (const ScriptBlock& block : project.booth->blocks()) {
            if (plainMatch(block, QString::fromStdString(search).toStdString())) {
                plain.push_back(block.id);
            }
        }
        EXPECT_EQ(before, plain) << search;
    }
}

// A shown table is painted before any search key is made, and its first paint lets the idle turns make them all; a
// search typed meanwhile folds the blocks it reaches.
TEST(BlockTableModel, AShownTableMakesTheSearchKeysAfterItsFirstPaint)
{
    OpenProject project({block("a", "1", "Stra\u00dfe"), block("b", "2", "Gasse")});
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    struct FirstPaint final : QObject {
        BlockTableModel* model = nullptr;
        std::optional<bool> readyThen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !readyThen) {
                readyThen = model->searchReady();
            }
            return false;
        }
    } firstPaint;
    firstPaint.model = &model;
    view.viewport()->installEventFilter(&firstPaint);
    view.resize(900, 400);
    view.show();
    model.setSearch("STRASSE");
    EXPECT_EQ(model.rowCount(), 1);
    ASSERT_TRUE(waitFor([&] { return model.searchReady(); }));
    ASSERT_TRUE(firstPaint.readyThen.has_value());
    EXPECT_FALSE(*firstPaint.readyThen);
    model.setSearch("gasse");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.block(0).id, "b");
}

// A shown table that goes before it ever painted does not hold the search keys back.
TEST(BlockTableModel, ATableGoneBeforeItsFirstPaintLetsTheSearchKeysBeMade)
{
    OpenProject project({block("a", "1", "One"), block("b", "2", "Two")});
    BlockTableModel model(*project.booth, project.lineLimit);
    {
        BlockTableView view(model);
        view.setUpdatesEnabled(false);
        view.show();
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
        }
        EXPECT_FALSE(model.searchReady());
    }
    EXPECT_TRUE(waitFor([&] { return model.searchReady(); }));
}

} // namespace
} // namespace qb::ui::test

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "BoothTestAccess.h"
#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"

namespace qb::ui::test {
namespace {

// Rows are measured lazily: the visible ones first, the rest while idle. Whatever has been measured so far, a jump
// shows the whole row, and once idle every row and the scroll range follow the texts at the current widths.
TEST(TableRowHeights, LazyMeasuringEndsExactAndAJumpShowsTheWholeRow)
{
    std::vector<ScriptBlock> blocks;
    std::string longText;
    for (int i = 0; i < 12; ++i) {
        longText += "A sentence that goes on for a while. ";
    }
    for (int i = 0; i < 300; ++i) {
        blocks.push_back(block("r" + std::to_string(i), std::to_string(i + 1), i % 3 == 0 ? longText : "Short."));
    }
    OpenProject project(blocks);
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(900, 400);
    view.show();

    const auto expectExact = [&](const char* when) {
        ASSERT_TRUE(waitFor([&] { return view.rowHeights().complete(); })) << when;
        int total = 0;
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(view.rowHeight(row), view.rowHeights().heightFor(row)) << when << " row " << row;
            total += view.rowHeights().heightFor(row);
        }
        EXPECT_EQ(view.verticalScrollBar()->maximum(), total - view.viewport()->height()) << when;
    };

    project.booth->selectBlock("r297");
    const QRect shown = view.visualRect(model.index(297, BlockTableModel::numberColumn));
    EXPECT_TRUE(view.viewport()->rect().contains(shown)) << "the selected row is in view, whole";
    EXPECT_EQ(shown.height(), view.rowHeights().heightFor(297));
    expectExact("after the jump");

    view.horizontalHeader()->resizeSection(BlockTableModel::englishColumn, 600);
    expectExact("after a column resize");
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(model.index(297, 0))))
        << "the top row stays where it was while rows above it are measured";
}

// The rows out of view are measured a few milliseconds' worth per turn of the event loop, so a long script leaves
// the window responsive after its first paint.
TEST(TableRowHeights, AnIdleTurnMeasuresASliceNotTheWholeTable)
{
    std::vector<ScriptBlock> blocks;
    for (int i = 0; i < 20000; ++i) {
        // Texts of their own: measured texts are remembered.
        const std::string n = std::to_string(i);
        blocks.push_back(block("r" + n, n, "Sentence " + n + " goes on for a while, and then for a while longer."));
    }
    OpenProject project(blocks);
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(900, 400);
    view.show();
    for (int turn = 0; turn < 3; ++turn) {
        QApplication::processEvents();
    }
    EXPECT_FALSE(view.rowHeights().complete());
    // 20,000 rows take seconds under the sanitizers on a busy machine; what matters is that they all finish.
    EXPECT_TRUE(waitFor([&] { return view.rowHeights().complete(); }, std::chrono::seconds(120)));
}

// A row is as tall as the lines its text is painted in: the height, worked out from the words' measured widths,
// and the painter, which lays the text out itself, wrap every text alike at every width, with or without a limit.
TEST(TableRowHeights, TheHeightHoldsExactlyTheLinesThePainterLaysOut)
{
    const char* texts[] = {
        "",
        "Short.",
        "Supercalifragilisticexpialidociousnessesandmore then short words after the long one",
        "A well-known, hyphenated-and-slashed/path/like text — with dashes — and more words to wrap",
        "Антиконституционность прекрасного заключения, вне всякого сомнения, превышает ожидания всех",
        "Mixed  spaces   between    words,  and a trailing one  ",
        "  Leading spaces, then a paragraph\nand another\n\nafter an empty one",
        "no\u00a0break\u00a0spaces\u00a0hold\u00a0these\u00a0words\u00a0together on one line if they can",
        "[voice:a]\nThe first voice line goes on for a while.\n[voice:b]\nВторая строка голоса тоже длинная.",
        // Where the line breaker finds places to break without a blank, or a blank that is not a space.
        "日本語の文章は単語の間に空白を置かずに書かれるので、行はどの文字の間でも折り返すことができます。句読点の前では"
        "折り返さない。",
        "ภาษาไทยเขียนติดกันโดยไม่เว้นวรรคระหว่างคำ การตัดบรรทัดจึงต้องหาขอบเขตของคำในประโยคที่ยาวมากเช่นประโยคนี้",
        "A family \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 and a coder "
        "\U0001F469\U0001F3FD\u200D\U0001F4BB, then a run "
        "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D"
        "\U0001F466\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F468\u200D\U0001F469\u200D"
        "\U0001F467\u200D\U0001F466\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F468\u200D"
        "\U0001F469\u200D\U0001F467\u200D\U0001F466\U0001F469\U0001F3FD\u200D\U0001F4BB\U0001F469\U0001F3FD\u200D"
        "\U0001F4BB\U0001F469\U0001F3FD\u200D\U0001F4BB\U0001F469\U0001F3FD\u200D\U0001F4BB of them all",
        "Donau\u00ADdampf\u00ADschiff\u00ADfahrts\u00ADgesell\u00ADschafts\u00ADkapitäns\u00ADmützen\u00ADband "
        "and Rinder\u00ADkenn\u00ADzeichnungs\u00ADüberwachungs\u00ADaufgaben\u00ADübertragungs\u00ADgesetz",
        "zero\u200Bwidth\u200Bspaces\u200Bbetween\u200Bthe\u200Bwords\u200Bof\u200Bthis\u200Brather\u200Blong"
        "\u200Bsentence\u200Bthat\u200Bhas\u200Bno\u200Bother\u200Bblank\u200Bin\u200Bit\u200Bat\u200Ball",
        "Columns\tseparated\tby\ttabs\tinstead\tof\tspaces,\tand\ta\ttab\tat\tthe\tend\tof\ta\tline\tthat\twraps\t",
        "Cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301"
        "cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301cafe\u0301 then a mark after a blank \u0301and "
        "Ва\u0301ня Ма\u0301ша Пе\u0301тя Да\u0301ша Са\u0301ша Ко\u0301ля Га\u0301ля Ве\u0301ра Ни\u0301на",
    };
    std::vector<ScriptBlock> blocks;
    for (const char* text : texts) {
        // A short Russian text, marked as the English one is: its lines never outgrow the English ones.
        const bool marked = std::string_view(text).starts_with("[voice:");
        blocks.push_back(block("r" + std::to_string(blocks.size()), std::to_string(blocks.size() + 1), text,
            marked ? "[voice:a]\nДа.\n[voice:b]\nДа." : "Да."));
    }
    OpenProject project(blocks);
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1400, 600);
    TextMeasure& measure = view.textMetrics().primary;
    const double chrome = 2 * TextCellMetrics::padding + 2 * TextCellMetrics::insetY;
    const double inset = 2 * TextCellMetrics::padding + 2 * TextCellMetrics::insetX;

    for (const int limit : {0, 2}) {
        project.lineLimit.setValue(limit);
        for (const int width : {260, 297, 333, 415, 520, 760}) {
            view.horizontalHeader()->resizeSection(BlockTableModel::englishColumn, width);
            ASSERT_EQ(view.columnWidth(BlockTableModel::englishColumn), width);
            // The empty text's row is as tall as the other columns make it, which every row shares.
            const int others = view.rowHeights().heightFor(0);
            for (int row = 1; row < model.rowCount(); ++row) {
                const TextCell cell = view.blockModel().textCell(row, BlockTableModel::englishColumn);
                const std::vector<QString> pieces = shownPieces(cell);
                double painted
                    = chrome + static_cast<double>(pieces.size() - 1) * (2 * TextCellMetrics::segmentSpacing + 1);
                std::size_t lines = 0;
                for (const QString& piece : pieces) {
                    lines += measure.wrapLines(piece, width - inset, cell.visibleLines).size();
                }
                painted += static_cast<double>(lines) * measure.lineHeight();
                const std::string what = std::string(texts[row]) + " at " + std::to_string(width) + ", limit "
                    + std::to_string(limit) + ": " + std::to_string(lines) + " lines painted";
                EXPECT_DOUBLE_EQ(view.textMetrics().height(cell, width), painted) << what;
                // A marked block's audio column lists its lines, which may make the row taller.
                if (cell.marked()) {
                    EXPECT_GE(view.rowHeights().heightFor(row), static_cast<int>(std::ceil(painted))) << what;
                } else {
                    EXPECT_EQ(view.rowHeights().heightFor(row), std::max(others, static_cast<int>(std::ceil(painted))))
                        << what;
                }
            }
        }
    }
}

// The row measures are kept per block in arrays for the whole table. Whatever changed, every row is as tall as a
// table that measures it from scratch makes it.
TEST(TableRowHeights, KeptMeasuresFollowEveryChangeAsAFreshTableMeasuresIt)
{
    const auto script = [](const std::string& word, int count) {
        std::vector<ScriptBlock> blocks;
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            std::string text;
            for (int k = 0; k <= i % 9; ++k) {
                text += word + " number " + n + " goes on, ";
            }
            blocks.push_back(block("r" + std::to_string(i), std::to_string(i + 1),
                i % 5 == 0 ? "[voice:a" + n + "]\n" + text + "\n[voice:b" + n + "]\n" + word : text,
                i % 5 == 0 ? "[voice:a" + n + "]\nДа.\n[voice:b" + n + "]\nДа." : word + " " + n));
        }
        return blocks;
    };
    OpenProject project(script("first", 300));
    Booth& booth = *project.booth;
    BlockTableModel model(booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(900, 400);
    view.show();

    const auto expectFresh = [&](const std::string& when) {
        ASSERT_TRUE(waitFor([&] { return view.rowHeights().complete(); })) << when;
        BlockTableModel freshModel(booth, project.lineLimit);
        BlockTableView fresh(freshModel);
        for (int column = 0; column < BlockTableModel::columnTotal; ++column) {
            fresh.setColumnHidden(column, view.isColumnHidden(column));
            fresh.horizontalHeader()->resizeSection(column, view.columnWidth(column));
        }
        ASSERT_EQ(model.rowCount(), freshModel.rowCount()) << when;
        for (int row = 0; row < model.rowCount(); ++row) {
            EXPECT_EQ(view.rowHeights().heightFor(row), fresh.rowHeights().heightFor(row)) << when << ", row " << row;
            EXPECT_EQ(view.rowHeight(row), view.rowHeights().heightFor(row)) << when << ", row " << row;
        }
    };
    expectFresh("at first");

    std::vector<ScriptBlock> edited = booth.blocks();
    edited[3].english = "Short now.";
    edited[7].english = "[voice:x]\nA line of its own.\n[voice:y]\nAnd another.";
    edited[10].english = "Preamble\n[voice:a]\nFirst.";
    // More words than the store keeps in one run of its arrays.
    for (int i = 0; i < 70000; ++i) {
        edited[12].russian += "да ";
    }
    BoothTestAccess::setBlocks(booth, edited);
    expectFresh("after an edit of four blocks, one of them longer than a chunk");

    // Every block anew, the same number of them: the store drops the old measures.
    BoothTestAccess::setBlocks(booth, script("second", 300));
    expectFresh("after every block changed");

    booth.splitIntoSentences("r4");
    expectFresh("after a split");

    view.horizontalHeader()->resizeSection(BlockTableModel::englishColumn, 600);
    view.setShowVideoColumns(true);
    expectFresh("after a column resize");

    InterfaceLanguage::shared().setLanguage(AppLanguage::ru);
    expectFresh("in another language");
    InterfaceLanguage::shared().setLanguage(AppLanguage::en);

    ProjectStore other = project.harness.makeProject(script("third", 300), {}, "Other");
    booth.open(other);
    expectFresh("after another project of as many blocks");
    booth.open(*project.store);
    expectFresh("after reopening the first project");
}

} // namespace
} // namespace qb::ui::test

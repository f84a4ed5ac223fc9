/*
 * Checks what a text cell shows, copies and measures, and how it answers the mouse. The first
 * tests work on plain values: a block is split into lines, a cell is given the address of those
 * lines, and its pieces or its height are compared. The last two use real widgets, with events
 * sent by hand, to cover the label laid over a cell for selecting text. The clipboard belongs to
 * the whole application, so a test must not rely on what it held before.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "UiTestSupport.h"
#include "controller/BlockStatus.h"
#include "localization/AppLanguage.h"
#include "ui/BlockTableModel.h"
#include "ui/BlockTableView.h"
#include "ui/TextCells.h"

namespace qb::ui::test {
namespace {

// A script cell shows the lines the controller split its block into; each side by its own markers, whichever side the
// block's lines are read from.
TEST(TextCell, EachSideShowsTheLinesItsOwnMarkersMake)
{
    // In the second case the Russian side has no markers and must stay one piece, though the
    // English splits in two. In the third the English is empty and still gives one piece, an empty
    // one.
    const struct {
        const char* english;
        const char* russian;
        std::vector<QString> englishPieces;
        std::vector<QString> russianPieces;
    } cases[] = {
        {"[voice:a]\nOne\n[voice:b]\nTwo", "[voice:a]\nОдин\n[voice:b]\nДва", {"One", "Two"}, {"Один", "Два"}},
        {"[voice:a]\nOne\n[voice:b]\nTwo", "Без маркеров", {"One", "Two"}, {"Без маркеров"}},
        {"", "[voice:a]\nОдин\n[voice:b]\nДва", {""}, {"Один", "Два"}},
        {"Plain", "Просто", {"Plain"}, {"Просто"}},
    };
    for (const auto& c : cases) {
        const ScriptBlock owner = block("b", "1", c.english, c.russian);
        // One set of lines serves both cells, and the flag alone picks the side. The lines must
        // live as long as the cells that point to them.
        const BlockLines lines = BlockLines::of(owner);
        for (const bool english : {true, false}) {
            const TextCell cell {
                QString::fromUtf8(english ? c.english : c.russian), &lines, english, false, std::nullopt};
            EXPECT_EQ(shownPieces(cell), english ? c.englishPieces : c.russianPieces)
                << c.english << " / " << c.russian;
        }
    }
}

TEST(CopyText, VoiceLinesWithoutMarkersElseTheTextAsItIs)
{
    // The block's own text differs from every value below, so a copy taken from the block instead
    // of the value would show.
    const ScriptBlock owner = block("b", "7", "unused");
    // With markers, only the bodies are copied, joined by one line break: the blank line between
    // them and the text before the first marker go, and a voice that speaks twice keeps both
    // lines. Without markers even the outer blanks stay.
    const struct {
        const char* value;
        const char* copied;
    } cases[] = {
        {"[voice:a]\nFirst body\n\n[voice:b]\nSecond body", "First body\nSecond body"},
        {"Before\n[voice:a]\nBody", "Body"},
        {"  a \n", "  a \n"},
        {"", ""},
        {"[voice:a]\nOne\n[voice:a]\nTwo", "One\nTwo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainTextForCopy(QString::fromUtf8(c.value), owner).toStdString(), c.copied) << c.value;
    }
}

TEST(TextCellMenu, TitlesOfTheStoredLanguageAtTheClickAndSplitFollowsTheLock)
{
    ScopedTestServices services;
    const ScriptBlock owner = block("b", "7", "Hello there");
    int splits = 0;
    services.settings().setValue("interfaceLanguage", std::string("ru"));
    // The third argument is the lock: it disables splitting but leaves copying enabled.
    std::vector<ContextMenuAction> entries = textCellMenu("Hello there", owner, true, [&] { ++splits; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].title.toStdString(), AppLanguage(AppLanguage::ru).strings().copyText.view());
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_FALSE(entries[1].enabled);

    // Only the store is changed here, so the new title shows that the language is read each time
    // the menu is built.
    services.settings().setValue("interfaceLanguage", std::string("fr"));
    entries = textCellMenu("  Hello there ", owner, false, [&] { ++splits; });
    EXPECT_EQ(entries[1].title.toStdString(), AppLanguage(AppLanguage::fr).strings().splitIntoSentences.view());
    EXPECT_TRUE(entries[1].enabled);
    entries[0].handler();
    // The outer blanks survive the copy.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "  Hello there ");
    entries[1].handler();
    // One call in all: building the two menus must not run the handler.
    EXPECT_EQ(splits, 1);
}

TEST(TextCellHeight, EachVoiceLineKeepsItsOwnLimit)
{
    TextCellMetrics metrics;
    std::string tenLines;
    for (int i = 0; i < 10; ++i) {
        tenLines += "line\n";
    }
    const ScriptBlock plain = block("p", "1", tenLines);
    const ScriptBlock marked = block("m", "2", "[voice:a]\n" + tenLines + "[voice:b]\n" + tenLines);
    const BlockLines plainLines = BlockLines::of(plain);
    TextCell cell {QString::fromStdString(plain.english), &plainLines, true, false, 3};
    const double line = metrics.primary.lineHeight();
    // What surrounds the text: padding and inset, each at the top and at the bottom.
    const double chrome = 2 * TextCellMetrics::padding + 2 * TextCellMetrics::insetY;
    EXPECT_DOUBLE_EQ(metrics.height(cell, 400), chrome + 3 * line);
    // Without a limit all the lines count.
    cell.visibleLines.reset();
    EXPECT_DOUBLE_EQ(metrics.height(cell, 400), chrome + 11 * line); // the last line break opens an empty line
    const BlockLines markedLines = BlockLines::of(marked);
    TextCell markedCell {QString::fromStdString(marked.english), &markedLines, true, false, 3};
    // The limit of 3 holds for each voice line, so two of them give 6 lines, not 3. The gap
    // between them adds the spacing twice and 1 more.
    EXPECT_DOUBLE_EQ(metrics.height(markedCell, 400), chrome + 6 * line + 2 * TextCellMetrics::segmentSpacing + 1);
    // An empty Russian cell without lines shows a dash, unlike the empty English cell of the first
    // test.
    TextCell empty {QString(), nullptr, false, false, std::nullopt};
    EXPECT_EQ(shownPieces(empty), std::vector<QString> {QStringLiteral("—")});
}

TEST(TextCellEditor, HoveringATextCellOffersItsTextForSelectionAndAPressSelectsTheRow)
{
    OpenProject project({block("a", "1", "Alpha one"), block("b", "2", "Beta two words")});
    BlockTableModel model(*project.booth, project.lineLimit);
    BlockTableView view(model);
    view.resize(1200, 400);
    view.show();
    // Lets the view lay out its rows, as the cell's rectangle is read next.
    QApplication::processEvents();

    const QPoint over = view.visualRect(model.index(1, BlockTableModel::englishColumn)).center();
    QMouseEvent move(
        QEvent::MouseMove, over, view.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent returns once the event is handled, so the editor can be checked at once.
    QApplication::sendEvent(view.viewport(), &move);
    EXPECT_EQ(view.textEditor().index(), model.index(1, BlockTableModel::englishColumn));
    QList<QLabel*> labels = view.viewport()->findChildren<QLabel*>();
    // Just one label: only the hovered cell gets an editor, not each text cell in view.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text().toStdString(), "Beta two words");
    EXPECT_TRUE(labels.front()->textInteractionFlags() & Qt::TextSelectableByMouse);

    const QPoint inLabel = labels.front()->rect().center();
    QMouseEvent pressEvent(QEvent::MouseButtonPress, inLabel, labels.front()->mapToGlobal(inLabel), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // The press goes to the label, which covers the cell and gets the mouse first; the row beneath
    // must be selected all the same.
    QApplication::sendEvent(labels.front(), &pressEvent);
    EXPECT_EQ(project.booth->selectedBlockID(), "b");
}

// The selectable text shows the lines as drawn; copying a selection gives the text itself: a wrap is a blank
// again (or nothing, inside a word), a line break of the text stays one.
TEST(TextCellEditor, CopyingASelectionGivesTheTextNotTheWrappedLines)
{
    TextCellMetrics metrics;
    const QString value = QStringLiteral("one two three four five six seven eight nine ten\neleven twelve");
    const TextCell cell {value, nullptr, false, false, std::nullopt};
    QWidget host;
    TextCellEditor editor(cell, metrics, QRect(0, 0, 120, 300), &host);
    host.show();
    ASSERT_EQ(editor.labels().size(), 1u);
    QLabel& label = *editor.labels().front();
    // The text has one line break of its own, so more than two means that at least two are wraps.
    ASSERT_GT(label.text().count(QLatin1Char('\n')), 2) << "the text wraps at this width";

    const struct {
        const char* from;
        const char* to; // the selection runs from the first word to the end of the second
    } cases[] = {{"one", "twelve"}, {"three", "six"}, {"ten", "eleven"}, {"two", "two"}};
    for (const auto& c : cases) {
        const QString from = QString::fromUtf8(c.from);
        const QString to = QString::fromUtf8(c.to);
        const qsizetype start = label.text().indexOf(from);
        // The length runs from the start of the first word to the end of the second, counted in
        // the label's wrapped text. For "two" to "two" the start is 4, giving 4 + 3 - 4 = 3.
        label.setSelection(
            static_cast<int>(start), static_cast<int>(label.text().indexOf(to, start) + to.size() - start));
        label.setFocus();
        // Emptied for each case, so that a copy that does nothing cannot pass on the text of the
        // case before.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        // The same stretch is cut from the unwrapped value: "ten" to "eleven" keeps its line
        // break, while a wrap inside "three" to "six" must come back as a blank.
        const qsizetype origin = value.indexOf(from);
        EXPECT_EQ(
            QGuiApplication::clipboard()->text(), value.mid(origin, value.indexOf(to, origin) + to.size() - origin))
            << c.from;
    }
}

} // namespace
} // namespace qb::ui::test

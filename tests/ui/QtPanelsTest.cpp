/*
 * Drives the panels' real message boxes and file choosers and checks what they show, what they
 * answer and where the focus ends up. The dialogs open without blocking, so most tests first queue
 * a helper that will read and answer the dialog, then ask the panel, then let the event loop run
 * until the answer arrives. The helpers write into a record owned by the test, which has to stay
 * alive through that wait. The last two tests open and close the dialog themselves, on a visible
 * window, to follow activation and focus. The interface language is shared by the whole process,
 * so a test that switches it affects those that run after it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <optional>
#include <utility>

#include "UiTestSupport.h"
#include "localization/InterfaceLanguage.h"
#include "ui/QtPanels.h"
#include "ui/QtTranslations.h"

namespace qb::ui::test {
namespace {

// Filled in by answerAlert. The flag everyLabelPlain starts true and can only be cleared, so it
// means something only when found is true as well.
struct ShownAlert {
    bool found = false;
    QString text;
    QString informativeText;
    bool everyLabelPlain = true;
    QStringList buttons;
};

// Reads the alert once it is open and answers it with the button titled `answer`.
void answerAlert(ShownAlert& shown, const QString& answer)
{
    // The zero delay puts this off until the event loop runs, which is after the caller has opened
    // the alert. It fires once: with no message box active at that moment, found stays false and
    // nothing is clicked. The record is held by reference, the title by value.
    QTimer::singleShot(0, [&shown, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shown.found = true;
        shown.text = box->text();
        shown.informativeText = box->informativeText();
        // Checks every label inside the box, not just the two texts set on it. Labels without
        // text, such as one that holds an icon, are skipped because their format shows nothing.
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText) {
                shown.everyLabelPlain = false;
            }
        }
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons.append(button->text());
            // The first button is the fallback and a later one with the wanted title replaces it.
            // With Split listed before Cancel and the answer "Cancel", Split is taken first and
            // then gives way to Cancel; with an empty answer the first button stays.
            if (chosen == nullptr || button->text() == answer) {
                chosen = button;
            }
        }
        // Clicking closes the alert, so everything has to be read from it before this point.
        if (chosen != nullptr) {
            chosen->click();
        }
    });
}

// The answer a dialog gives once it closes; the dialog opens with no loop of its own, so nothing is answered before
// the event loop runs.
template <class Answer, class Ask> Answer awaitAnswer(Ask ask)
{
    // Empty until the callback runs, which keeps "not answered yet" apart from any answer,
    // including false or an empty path.
    std::optional<Answer> answer;
    ask([&answer](Answer given) { answer = std::move(given); });
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(qb::test::waitFor([&] { return answer.has_value(); }));
    // After a timeout the failure is already recorded, and the default answer (false, or no path)
    // lets the calling test go on without reading an empty optional.
    return answer.value_or(Answer {});
}

using Chosen = std::optional<std::filesystem::path>;

// Chosen is the optional path here, while Panels::Chosen is the callback that receives it. No
// value means that the chooser was cancelled, or that the wait ran out.
Chosen chooseScript(QtPanels& panels, const std::string& message)
{
    return awaitAnswer<Chosen>([&](Panels::Chosen chosen) { panels.chooseScriptFile(message, std::move(chosen)); });
}

Chosen chooseFolder(QtPanels& panels, const std::string& message)
{
    return awaitAnswer<Chosen>([&](Panels::Chosen chosen) { panels.chooseProjectFolder(message, std::move(chosen)); });
}

// Messages carry file names and system errors: markup in them is shown, never interpreted.
TEST(QtPanels, AlertTextsAreShownAsPlainText)
{
    QtPanels panels;
    ShownAlert shown;
    // An empty title matches no button text, so the alert is closed with its first button.
    answerAlert(shown, {});
    panels.showWarning("<b>Could not save</b>", "Error: <i>take.wav</i>\nCheck access");
    // A warning has no answer callback to wait for; waiting for the record to be filled is what
    // runs the event loop here.
    ASSERT_TRUE(qb::test::waitFor([&] { return shown.found; }));
    EXPECT_EQ(shown.text.toStdString(), "<b>Could not save</b>");
    EXPECT_EQ(shown.informativeText.toStdString(), "Error: <i>take.wav</i>\nCheck access");
    EXPECT_TRUE(shown.everyLabelPlain);
}

// Both cases ask the same question and differ only in the button clicked. Markup is put in both
// texts, so the plain text rule is checked for questions too.
TEST(QtPanels, AQuestionAnswersTrueOnlyForItsFirstButton)
{
    QtPanels panels;
    const struct {
        QString answer;
        bool expected;
    } cases[] = {{QStringLiteral("Split"), true}, {QStringLiteral("Cancel"), false}};
    for (const auto& c : cases) {
        ShownAlert shown;
        answerAlert(shown, c.answer);
        const bool result = awaitAnswer<bool>([&](Panels::Answered answered) {
            panels.askWarning("Split <b>1</b>?", "<br>Takes go", "Split", "Cancel", std::move(answered));
        });
        // Has to come before the comparison: an alert that was never read leaves the default
        // false, which would match what the Cancel case expects.
        ASSERT_TRUE(shown.found);
        EXPECT_EQ(result, c.expected) << c.answer.toStdString();
        EXPECT_TRUE(shown.everyLabelPlain);
        EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Split")));
        EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Cancel")));
    }
}

// Filled in by answerChooser. The defaults of hintInside and offersNewFolder are the opposite of
// what the tests expect, so a value that was never read fails the check instead of passing it.
struct ShownChooser {
    bool found = false;
    QString title;
    QStringList filters;
    QString hint;
    bool hintInside = false;
    bool offersNewFolder = true;
    QStringList listed;
    QString lookIn;
    QStringList buttons;
    QString startFolder;
};

// Reads the chooser once it is open, shows it `folder` and, when `pick` is given, chooses that entry.
void answerChooser(ShownChooser& shown, const std::filesystem::path& folder, const QString& pick)
{
    // The cast gives null while no dialog is active or the active one is of another kind, so the
    // reading below gets a file chooser and nothing else.
    answerWhenShown<QFileDialog>([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
        [&shown, folder, pick](QFileDialog& dialog) {
            shown.found = true;
            shown.title = dialog.windowTitle();
            // Read before setDirectory below moves the chooser; later it would give the helper's
            // own folder instead of the one the panel chose.
            shown.startFolder = dialog.directory().absolutePath();
            shown.filters = dialog.nameFilters();
            if (const auto* hint = dialog.findChild<QLabel*>(QStringLiteral("hint"))) {
                shown.hint = hint->text();
                shown.hintInside = hint->isVisible() && dialog.isAncestorOf(hint);
            }
            // The child widgets are found by the object names that Qt's own file dialog gives
            // them, so this works with that dialog and not with a platform's native one. The
            // button counts as offered only if it exists, is visible and is enabled.
            const auto* newFolder = dialog.findChild<QWidget*>(QStringLiteral("newFolderButton"));
            shown.offersNewFolder = newFolder != nullptr && newFolder->isVisible() && newFolder->isEnabled();
            if (const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))) {
                shown.lookIn = lookIn->text();
            }
            for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
                // Tool buttons that show only an icon have no text and are left out, so the list
                // holds the titled buttons alone.
                if (!button->text().isEmpty()) {
                    shown.buttons.append(button->text());
                }
            }
            dialog.setDirectory(QString::fromStdString(folder.string()));
            auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
            if (list != nullptr) {
                // The file system model reads a folder in the background, so the rows appear some
                // time after setDirectory. A folder with nothing to list costs the full five
                // seconds, which is why the tests put at least one matching entry in it.
                qb::test::waitFor(
                    [&] { return list->model()->rowCount(list->rootIndex()) > 0; }, std::chrono::seconds(5));
                // The condition is never true, so this simply runs the event loop for 200 ms,
                // letting further rows arrive and filtered ones go after the first has been seen.
                qb::test::waitFor([] { return false; }, std::chrono::milliseconds(200));
                for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
                    shown.listed.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
                }
                // The order of the rows is the model's own; sorting makes the result comparable
                // with a fixed list.
                shown.listed.sort();
            }
            // Rejecting is how a test cancels; the panel then answers with no path.
            if (pick.isEmpty()) {
                dialog.reject();
                return;
            }
            // As if typed into the file name field.
            if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(pick);
            }
            // QFileDialog declares accept as protected while QDialog has it public. The call is
            // virtual, so going through the base still runs the file dialog's own handling of the
            // typed name.
            static_cast<QDialog&>(dialog).accept();
        },
        std::chrono::milliseconds(20));
}

// Of the three files, notes.txt must be filtered out, and Script.JSON must pass the lower-case
// pattern *.json.
TEST(QtPanels, TheScriptChooserReadsPlainlyMatchesAnyCaseAndShowsItsHintInside)
{
    qb::test::TempFolder folder;
    for (const char* name : {"Script.JSON", "episode.xlsx", "notes.txt"}) {
        qb::test::writeBytes(folder / name, "[]");
    }
    QtPanels panels;
    ShownChooser shown;
    answerChooser(shown, folder.path(), QStringLiteral("Script.JSON"));
    const Chosen chosen = chooseScript(panels, "Choose a <b>script</b>");
    ASSERT_TRUE(shown.found);
    EXPECT_EQ(shown.filters, QStringList {QStringLiteral("JSON, XLSX (*.json *.xlsx)")});
    // The sort is case-sensitive and puts capitals first, so "Script.JSON" comes before
    // "episode.xlsx".
    EXPECT_EQ(shown.listed, (QStringList {QStringLiteral("Script.JSON"), QStringLiteral("episode.xlsx")}));
    EXPECT_EQ(shown.hint.toStdString(), "Choose a <b>script</b>");
    EXPECT_TRUE(shown.hintInside);
    // The message belongs in the hint label; the window title must not repeat it.
    EXPECT_FALSE(shown.title.contains(QStringLiteral("script")));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->filename(), "Script.JSON");
}

TEST(QtPanels, TheFolderChooserOffersNoNewFolder)
{
    qb::test::TempFolder folder;
    std::filesystem::create_directory(folder / "Project");
    QtPanels panels;
    ShownChooser shown;
    // No pick, so the chooser is cancelled after reading and the answer below has no value.
    answerChooser(shown, folder.path(), {});
    EXPECT_FALSE(chooseFolder(panels, "Choose a project folder").has_value());
    ASSERT_TRUE(shown.found);
    EXPECT_FALSE(shown.offersNewFolder);
    EXPECT_EQ(shown.hint.toStdString(), "Choose a project folder");
    EXPECT_TRUE(shown.hintInside);
    EXPECT_EQ(shown.listed, QStringList {QStringLiteral("Project")});
}

// The choosers start in the data folder's projects, then where the user last chose; never in the folder the program
// was started from.
TEST(QtPanels, TheChoosersStartInTheProjectsThenWhereTheUserLastChose)
{
    qb::test::TempFolder folder;
    const std::filesystem::path projects = folder / "data" / "Projects";
    // The subfolder also gives the folder chooser a row to list, so the last step below does not
    // wait out the helper's timeout.
    std::filesystem::create_directories(projects / "Episode 1");
    std::filesystem::create_directory(folder / "scripts");
    qb::test::writeBytes(folder / "scripts" / "Episode 2.json", "[]");
    QtPanels panels;
    panels.setDataFolder(folder / "data");
    const auto startOf
        = [](const ShownChooser& shown) { return std::filesystem::path(shown.startFolder.toStdString()); };

    ShownChooser script;
    answerChooser(script, folder / "scripts", QStringLiteral("Episode 2.json"));
    ASSERT_TRUE(chooseScript(panels, "Choose a script").has_value());
    EXPECT_EQ(startOf(script), projects);

    // The first chooser was accepted in scripts, so this one must open there. It is cancelled, and
    // its start folder was recorded before the helper moved it.
    ShownChooser again;
    answerChooser(again, folder / "scripts", {});
    EXPECT_FALSE(chooseScript(panels, "Choose a script").has_value());
    EXPECT_EQ(startOf(again), folder / "scripts");

    // The choice of a script must not move the folder chooser: nothing has been chosen in that one
    // yet, so it still starts in the projects.
    ShownChooser project;
    answerChooser(project, projects, {});
    EXPECT_FALSE(chooseFolder(panels, "Choose a project folder").has_value());
    EXPECT_EQ(startOf(project), projects);
}

// The choosers' own texts and standard buttons come from Qt; they follow the interface language, switched with it.
TEST(QtPanels, QtsOwnTextsFollowTheInterfaceLanguage)
{
    qb::test::TempFolder folder;
    std::filesystem::create_directory(folder / "Project");
    QtTranslations translations;
    // The button texts include the & that marks the keyboard shortcut, and they are compared in
    // the order the dialog holds them.
    const struct {
        AppLanguage language;
        QString title, lookIn;
        QStringList buttons;
    } cases[] = {
        {AppLanguage::es, "Buscar directorio", "Ver en:", {"&Seleccionar", "Cancelar"}},
        {AppLanguage::fr, "Chercher dans le dossier", "Voir dans :", {"&Choisir", "Annuler"}},
        {AppLanguage::ru, "Найти каталог", "Перейти к:", {"&Выбрать", "Отмена"}},
        {AppLanguage::en, "Find Directory", "Look in:", {"&Choose", "Cancel"}},
    };
    // Each language is set before its chooser is built. English comes last, which checks the way
    // back from a translation and leaves the shared language at English for later tests.
    for (const auto& c : cases) {
        InterfaceLanguage::shared().setLanguage(c.language);
        QtPanels panels;
        ShownChooser shown;
        answerChooser(shown, folder.path(), {});
        EXPECT_FALSE(chooseFolder(panels, "Choose a project folder").has_value());
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.lookIn, c.lookIn);
        EXPECT_EQ(shown.buttons, c.buttons);
    }
}

// Once a dialog closes, the main window has the activation back, and the focus where it was; where the answer turned
// that widget off, where the window says.
TEST(QtPanels, TheWindowGetsTheFocusBackOnceADialogCloses)
{
    // The focus starts on the Import button in both cases; what differs is whether the answer
    // disables that button before the focus can return to it.
    const struct {
        const char* what;
        bool turnedOff;
    } cases[] = {{"kept", false}, {"turned off by the answer", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* table = new QLineEdit(&window);
        auto* button = new QPushButton(QStringLiteral("Import"), &window);
        // Where Qt itself would move the focus off a button turned off.
        auto* search = new QLineEdit(&window);
        layout->addWidget(table);
        layout->addWidget(button);
        layout->addWidget(search);
        window.show();
        window.activateWindow();
        button->setFocus();
        // Activation comes from the window system with a delay. The button must really have the
        // focus before the dialog opens, or there is nothing to give back.
        ASSERT_TRUE(qb::test::waitFor([&] { return QApplication::focusWidget() == button; }));
        QtPanels panels;
        // The second argument is the window's say in where the focus goes when the earlier widget
        // can no longer take it: here the table, not the search field.
        panels.setParentWindow(&window, [table] { table->setFocus(); });

        // The answer itself is ignored; only its side effect on the button matters.
        panels.askWarning("Split?", "", "Split", "Cancel", [&](bool) { button->setEnabled(!c.turnedOff); });
        ASSERT_TRUE(qb::test::waitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->reject();

        // The cast gives both branches a common type, since a line edit and a push button pointer
        // do not convert to each other.
        QWidget* expected = c.turnedOff ? static_cast<QWidget*>(table) : button;
        EXPECT_TRUE(qb::test::waitFor([&] {
            return QApplication::activeWindow() == &window && QApplication::focusWidget() == expected;
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A chooser accepted while its file name's completion is open: the widgets ignore the platform's activation of the
// main window while a popup is open, and the completion goes only after the chooser has closed. The main window is
// active again all the same, with the focus where it was.
TEST(QtPanels, TheWindowIsActiveAgainAfterAChooserAcceptedWithItsCompletionOpen)
{
    qb::test::TempFolder folder;
    for (const char* name : {"episode 1.json", "episode 2.json"}) {
        qb::test::writeBytes(folder / name, "[]");
    }
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(QStringLiteral("Import"), &window);
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    button->setFocus();
    ASSERT_TRUE(qb::test::waitFor([&] { return QApplication::focusWidget() == button; }));
    QtPanels panels;
    panels.setParentWindow(&window);
    // The names typed later are relative, so the test relies on the chooser starting in this
    // folder, which holds the files directly and has no Projects folder.
    panels.setDataFolder(folder.path());

    // The outer optional tells whether the chooser has answered, the inner one whether it gave a
    // path; both are checked below.
    std::optional<Chosen> chosen;
    panels.chooseScriptFile("Choose a script", [&](Chosen given) { chosen = std::move(given); });
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(qb::test::waitFor([&] {
        dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        return dialog != nullptr && dialog->isActiveWindow();
    }));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->completer(), nullptr);
    // As typed: the completion lists the entries of the folder that begin so, once the folder is read.
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("episode 1"));
    // The completion has nothing to show until the folder has been read, so it is asked for again
    // on each pass until its popup opens.
    ASSERT_TRUE(qb::test::waitFor([&] {
        if (QApplication::activePopupWidget() == nullptr) {
            name->completer()->complete();
        }
        return QApplication::activePopupWidget() != nullptr;
    }));
    QTest::keyClicks(name, QStringLiteral(".json"));
    // The rest of the name still matches an entry, so the popup must stay open. Without it the
    // chooser would close in the ordinary way and the case under test would not arise.
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // From the event loop, as the chooser's own button accepts it.
    QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });

    ASSERT_TRUE(qb::test::waitFor([&] { return chosen.has_value(); }));
    ASSERT_TRUE(chosen->has_value());
    EXPECT_EQ((*chosen)->filename(), "episode 1.json");
    EXPECT_TRUE(qb::test::waitFor([&] {
        return QApplication::activeWindow() == &window && QApplication::focusWidget() == button;
    })) << (QApplication::activeWindow() == nullptr ? "no active window" : "another window active");
}

} // namespace
} // namespace qb::ui::test

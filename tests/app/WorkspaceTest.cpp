/*
 * Drives the whole application through its menu actions, project tree and code view, against the
 * "site" and "other" folders the fixture support lays out under home. Each test remembers projects
 * and launches, acts as the user would (key clicks, menu triggers, clicks in the tree) or as
 * another program would (writing, renaming or deleting on disk), then checks the controller, the
 * shown rows, the files on disk and the questions asked. Answers to folder panels and alerts are
 * scripted by PanelAnswers and AlertAnswers objects made before the action that asks, and
 * InjectedFault makes chosen steps of the atomic file writer fail. Watcher reports and loading
 * arrive through the event loop, so results from them are awaited with TestUtil::waitUntil rather
 * than checked at once.
 */
#include "WorkspaceTestSupport.h"

#include "SaveFaults.h"
#include "Unreadable.h"

#include "app/BlockSheet.h"
#include "app/EXWindow.h"
#include "app/MainMenu.h"
#include "app/views/FileRowCell.h"
#include "code/CodeView.h"
#include "code/TypingRun.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "workspace/BypassMap.h"
#include "workspace/TestWebResource.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

namespace {

// Counts a notification by name.
class Counted
{
public:
    // Observes every notification of that name from any sender (the nullptr object filter), with
    // m_owner as the observer, and adds one to count for each.
    explicit Counted(const char *name)
    {
        NotificationCenter::defaultCenter().addObserver(&m_owner, QString::fromLatin1(name), nullptr,
                                                        [this](const Notification &) { ++count; });
    }
    // Posts seen since construction; tests poll it in waitUntil to know the folder watcher has
    // reported.
    int count = 0;

private:
    // Its address is the observer the centre keys the callback by; it lives exactly as long as the
    // Counted.
    QObject m_owner;
};

class Workspace : public WorkspaceTest
{
protected:
    // The menu entry for an action name such as "save:" or "undo:", so a trigger goes the same way
    // a menu choice would.
    QAction *item(const char *action) const
    {
        return delegate->ui().mainMenu->itemForAction(QString::fromLatin1(action));
    }

    // Shows the file in the centre pane through the tree, and gives its code
    // view the keyboard.
    CodeView *open(File *file)
    {
        // Selecting the file in the tree is what puts it in the viewer's main code view.
        select(file);
        CodeView *view = viewer()->mainCodeView();
        // EXPECT rather than ASSERT because this helper returns a value; callers ASSERT on the
        // null it returns.
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        // The window is activated first since focus only settles on a widget of the active window;
        // the wait gives the window system up to a second.
        delegate->ui().window->activateWindow();
        view->setFocus(Qt::OtherFocusReason);
        TestUtil::waitUntil([view] { return QApplication::focusWidget() == view; }, 1000);
        // Typing then lands after the existing text, which is why typed text shows up at the end
        // of the content, as in "p { color: red; }abc".
        view->moveCursor(QTextCursor::End);
        return view;
    }

    // Both folders are remembered before launch; the projects list sorts by name, so value(0) is
    // "other" and value(1) is "site".
    void launchWithSite() { remember({path("site"), path("other")}), launch(); }

    // The site's style sheet open in the code view, with text typed at its end.
    CodeView *editSheet(File *sheet)
    {
        CodeView *code = open(sheet);
        if (code) {
            QTest::keyClicks(code, QStringLiteral(" /* mine */"));
            // A few turns of the event loop let the typed keys reach the File's content and its
            // modified mark.
            TestUtil::spin(5);
        }
        return code;
    }
};

} // namespace

// --- Projects remembered ---------------------------------------------------------------

TEST_F(Workspace, AddProjectRemembersTheFolderAndTheNextLaunchRestoresItsExpansionAtEveryDepth)
{
    launch();
    EXPECT_TRUE(controller()->projects().isEmpty());
    {
        PanelAnswers answers(QStringList{path("site")});
        // The folder panel is answered by the PanelAnswers in scope, which records how it was
        // asked.
        item("addProject:")->trigger();
        EXPECT_EQ(answers.asked, 1);
        EXPECT_TRUE(answers.sheetShownWhileAsking);
        EXPECT_TRUE(answers.canChooseDirectories);
    }
    // Once the answer is taken the panel's sheet must be gone from the window.
    EXPECT_FALSE(ProjectDelegate::panelSheetShown());
    ASSERT_EQ(controller()->projects().size(), 1);
    File *root = controller()->projects().first();
    EXPECT_EQ(root->path(), path("site"));
    // rootPathes holds what is remembered for the next launch, keyed by folder path.
    EXPECT_TRUE(rootPathes().contains(path("site")));
    // The new project is selected and open.
    EXPECT_EQ(controller()->selectedFile(), root);
    EXPECT_TRUE(tree()->isItemExpanded(root));

    // The same folder again adds nothing.
    {
        PanelAnswers again(QStringList{path("site")});
        item("addProject:")->trigger();
    }
    EXPECT_EQ(controller()->projects().size(), 1);

    // Two levels are expanded so the restore is checked below the first depth.
    tree()->expandItem(node("site/css"));
    tree()->expandItem(node("site/css/deep"));
    EXPECT_EQ(controller()->expandedFilePaths(),
              (QStringList{path("site"), path("site/css"), path("site/css/deep")}));

    quit();
    launch();
    ASSERT_EQ(controller()->projects().size(), 1);
    // Restored rows: site, css, deep, theme.css inside deep, then main.css, js collapsed (so
    // app.js is absent), and index.html.
    EXPECT_EQ(shownRows(), (QStringList{"site", "css", "deep", "theme.css", "main.css", "js", "index.html"}));
}

TEST_F(Workspace, CancellingTheFolderPanelAddsNothing)
{
    launch();
    // std::nullopt answers the panel as cancelled.
    PanelAnswers answers(std::nullopt);
    item("addProject:")->trigger();
    EXPECT_TRUE(controller()->projects().isEmpty());
    EXPECT_TRUE(rootPathes().isEmpty());
    EXPECT_FALSE(ProjectDelegate::panelSheetShown());
}

// A project folder gone at launch (a disk not mounted, a folder renamed),
// or a file in its place, stays in the list and remembered, saying why; the
// folder back, the project comes back by itself (#85).
TEST_F(Workspace, AFolderThatIsGoneStaysInTheListUntilItComesBackAndALinkIsKeptResolved)
{
    const QString gone = path("gone");
    const QString link = home.filePath(QStringLiteral("link-to-other"));
    // A symbolic link to "other" is remembered alongside a missing folder and a plain file.
    ASSERT_TRUE(QFile::link(path("other"), link));
    remember({path("site"), gone, link, path("site/index.html")});
    launch();

    QStringList names;
    for (File *project : controller()->projects())
        names << project->displayName();
    // The link's project shows as "other", the name of what it points to; all four are sorted by
    // name.
    EXPECT_EQ(names, (QStringList{"gone", "index.html", "other", "site"}));
    QStringList kept = rootPathes().keys();
    kept.sort();
    // The link is kept under its resolved target path, not under the link's own path.
    EXPECT_EQ(kept, (QStringList{gone, path("other"), path("site"), path("site/index.html")}));
    // Sorted first, "gone" is the missing project; value(1) is the plain file, last is "site" with
    // no reason.
    File *missing = controller()->projects().first();
    EXPECT_EQ(controller()->unavailableReason(missing),
              QStringLiteral("The folder %1 is missing (a disk that is not mounted, or a folder renamed or moved).").arg(gone));
    EXPECT_EQ(controller()->unavailableReason(controller()->projects().value(1)),
              QStringLiteral("%1 is no folder.").arg(path("site/index.html")));
    EXPECT_EQ(controller()->unavailableReason(controller()->projects().last()), QString());

    // Chosen, it stays: nothing is shown, and nothing asked.
    AlertAnswers answers({});
    // Selecting an unavailable project must neither alert nor drop it from the list.
    select(missing);
    EXPECT_TRUE(answers.messages.isEmpty());
    EXPECT_EQ(controller()->projects().size(), 4);

    // Creating the folder with one subfolder; the project must become available with that single
    // child on its own, within ten seconds.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("gone/pages")));
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        const QList<File *> projects = controller()->projects();
        return projects.first()->path() == gone && controller()->unavailableReason(projects.first()).isEmpty()
               && projects.first()->numberOfChildren() == 1;
    }, 10000));
}

TEST_F(Workspace, TheProjectListChangesOnlyOnTheMainThread)
{
    remember({path("site"), path("other")});
    // Built by hand instead of launch() so the test can look before loading has been handed over.
    delegate = std::make_unique<AppDelegate>();
    delegate->loadInterface();
    // The loading thread has long finished its projects, but the list takes
    // them only when the main thread's event loop hands them over.
    QThread::msleep(300);
    EXPECT_TRUE(controller()->projects().isEmpty());
    EXPECT_TRUE(controller()->isLoading());
    // Once the event loop runs, the list fills and loading ends.
    ASSERT_TRUE(TestUtil::waitUntil([this] { return !controller()->isLoading(); }));
    EXPECT_EQ(controller()->projects().size(), 2);
}

// --- Editing and saving ------------------------------------------------------------------

TEST_F(Workspace, TypingMakesOneUndoStepPerRunAndUndoRestoresTheTextAndTheMark)
{
    // No pause between keys ends the run here, however slow the machine.
    TypingRun::setClock([] { return qint64(0); });
    // The guard puts the real clock back on every exit, including a failed ASSERT.
    const auto realClock = qScopeGuard([] { TypingRun::setClock({}); });
    launchWithSite();
    File *sheet = node("site/css/main.css");
    ASSERT_TRUE(sheet);
    CodeView *code = open(sheet);
    ASSERT_TRUE(code);
    // "site" is the second project by name, after "other".
    File *root = controller()->projects().value(1);
    ASSERT_EQ(root->displayName(), QStringLiteral("site"));

    // Two separate batches of keys with event-loop turns between them; with the frozen clock they
    // still form one run.
    QTest::keyClicks(code, QStringLiteral("ab"));
    TestUtil::spin(5);
    QTest::keyClicks(code, QStringLiteral("c"));
    TestUtil::spin(5);
    EXPECT_EQ(sheet->content(), QStringLiteral("p { color: red; }abc"));
    EXPECT_TRUE(FileRowCell::isModified(sheet));
    // The modified mark is shown on the project root as well as on the file.
    EXPECT_TRUE(FileRowCell::isModified(root));
    EXPECT_EQ(sheet->lastContentChangeReason(), File::CodeViewChange);

    // The keys of both turns are one run, one step (#97).
    item("undo:")->trigger();
    EXPECT_EQ(sheet->content(), QStringLiteral("p { color: red; }"));
    EXPECT_EQ(code->toPlainText(), QStringLiteral("p { color: red; }"));
    EXPECT_FALSE(FileRowCell::isModified(sheet));
    EXPECT_FALSE(FileRowCell::isModified(root));
    EXPECT_FALSE(controller()->hasModified());
}

// Written once (#85); saved again, the user is told there is nothing to save.
TEST_F(Workspace, SaveInTheCodeViewWritesTheFileOnceAndClearsTheMark)
{
    launchWithSite();
    File *script = node("site/js/app.js");
    CodeView *code = open(script);
    ASSERT_TRUE(code);
    QTest::keyClicks(code, QStringLiteral(" // saved"));
    TestUtil::spin(5);
    ASSERT_TRUE(script->isModified());
    ASSERT_EQ(QApplication::focusWidget(), code);

    {
        // With error 0 the rename step is not failed, only counted, which is how a single write
        // per save is shown.
        const InjectedFault writes(AtomicFileWriter::Step::Rename, 0);
        item("save:")->trigger();
        EXPECT_EQ(writes.calls(), 1);
    }
    EXPECT_EQ(TestUtil::readFile(path("site/js/app.js")), QByteArray("var a = 1; // saved"));
    EXPECT_FALSE(script->isModified());
    EXPECT_FALSE(controller()->hasModified());
    // A save that writes leaves no notice; a second save with nothing changed sets the notice text
    // instead.
    EXPECT_EQ(viewer()->saveNotice(), QString());
    item("save:")->trigger();
    EXPECT_EQ(viewer()->saveNotice(), QStringLiteral("Nothing to save: \"app.js\" has no unsaved changes."));
}

TEST_F(Workspace, SavingAStyleSheetParsesItBeforeSaveFileContentIsPosted)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    CodeView *code = open(sheet);
    ASSERT_TRUE(code);
    // A new line and a new rule, so the parsed rules differ from those of the text on disk.
    QTest::keyClick(code, Qt::Key_Return);
    QTest::keyClicks(code, QStringLiteral("h1 { top: 0; }"));
    TestUtil::spin(5);

    QStringList selectorsSeen;
    // Records the sheet's parsed selectors at the moment saveFileContent is posted; if parsing
    // came after the post, "h1" would be absent.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("saveFileContent"), nullptr, [&](const Notification &) {
            if (sheet->styleDeclarations()) {
                for (const StyleDeclarationPtr &rule : *sheet->styleDeclarations())
                    selectorsSeen << rule->selector().trimmed();
            }
        });
    item("save:")->trigger();
    // Removed at once because the callback captures locals of this test.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(selectorsSeen.contains(QStringLiteral("h1"))) << selectorsSeen.join(u'|').toStdString();
}

TEST_F(Workspace, ASaveThatCannotBeWrittenAlertsWithTheFilesNameAndKeepsTheEdit)
{
    launchWithSite();
    File *script = node("site/js/app.js");
    CodeView *code = open(script);
    ASSERT_TRUE(code);
    QTest::keyClicks(code, QStringLiteral(" // lost?"));
    TestUtil::spin(5);
    // The folder moves away: no one, root included, can write the file now.
    ASSERT_TRUE(QDir().rename(path("site/js"), home.filePath(QStringLiteral("site/js-moved"))));

    AlertAnswers answers({QStringLiteral("OK")});
    item("save:")->trigger();
    // Exactly one alert, naming the file, and the edit stays in memory and marked.
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains(QStringLiteral("app.js"))) << answers.messages.first().toStdString();
    EXPECT_TRUE(script->isModified());
    EXPECT_EQ(script->content(), QStringLiteral("var a = 1; // lost?"));
}

TEST_F(Workspace, ASaveFileContentThatFailsAlertsAndKeepsTheFileModified)
{
    launchWithSite();
    File *script = node("site/js/app.js");
    ASSERT_TRUE(script);
    // setContent alone makes the file modified without any code view.
    script->setContent(QStringLiteral("changed"));
    ASSERT_TRUE(QDir().rename(path("site/js"), home.filePath(QStringLiteral("site/js-moved"))));
    AlertAnswers answers({QStringLiteral("OK")});
    // Posted directly, as other parts post it, instead of through the menu.
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("saveFileContent"), this, {{QStringLiteral("file"), QVariant::fromValue(script)}});
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains(QStringLiteral("app.js")));
    EXPECT_TRUE(script->isModified());
}

// --- Changes made outside -------------------------------------------------------------------

TEST_F(Workspace, AnOutsideRewriteOfAnOpenUnmodifiedFileReachesTheEditorWithASnapshot)
{
    launchWithSite();
    File *page = node("site/index.html");
    CodeView *code = open(page);
    ASSERT_TRUE(code);
    // The file is rewritten as another program would; the open file has no edits, so no question
    // is asked.
    ASSERT_TRUE(TestUtil::writeFile(path("site/index.html"), "<p>changed in a shell</p>"));
    ASSERT_TRUE(TestUtil::waitUntil([code] { return code->toPlainText() == QLatin1String("<p>changed in a shell</p>"); }));
    EXPECT_EQ(page->content(), QStringLiteral("<p>changed in a shell</p>"));
    ASSERT_FALSE(page->histories().isEmpty());
    // The text held before the outside change is kept as the last history entry.
    EXPECT_EQ(page->histories().last().content(), QStringLiteral("<p>hello</p>"));
    EXPECT_FALSE(page->isModified());
}

TEST_F(Workspace, AnOutsideChangeToUnsavedEditsIsAskedAboutAtOnceAndKeepMyChangesSavesOverIt)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    CodeView *code = editSheet(sheet);
    ASSERT_TRUE(code);
    // Answered before the write so the question raised by the watcher is met at once.
    AlertAnswers answers({QStringLiteral("Keep My Changes")});
    ASSERT_TRUE(TestUtil::writeFile(path("site/css/main.css"), "p { color: green; }"));
    ASSERT_TRUE(TestUtil::waitUntil([&answers] { return !answers.messages.isEmpty(); }));
    EXPECT_EQ(answers.messages, QStringList{QStringLiteral("\"main.css\" was changed by another program.")});
    // The offered buttons are recorded joined by '|', in the order shown.
    EXPECT_EQ(answers.buttons, QStringList{QStringLiteral("Keep My Changes|Use the Version on Disk")});
    EXPECT_EQ(code->toPlainText(), QStringLiteral("p { color: red; } /* mine */"));
    EXPECT_TRUE(sheet->isModified());

    // Saved knowingly: no second question.
    item("save:")->trigger();
    EXPECT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: red; } /* mine */"));
    EXPECT_FALSE(sheet->isModified());
}

TEST_F(Workspace, UseTheVersionOnDiskShowsItInTheCodeViewWithTheProgramsVersionInTheHistory)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    CodeView *code = editSheet(sheet);
    ASSERT_TRUE(code);
    // The chosen answer replaces the view's text with the disk's.
    AlertAnswers answers({QStringLiteral("Use the Version on Disk")});
    ASSERT_TRUE(TestUtil::writeFile(path("site/css/main.css"), "p { color: green; }"));
    ASSERT_TRUE(TestUtil::waitUntil([code] { return code->toPlainText() == QLatin1String("p { color: green; }"); }));
    EXPECT_EQ(answers.messages.size(), 1);
    EXPECT_EQ(sheet->content(), QStringLiteral("p { color: green; }"));
    ASSERT_FALSE(sheet->histories().isEmpty());
    // The program's own text goes to the first history entry, and the file on disk is left as the
    // other program wrote it.
    EXPECT_EQ(sheet->histories().constFirst().content(), QStringLiteral("p { color: red; } /* mine */"));
    EXPECT_FALSE(sheet->isModified());
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: green; }"));
}

TEST_F(Workspace, AChangeFoundAtSaveTimeOrOnQuitIsAskedAboutBeforeAnythingIsWritten)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    CodeView *code = editSheet(sheet);
    ASSERT_TRUE(code);
    {
        // Saved before the folder watcher reports it.
        AlertAnswers answers({QStringLiteral("Keep My Changes")});
        Counted events("directoryUpdated");
        // Written and saved at once, before the folder watcher has reported, so the save itself
        // must notice the change.
        ASSERT_TRUE(TestUtil::writeFile(path("site/css/main.css"), "p { color: green; }"));
        item("save:")->trigger();
        EXPECT_EQ(answers.messages, QStringList{QStringLiteral("\"main.css\" was changed by another program.")});
        // Kept: the save writes the edited text over the outside version.
        EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: red; } /* mine */"));
        // The watcher's report of both writes asks nothing more.
        ASSERT_TRUE(TestUtil::waitUntil([&events] { return events.count > 0; }));
        TestUtil::spin(20);
        EXPECT_EQ(answers.messages.size(), 1);
    }
    {
        // Save And Quit asks the same.
        AlertAnswers answers({QStringLiteral("Use the Version on Disk")});
        QTest::keyClicks(code, QStringLiteral(" /* more */"));
        TestUtil::spin(5);
        ASSERT_TRUE(TestUtil::writeFile(path("site/css/main.css"), "p { color: blue; }"));
        // The quit path checks the disk as a save does, asks once, and with this answer writes
        // nothing.
        controller()->saveOnQuit();
        EXPECT_EQ(answers.messages.size(), 1);
        EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: blue; }"));
        EXPECT_EQ(sheet->histories().constFirst().content(), QStringLiteral("p { color: red; } /* mine */ /* more */"));
        EXPECT_FALSE(controller()->hasModified());
    }
}

TEST_F(Workspace, AFileDeletedWithUnsavedEditsStaysMarkedMissingUntilSavedAgainOrDiscarded)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    // A QPointer so the test can see the view destroyed after Discard.
    QPointer<CodeView> code = open(sheet);
    ASSERT_TRUE(code);
    QByteArray mine("p { color: red; }");
    // Typed, then deleted by another program; the question answered.
    const auto deleteAndAnswer = [&](const char *answer) {
        QTest::keyClicks(code, QStringLiteral(" /**/"));
        TestUtil::spin(5);
        mine += " /**/";
        AlertAnswers answers({QString::fromLatin1(answer)});
        EXPECT_TRUE(QFile::remove(path("site/css/main.css")));
        EXPECT_TRUE(TestUtil::waitUntil([&answers] { return !answers.messages.isEmpty(); }));
        EXPECT_EQ(answers.messages, QStringList{QStringLiteral("\"main.css\" was deleted by another program.")});
        EXPECT_EQ(answers.buttons, QStringList{QStringLiteral("Keep My Changes|Save Again|Discard")});
    };

    // Save Again writes the edited text back at once and clears the missing state.
    deleteAndAnswer("Save Again");
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), mine);
    EXPECT_FALSE(sheet->isMissingOnDisk());

    // Kept: the row and the view stay, the row struck out; a save writes it again.
    deleteAndAnswer("Keep My Changes");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->toPlainText(), QString::fromUtf8(mine));
    ASSERT_TRUE(shownRows().contains(QStringLiteral("main.css")));
    // A kept file that is gone from disk shows its row struck out.
    EXPECT_TRUE(tree()->indexForItem(sheet).data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_TRUE(controller()->hasModified());
    // Focus goes back to the code view so the menu's save acts on this file.
    code->setFocus(Qt::OtherFocusReason);
    item("save:")->trigger();
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), mine);

    // Discarded: the node and its view go.
    deleteAndAnswer("Discard");
    // Discard removes the node and closes its view; both go through the event loop, hence the
    // wait.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return !shownRows().contains(QStringLiteral("main.css")) && !code; }));
    EXPECT_FALSE(controller()->hasModified());
}

// A folder that cannot be read is not deleted: the question says what it
// is (#80).
TEST_F(Workspace, AFileWithUnsavedEditsInAFolderMadeUnreadableIsSaidToBeUnreadable)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    QPointer<CodeView> code = open(sheet);
    ASSERT_TRUE(code);
    QTest::keyClicks(code, QStringLiteral(" /* mine */"));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheet->isModified(); }));
    AlertAnswers answers({QStringLiteral("Keep My Changes")});
    // Removes read permission from the folder for the scope of the object.
    Unreadable unreadable(path("site/css"));
    // Permissions do not stop a process that may read anything anyway, so the test cannot run
    // there.
    if (!unreadable.holds())
        GTEST_SKIP() << "permissions cannot be made to stop this process";
    ASSERT_TRUE(TestUtil::waitUntil([&answers] { return !answers.messages.isEmpty(); }));
    // The reason names the folder and the system's error text instead of calling the file deleted.
    EXPECT_EQ(answers.messages, QStringList{QStringLiteral("\"main.css\" cannot be read: the folder %1 cannot be opened "
                                                           "(Permission denied).")
                                                .arg(path("site/css"))});
    // The row's tooltip carries the same reason.
    EXPECT_TRUE(tree()->indexForItem(sheet).data(Qt::ToolTipRole).toString().contains(QLatin1String("cannot be opened")));
}

TEST_F(Workspace, ANewFileAppearsAndTheSelectionStaysOnItsNode)
{
    launchWithSite();
    File *page = node("site/index.html");
    select(page);
    const int before = tree()->selectedRow();
    // "about.html" sorts above "index.html", so the selected node's row moves down by one.
    ASSERT_TRUE(TestUtil::writeFile(path("site/about.html"), "<p>about</p>"));
    ASSERT_TRUE(TestUtil::waitUntil([this] { return shownRows().contains(QStringLiteral("about.html")); }));
    // The new row lies above the selected one: the node, not the row index, stays.
    EXPECT_EQ(tree()->itemAtRow(tree()->selectedRow()), page);
    EXPECT_EQ(tree()->selectedRow(), before + 1);
    EXPECT_EQ(controller()->selectedFile(), page);
    EXPECT_EQ(viewer()->mainFile(), page);
}

TEST_F(Workspace, WhenTheSelectedNodeIsGoneItsRowIndexStaysSelected)
{
    launchWithSite();
    File *script = node("site/js/app.js");
    select(script);
    // A second file below app.js, so that removing app.js leaves a row at the same index.
    TestUtil::writeFile(path("site/js/util.js"), "var b;");
    ASSERT_TRUE(TestUtil::waitUntil([this] { return shownRows().contains(QStringLiteral("util.js")); }));
    select(node("site/js/app.js"));
    const int row = tree()->selectedRow();
    ASSERT_TRUE(QFile::remove(path("site/js/app.js")));
    ASSERT_TRUE(TestUtil::waitUntil([this] { return !shownRows().contains(QStringLiteral("app.js")); }));
    // The selection keeps the row index, and that row now holds util.js.
    EXPECT_EQ(tree()->selectedRow(), row);
    EXPECT_EQ(static_cast<File *>(tree()->itemAtRow(row))->displayName(), QStringLiteral("util.js"));
}

TEST_F(Workspace, AFolderEventDuringARenameChangesNothing)
{
    launchWithSite();
    File *page = node("site/index.html");
    select(page);
    // The row's name field has the keyboard, as while renaming.
    const QModelIndex index = tree()->indexForItem(page);
    // A persistent editor on the row puts a text field there, as renaming does.
    tree()->openPersistentEditor(index);
    QWidget *field = tree()->indexWidget(index);
    ASSERT_TRUE(field);
    delegate->ui().window->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(TestUtil::waitUntil([field] { return QApplication::focusWidget() == field; }, 1000));
    // The controller must see a text field focused, which is what makes it hold back tree updates.
    ASSERT_TRUE(controller()->isTextFieldInFocus());

    Counted events("directoryUpdated");
    TestUtil::writeFile(path("site/new.html"), "<p>new</p>");
    ASSERT_TRUE(TestUtil::waitUntil([&events] { return events.count > 0; }));
    TestUtil::spin(20);
    // The watcher reported, but the tree was left alone so the field keeps focus and its text.
    EXPECT_FALSE(shownRows().contains(QStringLiteral("new.html")));
    EXPECT_EQ(QApplication::focusWidget(), field);

    tree()->closePersistentEditor(index);
    TestUtil::writeFile(path("site/newer.html"), "<p>newer</p>");
    // With the field closed, the next folder event updates the tree again.
    EXPECT_TRUE(TestUtil::waitUntil([this] { return shownRows().contains(QStringLiteral("newer.html")); }));
}

// --- The project list ------------------------------------------------------------------------

TEST_F(Workspace, RemovingAProjectWithUnsavedEditsAsksToSaveFirst)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    // An unsaved edit with no code view open.
    sheet->setContent(QStringLiteral("p { color: blue; }"));
    File *root = controller()->searchDirectory(path("site"), controller()->projects());
    select(root);
    // The menu asks its targets when it opens.
    delegate->ui().mainMenu->validateAll();
    ASSERT_TRUE(item("removeProject:")->isEnabled());
    {
        AlertAnswers answers({QStringLiteral("Cancel")});
        item("removeProject:")->trigger();
        // Cancel leaves both projects in place.
        EXPECT_EQ(answers.buttons, QStringList{QStringLiteral("Save|Don't Save|Cancel")});
    }
    EXPECT_EQ(controller()->projects().size(), 2);
    {
        AlertAnswers answers({QStringLiteral("Save")});
        // Validated again before the second trigger, as a new opening of the menu would.
        delegate->ui().mainMenu->validateAll();
        item("removeProject:")->trigger();
    }
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: blue; }"));
    ASSERT_EQ(controller()->projects().size(), 1);
    EXPECT_EQ(controller()->projects().first()->displayName(), QStringLiteral("other"));
    // Saved first, then removed from the list and from what is remembered.
    EXPECT_EQ(rootPathes().keys(), QStringList{path("other")});
}

TEST_F(Workspace, AFileGoneFromDiskIsDroppedAndOtherProjectsKeepTheirUnsavedEdits)
{
    launchWithSite();
    File *notes = node("other/notes.txt");
    // An unsaved edit in the other project, held by a QPointer to show the object survives.
    notes->setContent(QStringLiteral("unsaved notes"));
    QPointer<File> kept = notes;
    File *sheet = node("site/css/main.css");
    // The parent folder is selected first so selecting the sheet afterwards is a change of
    // selection.
    select(sheet->parentFile());
    ASSERT_TRUE(QFile::remove(path("site/css/main.css")));

    AlertAnswers answers({QStringLiteral("OK")});
    select(sheet);
    // Selecting a file gone from disk alerts, then the node is dropped once loading ends.
    ASSERT_EQ(answers.messages, QStringList{QStringLiteral("Missing file")});
    ASSERT_TRUE(TestUtil::waitUntil([this] { return !node("site/css/main.css") && !controller()->isLoading(); }));
    EXPECT_EQ(controller()->projects().size(), 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->content(), QStringLiteral("unsaved notes"));
    // The other project's edit survives the reload, so the controller still has modified files.
    EXPECT_TRUE(controller()->hasModified());
}

// --- Web nodes and the page ---------------------------------------------------------------------

TEST_F(Workspace, AWebResourceWithoutTextNeverOverwritesItsLocalCopy)
{
    launchWithSite();
    File *sheet = node("site/css/main.css");
    ASSERT_TRUE(sheet);
    const QUrl address(QStringLiteral("http://example.com/css/main.css"));
    // Requests for this address are mapped to the local sheet's file.
    ASSERT_TRUE(BypassMap::getInstance()->setBypass(address, QUrl::fromLocalFile(sheet->path())));

    // A resource with bytes that give no text, so its File has no content at all.
    File binary(std::make_shared<TestWebResource>(address.toString(), QByteArray("\xff\xfe\x00\xd8\x00\x00", 6)));
    ASSERT_EQ(binary.content(), std::nullopt);
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("refreshFileContent"), this, {{QStringLiteral("file"), QVariant::fromValue(&binary)}});
    // Refreshing from it leaves the local copy and its change reason untouched.
    EXPECT_EQ(sheet->currentContent(), QStringLiteral("p { color: red; }"));
    EXPECT_EQ(sheet->lastContentChangeReason(), File::NoPendingChange);

    // The same address with readable text does replace the local content, with OtherChange as the
    // reason.
    File text(std::make_shared<TestWebResource>(address.toString(), QByteArray("p { color: teal; }")));
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("refreshFileContent"), this, {{QStringLiteral("file"), QVariant::fromValue(&text)}});
    EXPECT_EQ(sheet->content(), QStringLiteral("p { color: teal; }"));
    EXPECT_EQ(sheet->lastContentChangeReason(), File::OtherChange);
    // An empty URL clears the mapping so it does not reach later tests.
    BypassMap::getInstance()->setBypass(address, QUrl());
}

TEST_F(Workspace, TheSheetsFollowWhetherThePageIsBehindItsFiles)
{
    FakePreviewHalf preview;
    launchWithSite();
    // The fake preview stands in for the page and records the calls made to it.
    controller()->setPreviewHalf(&preview);
    // Both files are resources of the page, so changes to them put the page behind.
    preview.addResource(path("site/index.html"));
    preview.addResource(path("site/css/main.css"));
    MainInterface &ui = delegate->ui();

    // Typing into the page's style sheet covers the rules panel only.
    File *sheet = node("site/css/main.css");
    CodeView *code = open(sheet);
    ASSERT_TRUE(code);
    QTest::keyClicks(code, QStringLiteral(" "));
    // A code view change to a style sheet covers only the CSS side; the DOM and node panels stay
    // usable.
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return ui.cssUIBlock->isActive(); }));
    EXPECT_FALSE(ui.domUIBlock->isActive());
    EXPECT_FALSE(ui.nodeUIBlock->isActive());

    // A click on the sheet saves and reloads; the sheet goes.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("NeedSaveAndRefresh"), ui.cssUIBlock);
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: red; } "));
    EXPECT_TRUE(preview.calls.contains(QStringLiteral("reloadPage")));
    EXPECT_EQ(sheet->lastContentChangeReason(), File::NoPendingChange);
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return !ui.cssUIBlock->isActive(); }));

    // A change made by the rules panel covers nothing.
    FakeRulesPanel rules;
    delegate->setCssOutlineDelegate(&rules);
    sheet->setContent(QStringLiteral("p { color: navy; }"));
    // The sender is the rules panel object's full address, obtained through dynamic_cast to const
    // void *, so it matches the delegate that was set.
    NotificationCenter::defaultCenter().postNotificationName(
        QStringLiteral("refreshFileContent"), dynamic_cast<const void *>(static_cast<CSSOutlineDelegateInterface *>(&rules)),
        {{QStringLiteral("file"), QVariant::fromValue(sheet)}});
    EXPECT_EQ(sheet->lastContentChangeReason(), File::RulesPanelChange);
    // A change the rules panel made is already in the page, so no cover appears even after some
    // turns.
    TestUtil::spin(50);
    EXPECT_FALSE(ui.cssUIBlock->isActive());
    // Typing right after it is the code view's change all the same.
    QTest::keyClicks(code, QStringLiteral(" "));
    EXPECT_EQ(sheet->lastContentChangeReason(), File::CodeViewChange);
    delegate->setCssOutlineDelegate(nullptr);

    // A page that reads as modified with no change pending covers the DOM side.
    File *page = node("site/index.html");
    // setContent with no reason set leaves NoPendingChange, yet the page reads as modified, which
    // covers both DOM panels.
    page->setContent(QStringLiteral("<p>edited elsewhere</p>"));
    ASSERT_EQ(page->lastContentChangeReason(), File::NoPendingChange);
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return ui.domUIBlock->isActive() && ui.nodeUIBlock->isActive(); }));
}

// Saved from its code view, a file whose typing the page lacks is what the
// page shows next: it is loaded again in place (once it is, the covers go);
// a save of text the page already shows reloads nothing.
TEST_F(Workspace, ASaveFromTheCodeViewBringsThePageInStep)
{
    FakePreviewHalf preview;
    launchWithSite();
    controller()->setPreviewHalf(&preview);
    preview.addResource(path("site/index.html"));
    preview.addResource(path("site/css/main.css"));
    MainInterface &ui = delegate->ui();

    File *sheet = node("site/css/main.css");
    CodeView *code = editSheet(sheet);
    ASSERT_TRUE(code);
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return ui.cssUIBlock->isActive(); }));
    // Saving from the view writes the file and loads the changed page in place.
    ASSERT_TRUE(code->save());
    EXPECT_EQ(TestUtil::readFile(path("site/css/main.css")), QByteArray("p { color: red; } /* mine */"));
    EXPECT_TRUE(TestUtil::waitUntil([&preview] { return preview.calls.contains(QStringLiteral("reloadChangedPage")); }));

    // The page was given the text: another save of it loads nothing again.
    preview.calls.clear();
    // Marking the content as shown before and after typing tells the controller the page already
    // has this text.
    sheet->noteContentShown();
    QTest::keyClicks(code, QStringLiteral(" "));
    sheet->noteContentShown();
    ASSERT_TRUE(code->save());
    // A reload would come at the next turn, before this.
    bool turned = false;
    QTimer::singleShot(0, [&turned] { turned = true; });
    ASSERT_TRUE(TestUtil::waitUntil([&turned] { return turned; }));
    EXPECT_FALSE(preview.calls.contains(QStringLiteral("reloadChangedPage")));
}

TEST_F(Workspace, TheOutOfSyncCheckWorksFromACopyOfThePagesResources)
{
    FakePreviewHalf preview;
    launchWithSite();
    controller()->setPreviewHalf(&preview);
    preview.addResource(path("site/css/main.css"));
    File *sheet = node("site/css/main.css");
    // Content and reason set as a code view change would, so the check finds the page behind.
    sheet->setContent(QStringLiteral("p { color: olive; }"));
    sheet->setLastContentChangeReason(File::CodeViewChange);
    MainInterface &ui = delegate->ui();
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return ui.cssUIBlock->isActive(); }));
    // The cover is taken down by hand so the next check must raise it again.
    ui.cssUIBlock->deactive();

    controller()->checkOutOfSynchronization();
    // The page's resource tree goes before the check has run.
    preview.resources.clear();
    ASSERT_TRUE(TestUtil::waitUntil([&ui] { return ui.cssUIBlock->isActive(); }));
    // A newer check has the last word.
    controller()->checkOutOfSynchronization();
    EXPECT_TRUE(TestUtil::waitUntil([&ui] { return !ui.cssUIBlock->isActive(); }));
}

TEST_F(Workspace, ASaveThatFailsBeforeAReloadAlertsAndThePageIsNotReloaded)
{
    const QString name = QStringLiteral("late.js");
    const QString longPath = path("site/js") + u'/' + name;
    ASSERT_TRUE(TestUtil::writeFile(longPath, "var a = 1;"));
    FakePreviewHalf preview;
    launchWithSite();
    controller()->setPreviewHalf(&preview);
    preview.addResource(longPath);
    File *script = controller()->searchDirectory(longPath, controller()->projects());
    ASSERT_TRUE(script);
    script->setOpenDate(script->openDate().addSecs(-10));
    script->setContent(QStringLiteral("var a = 2;"));

    AlertAnswers answers({QStringLiteral("OK")});
    {
        // The disk takes no more.
        InjectedFault full(AtomicFileWriter::Step::Write, ENOSPC);
        // Posted with the write step failing as a full disk would, so the save fails before any
        // reload.
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("NeedSaveAndRefresh"), this);
    }
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains(name));
    // The alert's informative text carries the system's text for that error.
    EXPECT_TRUE(answers.informativeTexts.first().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    EXPECT_FALSE(preview.calls.contains(QStringLiteral("reloadPage")));
    // The atomic write leaves the old content on disk, and the file stays modified.
    EXPECT_EQ(TestUtil::readFile(longPath), QByteArray("var a = 1;"));
    EXPECT_TRUE(script->isModified());
}

TEST_F(Workspace, ANewerSubstitutionRequestForAProjectCancelsTheQueuedOne)
{
    FakePreviewHalf preview;
    launchWithSite();
    controller()->setPreviewHalf(&preview);
    *preview.release = false;
    File *root = controller()->projects().value(1);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Each notification queues one substitution job for the root, four in all.
    center.postNotificationName(QStringLiteral("ProjectWebMainURLWillChange"), root);
    center.postNotificationName(QStringLiteral("ProjectWebMainURLDidChanged"), root);
    center.postNotificationName(QStringLiteral("ProjectWebMainURLWillChange"), root);
    center.postNotificationName(QStringLiteral("ProjectWebMainURLDidChanged"), root);
    ASSERT_EQ(preview.jobs.size(), 4);
    // Each newer request cancels every earlier one still queued, so only the fourth stays live.
    EXPECT_TRUE(preview.jobs[0]->isCancelled());
    EXPECT_TRUE(preview.jobs[1]->isCancelled());
    EXPECT_TRUE(preview.jobs[2]->isCancelled());
    EXPECT_FALSE(preview.jobs[3]->isCancelled());
    EXPECT_EQ(preview.jobs[3]->subject(), root->path());
    *preview.release = true;
    // Released and drained so no job outlives the test.
    controller()->bypassOperationQueue()->waitUntilAllOperationsAreFinished();
}

// --- The tree's clicks -----------------------------------------------------------------------------

TEST_F(Workspace, ASingleClickRefusesRenamingUntilReturnOrAnotherSelection)
{
    launchWithSite();
    select(node("site/index.html"));
    EXPECT_FALSE(controller()->isRenameRefused());
    // A single click on the selected row holds back renaming.
    controller()->singleClick();
    EXPECT_TRUE(controller()->isRenameRefused());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Return lifts the hold, and so does choosing another row.
    controller()->keyDown(&enter);
    EXPECT_FALSE(controller()->isRenameRefused());
    controller()->singleClick();
    select(node("site/css/main.css"));
    EXPECT_FALSE(controller()->isRenameRefused());
}

TEST_F(Workspace, ADoubleClickOnAPageRemembersItAsTheLastPageButOnAFolderOrASheetNot)
{
    launchWithSite();
    select(node("site/css"));
    // A folder is no page, so nothing is remembered.
    controller()->doubleClick();
    EXPECT_TRUE(ProjectDelegate::loadURLFromUserDefaultsForKey(QStringLiteral("lastURL")).isEmpty());
    File *page = node("site/index.html");
    select(page);
    controller()->doubleClick();
    // A page is remembered by its absolute path under "lastURL".
    EXPECT_EQ(ProjectDelegate::loadURLFromUserDefaultsForKey(QStringLiteral("lastURL")), page->absolutePath());
    // A sheet opened in the code view is no page shown.
    select(node("site/css/main.css"));
    controller()->doubleClick();
    EXPECT_EQ(ProjectDelegate::loadURLFromUserDefaultsForKey(QStringLiteral("lastURL")), page->absolutePath());

    // The next launch shows that page again.
    quit();
    launch();
    File *again = node("site/index.html");
    EXPECT_EQ(controller()->lastPreviewedFile(), again);
    EXPECT_EQ(viewer()->mainFile(), again);
}

/*
 * Tests of the project file tree's commands against real folders on disk: new files and folders,
 * duplicates, renames, moving to the Trash, menu validation, unpacking archives, the breadcrumb
 * and code header, and the DOM tree pane beside the code. Each FileCommands test writes any extra
 * files first, then calls launchWithSite or launch, then drives the commands through menu items,
 * context menus, keys or the controller, and finally checks the files on disk and the tree's
 * nodes. AlertAnswers scripts the answers to alerts and records their messages and button sets, so
 * a test can assert both what was asked and what happened. The last two tests need no launched
 * window: they check the bundled download archives and FileOperations::firstItemNamed.
 */
#include "FileCommandsSupport.h"

#include "app/FileOperations.h"
#include "platform/foundation/Bundle.h"
#include "platform/kit/PathCell.h"
#include "platform/kit/PathControl.h"
#include "platform/kit/SegmentedControl.h"
#include "platform/kit/SplitView.h"
#include "workspace/ProjectUtil.h"
#include "workspace/SSZipArchive.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using FileCommands = FileCommandsTest;

// Reads the bundled template "sample.<kind>" from the "templates" resources; the new-file tests
// require a new file to match it byte for byte.
QByteArray sampleBytes(const char *kind)
{
    return TestUtil::readFile(Bundle::pathForResource(QStringLiteral("sample"), QString::fromLatin1(kind),
                                                      QStringLiteral("templates")));
}

} // namespace

// --- New files and folders ---------------------------------------------------------------------

TEST_F(FileCommands, ANewHtmlFileFromAFileRowLandsInItsFolderPastTheUntitledNamesWithItsNameInEdit)
{
    // Both untitled names are already taken, so the new page must be named untitled2.html; the
    // "taken" content is checked afterwards to show that neither existing file was overwritten.
    TestUtil::writeFile(path("site/css/untitled.html"), "taken");
    TestUtil::writeFile(path("site/css/untitled1.html"), "taken");
    launchWithSite();
    select(node("site/index.html"));
    focusTree();

    // Expands css so that main.css has a row to right-click. index.html in site stays selected,
    // yet the file must land in site/css, so the command follows the clicked row and not the
    // selection.
    controller()->openAllParent(node("site/css/main.css")->parentFile());
    contextMenu(node("site/css/main.css"), "createHtml:");
    const QString made = path("site/css/untitled2.html");
    ASSERT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(TestUtil::readFile(made), sampleBytes("html"));
    // Without this check, a missing template would make the comparison above pass with both sides
    // empty.
    EXPECT_FALSE(sampleBytes("html").isEmpty());
    EXPECT_EQ(TestUtil::readFile(path("site/css/untitled.html")), "taken");
    // Its row is selected with its name in edit.
    File *row = static_cast<File *>(tree()->itemAtRow(tree()->selectedRow()));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->path(), made);
    // A non-null field means the new row's name is open for editing.
    FinderViewTextField *field = nameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("untitled2.html"));
}

// The selected row decides the parent: a folder takes the new item inside itself, and a file
// passes it to the folder that holds it.
TEST_F(FileCommands, NewFoldersAndFilesOfEachKindFromTheFileMenuGoIntoTheSelectedFolder)
{
    launchWithSite();
    select(node("site/js"));
    item("createDirectory:")->trigger();
    // site/js is selected again so that the second folder is also made in js, where it has to skip
    // the taken name and become untitled1.
    select(node("site/js"));
    item("createDirectory:")->trigger();
    EXPECT_TRUE(QFileInfo(path("site/js/untitled")).isDir());
    EXPECT_TRUE(QFileInfo(path("site/js/untitled1")).isDir());
    // An empty folder is still a folder: its new file goes inside it.
    select(node("site/js/untitled"));
    item("createCss:")->trigger();
    EXPECT_EQ(TestUtil::readFile(path("site/js/untitled/untitled.css")), sampleBytes("css"));
    // A file row is selected here, so untitled.js goes into site/js, beside app.js.
    select(node("site/js/app.js"));
    item("createJs:")->trigger();
    EXPECT_EQ(TestUtil::readFile(path("site/js/untitled.js")), sampleBytes("js"));
}

// --- Duplicates ---------------------------------------------------------------------------------

TEST_F(FileCommands, DuplicatesTakeTheNextFreeCopyNameAndANameWithoutExtensionGetsNoDot)
{
    // README has no extension, so its copies must be README_copy and README_copy1, with no
    // trailing dot (see the check below).
    TestUtil::writeFile(path("site/README"), "read me");
    launchWithSite();
    // Two rounds: in the second, the plain _copy names are already taken, so each copy has to take
    // the 1 suffix.
    for (int i = 0; i < 2; ++i) {
        select(node("site/index.html"));
        item("duplicateFile:")->trigger();
        select(node("site/README"));
        item("duplicateFile:")->trigger();
    }
    for (const char *copy : {"site/index_copy.html", "site/index_copy1.html"})
        EXPECT_EQ(TestUtil::readFile(path(copy)), "<p>hello</p>") << copy;
    for (const char *copy : {"site/README_copy", "site/README_copy1"})
        EXPECT_EQ(TestUtil::readFile(path(copy)), "read me") << copy;
    EXPECT_FALSE(QFileInfo::exists(path("site/README_copy.")));

    // A folder is copied with what it holds, and its copy's name is in edit.
    select(node("site/css"));
    focusTree();
    // Duplicating a folder copies everything under it; css/deep/theme.css is checked in the copy.
    item("duplicateFile:")->trigger();
    EXPECT_EQ(TestUtil::readFile(path("site/css_copy/deep/theme.css")), "a { color: blue; }");
    FinderViewTextField *field = nameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("css_copy"));
}

// --- Renaming --------------------------------------------------------------------------------------

TEST_F(FileCommands, RenamingThroughTheRowsFieldRenamesOnDiskAndKeepsTheRowAndItsEdits)
{
    launchWithSite();
    File *page = node("site/index.html");
    select(page);
    page->setContent(QStringLiteral("<p>edited</p>"));
    focusTree();
    // Return on the focused tree opens the selected row's name for editing.
    QTest::keyClick(tree(), Qt::Key_Return);
    FinderViewTextField *field = nameField();
    ASSERT_NE(field, nullptr);
    // Selecting all first makes the typed text replace the whole name, not add to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("home.html"));
    QTest::keyClick(field, Qt::Key_Return);

    // The rename on disk may happen after the key event returns, so the test polls for the new
    // file and then spins the event loop so the tree can catch up before the node checks.
    ASSERT_TRUE(TestUtil::waitUntil([this] { return QFileInfo::exists(path("site/home.html")); }));
    TestUtil::spin(20);
    EXPECT_FALSE(QFileInfo::exists(path("site/index.html")));
    File *renamed = node("site/home.html");
    // The same File object must remain, so its unsaved content and modified flag carry over, and
    // the root resolves the new path to it.
    EXPECT_EQ(renamed, page);
    EXPECT_EQ(renamed->displayName(), QStringLiteral("home.html"));
    EXPECT_EQ(static_cast<File *>(tree()->itemAtRow(tree()->selectedRow())), renamed);
    EXPECT_EQ(renamed->content(), QStringLiteral("<p>edited</p>"));
    EXPECT_TRUE(renamed->isModified());
    EXPECT_EQ(renamed->rootFile()->pathForFile(path("site/home.html")), renamed);
}

TEST_F(FileCommands, EscapeKeepsTheOldName)
{
    launchWithSite();
    select(node("site/index.html"));
    focusTree();
    QTest::keyClick(tree(), Qt::Key_Return);
    FinderViewTextField *field = nameField();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("other"));
    QTest::keyClick(field, Qt::Key_Escape);
    // After Escape and a short spin, site must still hold only index.html among its files; a file
    // named "other" would mean the typed text had been applied.
    TestUtil::spin(50);
    EXPECT_TRUE(QFileInfo::exists(path("site/index.html")));
    EXPECT_EQ(QDir(path("site")).entryList(QDir::Files), QStringList{QStringLiteral("index.html")});
}

TEST_F(FileCommands, ARenameOntoAnotherFileAlertsAndLeavesBothAsTheyWere)
{
    TestUtil::writeFile(path("site/Index.html"), "<p>capital</p>");
    TestUtil::writeFile(path("site/Page.html"), "<p>page</p>");
    launchWithSite();
    struct Case
    {
        const char *name;
        const char *from;
        QString to;
        bool renamed;
    };
    const Case cases[] = {
        {"another file", "site/index.html", QStringLiteral("Page.html"), false},
        // Two files whose names differ in case only are two files here.
        {"a case-only clash", "site/Index.html", QStringLiteral("index.html"), false},
        {"a case-only change", "site/Page.html", QStringLiteral("page.html"), true},
    };
    // Each case gets a new AlertAnswers that answers OK. A refused rename raises exactly one
    // "<name> already exists." alert and leaves the source bytes where they were. An accepted
    // rename raises no alert and moves the bytes to the new name.
    for (const Case &each : cases) {
        AlertAnswers answers({QStringLiteral("OK")});
        File *row = node(each.from);
        ASSERT_NE(row, nullptr) << each.name;
        const QByteArray before = TestUtil::readFile(path(each.from));
        select(row);
        controller()->renameNode(row, each.to);
        if (each.renamed) {
            EXPECT_TRUE(answers.messages.isEmpty()) << each.name;
            EXPECT_EQ(TestUtil::readFile(path("site") + QLatin1Char('/') + each.to), before) << each.name;
        } else {
            EXPECT_EQ(answers.messages, QStringList{each.to + QStringLiteral(" already exists.")}) << each.name;
            EXPECT_EQ(TestUtil::readFile(path(each.from)), before) << each.name;
        }
    }
    // After all three cases, index.html and Index.html still hold their own contents, so neither
    // clash changed either file.
    EXPECT_EQ(TestUtil::readFile(path("site/index.html")), "<p>hello</p>");
    EXPECT_EQ(TestUtil::readFile(path("site/Index.html")), "<p>capital</p>");
}

TEST_F(FileCommands, ANameWithASlashOrOfDotsOrEmptyIsRefused)
{
    launchWithSite();
    // Four names are tried: one with a slash, an empty one, "." and "..". Each must raise one
    // alert and leave site/js holding only app.js.
    for (const QString &name : {QStringLiteral("a/b.html"), QString(), QStringLiteral("."), QStringLiteral("..")}) {
        AlertAnswers answers({QStringLiteral("OK")});
        select(node("site/js/app.js"));
        controller()->renameNode(node("site/js/app.js"), name);
        EXPECT_EQ(answers.messages.size(), 1) << name.toStdString();
        EXPECT_EQ(QDir(path("site/js")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("app.js")})
            << name.toStdString();
    }
    // The slash name must not have created a folder "a" in site.
    EXPECT_TRUE(QFileInfo::exists(path("site/a")) == false);
}

// --- Moving to the Trash ----------------------------------------------------------------------------

TEST_F(FileCommands, AMultiRowDeleteWithAProjectTrashesBothAndForgetsTheProject)
{
    // Trashed items are read back through TemporaryHome::trashed, which this test uses to look
    // inside the Trash.
    TemporaryHome trashHome(home.path());
    launchWithSite();
    File *other = node("other");
    File *script = node("site/js/app.js");
    controller()->openAllParent(script->parentFile());
    tree()->selectRowIndexes({tree()->rowForItem(other), tree()->rowForItem(script)}, false);
    focusTree();
    AlertAnswers answers({QStringLiteral("OK")});
    QTest::keyClick(tree(), Qt::Key_Delete);

    // One confirmation covers both rows and counts them, with OK and Cancel buttons. The project
    // folder goes to the Trash with its notes.txt, and the project list drops it, leaving one
    // project.
    EXPECT_EQ(answers.messages, QStringList{QStringLiteral("Do you want to move the 2 selected files to the Trash?")});
    EXPECT_EQ(answers.buttons, QStringList{QStringLiteral("OK|Cancel")});
    EXPECT_FALSE(QFileInfo::exists(path("other")));
    EXPECT_FALSE(QFileInfo::exists(path("site/js/app.js")));
    EXPECT_EQ(TestUtil::readFile(TemporaryHome::trashed(QStringLiteral("other")) + QStringLiteral("/notes.txt")), "notes");
    EXPECT_EQ(TestUtil::readFile(TemporaryHome::trashed(QStringLiteral("app.js"))), "var a = 1;");
    ASSERT_EQ(controller()->projects().size(), 1);
    EXPECT_FALSE(rootPathes().contains(path("other")));
    EXPECT_FALSE(shownRows().contains(QStringLiteral("app.js")));
}

TEST_F(FileCommands, AProjectsOwnContextDeleteOnlyRemovesItAndAClickedFileGoesToTheTrash)
{
    TemporaryHome trashHome(home.path());
    launchWithSite();
    select(node("site/index.html"));
    {
        AlertAnswers answers({QStringLiteral("OK")});
        // A context delete on a project root removes it only from the project list; the later
        // checks show that its folder and notes.txt stay on disk.
        contextMenu(node("other"), "showDeleteFileAlert:");
        EXPECT_EQ(answers.messages, QStringList{QStringLiteral("Delete this file? the Project \"other\"")});
    }
    EXPECT_EQ(controller()->projects().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path("other/notes.txt")));
    EXPECT_FALSE(rootPathes().contains(path("other")));

    select(node("site/index.html"));
    controller()->openAllParent(node("site/js/app.js")->parentFile());
    // The file is edited without saving, so the Trash check below can show that the file on disk
    // ("var a = 1;") was moved, not the edit ("var a = 2;").
    node("site/js/app.js")->setContent(QStringLiteral("var a = 2;"));
    {
        AlertAnswers answers({QStringLiteral("OK")});
        contextMenu(node("site/js/app.js"), "showDeleteFileAlert:");
        TestUtil::spin(20);
        EXPECT_EQ(answers.messages, QStringList{QStringLiteral("Delete this file? the file \"app.js\"")});
    }
    EXPECT_EQ(TestUtil::readFile(TemporaryHome::trashed(QStringLiteral("app.js"))), "var a = 1;");
    // Its unsaved edits went with the delete asked for here: no node is kept for them.
    EXPECT_FALSE(node("site/js/app.js"));
    // Cancel keeps the file.
    {
        // Answering Cancel must leave main.css on disk.
        AlertAnswers answers({QStringLiteral("Cancel")});
        contextMenu(node("site/css/main.css"), "showDeleteFileAlert:");
    }
    EXPECT_TRUE(QFileInfo::exists(path("site/css/main.css")));
}

// --- Validation -----------------------------------------------------------------------------------------

TEST_F(FileCommands, TwoSelectedRowsLeaveOnlyTheProjectAndAlwaysCommandsOfTheFileMenu)
{
    launchWithSite();
    tree()->expandItem(node("site"));
    tree()->selectRowIndexes({tree()->rowForItem(node("site/index.html")), tree()->rowForItem(node("other"))}, false);
    ASSERT_EQ(tree()->numberOfSelectedRows(), 2);
    QMenu *file = menu().menuTitled(QStringLiteral("File"));
    menu().validateMenu(file);
    QStringList enabled;
    for (QAction *each : file->actions()) {
        // Only actions that have a command name are collected, so separators and unnamed entries
        // are left out; the list follows the menu's own order.
        if (!MainMenu::action(each).isEmpty() && each->isEnabled())
            enabled << MainMenu::action(each);
    }
    // The selected row (the last one) is a project: its commands stay; and
    // the preview can be captured whatever the rows.
    EXPECT_EQ(enabled, (QStringList{"createProjectSelected:", "addProject:", "removeProject:", "downloadTurtrialProject:",
                                    "save:", "captureImage:", "performClose:", "terminate:"}));
}

TEST_F(FileCommands, WhileASheetIsOpenOnlyDownloadTutorialStaysEnabled)
{
    launchWithSite();
    select(node("site/index.html"));
    // The sheet flag is set back to false at the end so that later tests do not start with a sheet
    // shown. The EXPECTs in between do not abort, so the reset still runs when one of them fails.
    ProjectDelegate::setPanelSheetShown(true);
    menu().validateAll();
    EXPECT_TRUE(item("downloadTurtrialProject:")->isEnabled());
    for (const char *action : {"createProjectSelected:", "addProject:", "createHtml:", "duplicateFile:", "openFile:"})
        EXPECT_FALSE(item(action)->isEnabled()) << action;
    // The callback runs while the context menu is open; even then, every named File menu action
    // must be disabled.
    contextMenu(node("site/css"), nullptr, [this] {
        for (QAction *each : delegate->ui().fileMenu->actions())
            EXPECT_FALSE(each->isEnabled() && !MainMenu::action(each).isEmpty()) << MainMenu::action(each).toStdString();
    });
    ProjectDelegate::setPanelSheetShown(false);
}

TEST_F(FileCommands, TheContextMenuJudgesTheClickedRowUnzipOnlyAZip)
{
    // pack.zip holds plain text, yet unzip is enabled for it, so the item is judged without
    // reading the archive.
    TestUtil::writeFile(path("site/pack.zip"), "not really");
    launchWithSite();
    select(node("site/index.html"));
    contextMenu(node("site/pack.zip"), nullptr, [this] {
        EXPECT_TRUE(contextItem("unzipFile:")->isEnabled());
        EXPECT_TRUE(contextItem("openFile:")->isEnabled());
        EXPECT_FALSE(contextItem("removeFile:")->isEnabled());
    });
    contextMenu(node("site/css"), nullptr, [this] {
        EXPECT_FALSE(contextItem("unzipFile:")->isEnabled());
        // A folder is no file to open or save.
        EXPECT_FALSE(contextItem("openFile:")->isEnabled());
        EXPECT_TRUE(contextItem("createHtml:")->isEnabled());
    });
    contextMenu(node("other"), nullptr, [this] {
        EXPECT_TRUE(contextItem("removeFile:")->isEnabled());
        EXPECT_TRUE(contextItem("saveProjectAsTemplate:")->isEnabled());
    });
    // The File menu judges the selected row all the while.
    EXPECT_FALSE(controller()->validateMenuItem(item("unzipFile:")));
}

TEST_F(FileCommands, RunAsWebApplicationIsOfferedForTheServedKindsOfAWebProject)
{
    TestUtil::writeFile(path("site/form.php"), "<?php ?>");
    TestUtil::writeFile(path("site/notes.txt"), "notes");
    // Marks site as a web project with a main URL before launch. The config is removed at the end
    // so that later tests see a plain project.
    QVariantMap config = ProjectUtil::createDefaultProjectConfig();
    config.insert(QString(ProjectUtil::kIsWebProject), true);
    config.insert(QString(ProjectUtil::kWebMainURL), QStringLiteral("http://example.test/"));
    ASSERT_TRUE(ProjectUtil::saveProjectConfig(config, path("site")));
    launchWithSite();
    struct Case
    {
        const char *row;
        bool offered;
    };
    // Pages, PHP files and folders of the web project are offered; a text file, a style sheet and
    // a file of the other project are not.
    for (const Case &each : {Case{"site/index.html", true}, Case{"site/form.php", true}, Case{"site/css", true},
                             Case{"site/notes.txt", false}, Case{"site/css/main.css", false}, Case{"other/notes.txt", false}}) {
        select(node(each.row));
        EXPECT_EQ(controller()->validateMenuItem(item("runAsWebApp:")), each.offered) << each.row;
    }
    ProjectUtil::removeProjectConfig(path("site"));
}

// --- Unpacking -------------------------------------------------------------------------------------------

TEST_F(FileCommands, UnzipAsksBeforeReplacingAndADamagedArchiveIsKept)
{
    TestUtil::writeFile(path("stage/index.html"), "<p>from the archive</p>");
    TestUtil::writeFile(path("stage/fresh.css"), "b {}");
    // pack.zip holds an index.html that clashes with the site's, and a fresh.css that clashes with
    // nothing.
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(path("site/pack.zip"), {path("stage/index.html"), path("stage/fresh.css")}));
    // broken.zip is not a valid archive; unpacking it must raise one alert and keep the file.
    TestUtil::writeFile(path("site/broken.zip"), "PK\x03\x04 this is no archive");
    launchWithSite();

    {
        AlertAnswers answers({QStringLiteral("OK")});
        select(node("site/broken.zip"));
        item("unzipFile:")->trigger();
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_TRUE(QFileInfo::exists(path("site/broken.zip")));

    {
        // Answering Cancel writes nothing, not even the fresh.css that has no clash, and keeps the
        // archive, so the question comes before any file is written.
        AlertAnswers answers({QStringLiteral("Cancel")});
        select(node("site/pack.zip"));
        item("unzipFile:")->trigger();
        EXPECT_EQ(answers.messages, QStringList{QStringLiteral("\"index.html\" already exists in \"site\".")});
        EXPECT_EQ(answers.buttons, QStringList{QStringLiteral("Replace|Cancel")});
    }
    EXPECT_EQ(TestUtil::readFile(path("site/index.html")), "<p>hello</p>");
    EXPECT_FALSE(QFileInfo::exists(path("site/fresh.css")));
    EXPECT_TRUE(QFileInfo::exists(path("site/pack.zip")));

    // A double click unpacks too; Replace takes the archive's files.
    {
        AlertAnswers answers({QStringLiteral("Replace")});
        select(node("site/pack.zip"));
        // A double click on the selected archive unpacks it. Replace writes both files and removes
        // the archive.
        controller()->doubleClick();
    }
    EXPECT_EQ(TestUtil::readFile(path("site/index.html")), "<p>from the archive</p>");
    EXPECT_EQ(TestUtil::readFile(path("site/fresh.css")), "b {}");
    EXPECT_FALSE(QFileInfo::exists(path("site/pack.zip")));
    // Nothing of the unpacking is left behind (".kem" holds the project's
    // script packages, written when the project was first selected).
    EXPECT_EQ(QDir(path("site")).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{".kem", ".quillmark_config", "broken.zip", "css", "fresh.css", "index.html", "js"}));
}

// --- Breadcrumb -------------------------------------------------------------------------------------------

TEST_F(FileCommands, ABreadcrumbClickOnAProjectListsTheProjectWithItsFilesBelow)
{
    launchWithSite();
    select(node("site/css/main.css"));
    PathControl *crumbs = delegate->ui().breadcramb;
    // Three cells for site/css/main.css: the project, the folder and the file.
    ASSERT_EQ(crumbs->pathComponentCells().size(), 3u);
    // Wide enough for every cell, whatever the window around it.
    crumbs->resize(crumbs->sizeHint());
    // Clicking the project's cell shows a popup with a single action, site. Its submenu is filled
    // on aboutToShow, which is emitted by hand because the submenu is never opened.
    QTest::mouseClick(crumbs, Qt::LeftButton, {}, crumbs->rectForCell(0).center());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *project = menu->actions().first();
    EXPECT_EQ(project->text(), QStringLiteral("site"));
    ASSERT_NE(project->menu(), nullptr);
    Q_EMIT project->menu()->aboutToShow();
    QStringList children;
    for (QAction *each : project->menu()->actions())
        children << each->text();
    // Folders come before files in the listing.
    EXPECT_EQ(children, (QStringList{"css", "js", "index.html"}));
    menu->close();

    // A file's component lists it with its siblings; choosing one shows it.
    QTest::mouseClick(crumbs, Qt::LeftButton, {}, crumbs->rectForCell(1).center());
    menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList siblings;
    for (QAction *each : menu->actions())
        siblings << each->text();
    EXPECT_EQ(siblings, (QStringList{"css", "js", "index.html"}));
    menu->close();
    // Triggering the last action, index.html, makes it the viewer's main file, and the breadcrumb
    // shrinks to two cells.
    menu->actions().last()->trigger();
    EXPECT_EQ(viewer()->mainFile(), node("site/index.html"));
    EXPECT_EQ(crumbs->pathComponentCells().size(), 2u);
}

// A file shown from elsewhere than the file tree (a rule's Open in Code
// View, the style-sheet manager) is named by the header too (#100).
TEST_F(FileCommands, TheCodeHeaderNamesTheFileShownFromAnyView)
{
    launchWithSite();
    select(node("site/index.html"));
    PathControl *crumbs = delegate->ui().breadcramb;
    ASSERT_EQ(crumbs->pathComponentCells().size(), 2u);
    // Showing a file through the viewer, not the tree, must still update the header to three cells
    // ending in main.css.
    viewer()->viewFile(node("site/css/main.css"));
    EXPECT_EQ(viewer()->mainFile(), node("site/css/main.css"));
    ASSERT_EQ(crumbs->pathComponentCells().size(), 3u);
    EXPECT_EQ(crumbs->pathComponentCells().back()->title(), QStringLiteral("main.css"));
    viewer()->viewFileWithScrollTop(node("site/index.html"));
    ASSERT_EQ(crumbs->pathComponentCells().size(), 2u);
    EXPECT_EQ(crumbs->pathComponentCells().back()->title(), QStringLiteral("index.html"));
}

// --- The DOM tree beside the code -------------------------------------------------------------------------

TEST_F(FileCommands, TheCodeHeadersSwitchShowsAndHidesTheDomTreePane)
{
    // The fake preview records its calls and exposes a detectOn flag for the test to set.
    FakePreviewHalf preview;
    launch(&preview);
    MainInterface &ui = delegate->ui();
    // Collapses the DOM pane if needed, so the test starts from the same state whatever layout was
    // remembered.
    if (!ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane))
        delegate->toggleCenterBottomRightView();
    ASSERT_TRUE(ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane));
    EXPECT_TRUE(ui.showSourceCodebtn->isSelectedForSegment(0));
    EXPECT_EQ(ui.showDomtreeMenuItem->text(), QStringLiteral("Show DOMNode Tree"));

    // Showing the tree selects segment 1, switches the menu item to "Hide" and turns detection on
    // in the preview.
    item("showDOMNodeTree:")->trigger();
    EXPECT_FALSE(ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane));
    EXPECT_TRUE(ui.showSourceCodebtn->isSelectedForSegment(1));
    EXPECT_EQ(ui.showDomtreeMenuItem->text(), QStringLiteral("Hide DOMNode Tree"));
    EXPECT_TRUE(preview.calls.contains(QStringLiteral("doDetectPreview on")));

    // Clicking segment 0 collapses the pane again, and the last call sent to the preview turns
    // detection off.
    QTest::mouseClick(ui.showSourceCodebtn, Qt::LeftButton, {}, ui.showSourceCodebtn->rectForSegment(0).center());
    EXPECT_TRUE(ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane));
    EXPECT_EQ(ui.showDomtreeMenuItem->text(), QStringLiteral("Show DOMNode Tree"));
    EXPECT_EQ(preview.calls.last(), QStringLiteral("doDetectPreview off"));

    // Selecting an element with detection on turns it off; else shows the tree.
    preview.detectOn = true;
    item("selectNode:")->trigger();
    EXPECT_FALSE(preview.detectOn);
    EXPECT_TRUE(ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane));
    item("selectNode:")->trigger();
    EXPECT_FALSE(ui.centerBottomPane->isSubviewCollapsed(ui.rightBottomPane));
}

// --- The archives of New Project and the tutorial ---------------------------------------------------------

TEST(DownloadArchives, HoldTheFilesOfTheirProjectFolders)
{
    // Each download archive is unpacked into a temporary folder and compared with its bundled
    // project folder. The file lists must be equal across two different roots, and each file is
    // read through unpacked.filePath, so the lists are relative paths.
    for (const char *project : {"sample", "tutorial"}) {
        const QString folder = Bundle::resourcePath() + QStringLiteral("/projects/") + QString::fromLatin1(project);
        QTemporaryDir unpacked;
        ASSERT_TRUE(SSZipArchive::unzipFileAtPath(Bundle::pathForResource(QString::fromLatin1(project), QStringLiteral("zip"),
                                                                          QStringLiteral("download")),
                                                  unpacked.path()))
            << project;
        const QStringList files = FileOperations::filesBelow(folder);
        EXPECT_EQ(FileOperations::filesBelow(unpacked.path()), files) << project;
        EXPECT_TRUE(files.contains(QStringLiteral("index.html"))) << project;
        for (const QString &file : files)
            EXPECT_EQ(TestUtil::readFile(unpacked.filePath(file)), TestUtil::readFile(folder + QLatin1Char('/') + file))
                << project << " " << file.toStdString();
    }
}

TEST(FileOperations, TheFirstItemOfANameIsTheOneTheFileTreeWalkMeetsFirst)
{
    QTemporaryDir folder;
    // Each layout is written into its own subfolder of one temporary folder, named after the case;
    // found is the path relative to that root, or empty when no index.html should be found.
    const struct
    {
        const char *name;
        QStringList files;
        QString found;
    } layouts[] = {
        {"folders come first", {"index.html", "pages/index.html"}, QStringLiteral("pages/index.html")},
        {"names in code order", {"b/index.html", "B/index.html", "a/x.txt"}, QStringLiteral("B/index.html")},
        {"hidden folders are no rows", {".git/index.html", "z/index.html"}, QStringLiteral("z/index.html")},
        {"none", {"a/b/c.html"}, QString()},
    };
    for (const auto &layout : layouts) {
        const QString root = folder.filePath(QString::fromLatin1(layout.name));
        for (const QString &file : layout.files)
            ASSERT_TRUE(TestUtil::writeFile(root + QLatin1Char('/') + file, "x"));
        // What the tree's own depth-first walk over its nodes finds.
        const std::unique_ptr<File> tree = File::fileWithDirectory(root, true, nullptr);
        QString walked;
        // Depth-first in the nodes' own order: a child named index.html ends the walk before any
        // later sibling is visited, and a folder is searched completely before the next sibling.
        // With index.html and pages/index.html, the folder comes first among the children, so
        // pages/index.html is found.
        std::function<bool(File *)> walk = [&](File *node) {
            for (File *child : node->children()) {
                if (child->displayName() == QLatin1String("index.html")) {
                    walked = child->path();
                    return true;
                }
                if (!child->isLeaf() && walk(child))
                    return true;
            }
            return false;
        };
        walk(tree.get());
        // firstItemNamed must agree with the walk: B before b in code order, .git skipped, and an
        // empty result when nothing matches.
        EXPECT_EQ(FileOperations::firstItemNamed(root, QStringLiteral("index.html")), walked) << layout.name;
        // An empty expectation stays empty; any other is joined to the root, giving for example
        // root + "/B/index.html".
        EXPECT_EQ(walked, layout.found.isEmpty() ? QString() : root + QLatin1Char('/') + layout.found) << layout.name;
    }
}

/*
 * Window tests checking that the shared undo history follows the page being shown. Each fixture
 * writes a small site into the workspace, launches the whole program and opens its index page.
 * UndoAcrossPages then adds a class in the inspector and removes a paragraph in the tree, so every
 * test starts with undoable steps and with `edited`, the text those steps should leave. Its tests
 * switch pages, reload, press the undo keys or follow a download link, then check what Undo and
 * Redo offer and give back. SheetStepsOfAPageLeft pairs a page whose linked sheet the rules panel
 * edits with a page of a second project.
 */
#include "WorkspaceTestSupport.h"

#include "WebTestFixture.h"

#include "app/ProjectDelegate.h"
#include "cssrules/CSSOutlineDelegate.h"
#include "cssrules/CSSRule.h"
#include "domtree/DomInfoDelegate.h"
#include "domtree/DOMNodeEx.h"
#include "domtree/DomTreeDelegate.h"
#include "foundation/BalkInvocationManager.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebPage.h"
#include "preview/ExWebView.h"
#include "preview/PreviewDelegate.h"
#include "toolkit/OutlineViewEx.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace UndoAcrossPagesInWindowTest {

namespace {

// Its link to an archive downloads it and leaves the page shown.
const QString kArchive = QStringLiteral("undo-across-pages-%1.zip").arg(QCoreApplication::applicationPid());
// The link's target name carries the process id, so concurrent test processes each download their
// own file into the temp path.
const QByteArray kHome = "<!DOCTYPE html>\n<html>\n  <body>\n    <p id='welcome'>welcome</p>\n"
                         "    <p id='extra'>extra</p>\n    <a id='zip' href='" + kArchive.toUtf8() + "'>zip</a>\n"
                         "  </body>\n</html>\n";
// One paragraph whose id, 'about', is what showPage() waits for; the second fixture reuses it as
// the other project's page.
const QByteArray kAbout = "<!DOCTYPE html>\n<html>\n  <body>\n    <p id='about'>about</p>\n  </body>\n</html>\n";

// The main window with two project pages; the first shown, a class given
// to one of its paragraphs in the inspector and another removed in the tree.
class UndoAcrossPages : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        TestUtil::writeFile(path("site/index.html"), kHome);
        TestUtil::writeFile(path("site/about.html"), kAbout);
        // A 22-byte file, four given bytes then eighteen zeros, so the page's link has a file
        // behind it to download.
        TestUtil::writeFile(path("site/") + kArchive, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        remember({path("site")});
        // The question before a reload that drops the history is not asked.
        UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("clearUndoAlert"));
        launch();
        // dynamic_cast gives null if the program's controllers are of other types, and the
        // assertion then ends SetUp before anything uses them.
        preview = dynamic_cast<PreviewDelegate *>(controller()->previewHalf());
        tree = dynamic_cast<DomTreeDelegate *>(delegate->domTreeController());
        ASSERT_TRUE(preview && tree);
        delegate->ui().window->show();
        showPage("site/index.html", "welcome");

        // The wait makes sure the inspector shows the welcome paragraph before the attribute
        // fields are filled and addAttr() runs.
        tree->selectNode(byId("welcome"));
        DomInfoDelegate *inspector = tree->domInfoDelegate();
        ASSERT_TRUE(TestUtil::waitUntil([&] {
            return inspector->inspectedNode() && inspector->inspectedNode()->node() == byId("welcome");
        }));
        inspector->attrName()->setText(QStringLiteral("class"));
        inspector->attrValue()->setText(QStringLiteral("lead"));
        inspector->addAttr();
        tree->selectNode(byId("extra"));
        tree->removeNode();
        // Builds the expected text by applying both edits to kHome: the class in the file's single
        // quotes, and the removed paragraph together with its leading newline and indent, so no
        // blank line is left.
        edited = QString::fromUtf8(kHome);
        edited.replace(QStringLiteral("<p id='welcome'>"), QStringLiteral("<p id='welcome' class='lead'>"));
        edited.remove(QStringLiteral("\n    <p id='extra'>extra</p>"));
        // The file's text is compared as a whole, so both edits must have reached it, with nothing
        // else changed, before any test starts.
        ASSERT_TRUE(TestUtil::waitUntil([&] { return node("site/index.html")->content() == edited; }));
        TestUtil::spin(50);
        ASSERT_TRUE(undo()->canUndo());
    }

    // Opens a page by double-clicking it in the file tree, then waits up to 15 s until the tree
    // has that file, a document and the named element.
    void showPage(const char *page, const char *id)
    {
        File *file = node(page);
        ASSERT_TRUE(file);
        select(file);
        controller()->doubleClick();
        ASSERT_TRUE(TestUtil::waitUntil([&] {
            return tree->indexFile() == file && tree->document() && byId(id);
        }, 15000));
    }

    DOMElement *byId(const char *id) const
    {
        // Null while no document is loaded, so waits can poll it during a page change.
        return tree->document() ? tree->document()->getElementById(QString::fromLatin1(id)) : nullptr;
    }
    InspectUndoManager *undo() const { return delegate->sharedUndoManager(); }

    PreviewDelegate *preview = nullptr;
    DomTreeDelegate *tree = nullptr;
    QString edited;
};


// A page of one project whose sheet the rules panel edited, and a page of
// another project (#97).
class SheetStepsOfAPageLeft : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The page links site.css without a version query; kSheet here is the class's own member,
        // not the first fixture's data.
        TestUtil::writeFile(path("site/index.html"), "<!DOCTYPE html>\n<html>\n<head>\n  <link rel=\"stylesheet\" href=\"site.css\">\n"
                                                     "</head>\n<body>\n  <p id=\"welcome\">welcome</p>\n</body>\n</html>\n");
        TestUtil::writeFile(path("site/site.css"), kSheet);
        TestUtil::writeFile(path("other/page.html"), kAbout);
        // Two projects, so a page of another project can be shown.
        remember({path("site"), path("other")});
        UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("clearUndoAlert"));
        launch();
        preview = dynamic_cast<PreviewDelegate *>(controller()->previewHalf());
        tree = dynamic_cast<DomTreeDelegate *>(delegate->domTreeController());
        rules = dynamic_cast<CSSOutlineDelegate *>(delegate->cssOutlineDelegate());
        ASSERT_TRUE(preview && tree && rules);
        delegate->ui().window->show();
        ASSERT_NO_FATAL_FAILURE(showPage("site/index.html", "welcome"));
    }

    void showPage(const char *page, const char *id)
    {
        File *file = node(page);
        ASSERT_TRUE(file);
        // The document shown before is kept, so the wait needs a new document object; showing the
        // page already shown would time out.
        const DOMDocument *before = tree->document();
        ASSERT_NO_FATAL_FAILURE(select(file));
        controller()->doubleClick();
        ASSERT_TRUE(TestUtil::waitUntil([&] {
            // Also waits for loading to end, so later steps don't act on a page still being
            // loaded.
            return tree->indexFile() == file && tree->document() && tree->document() != before && byId(id) && !preview->isLoading();
        }, 20000));
    }

    void reloadPage()
    {
        const DOMDocument *before = tree->document();
        // The same new-document rule as showPage(), here for a reload of the page already shown.
        preview->refreshWebview();
        ASSERT_TRUE(TestUtil::waitUntil([&] {
            return tree->document() && tree->document() != before && byId("welcome") && !preview->isLoading();
        }, 20000));
    }

    // The welcome paragraph's colour in the panel, its rule of the sheet.
    CSSRulePtr colorRow()
    {
        // Selecting the paragraph makes the rules panel list its rules; the row returned is the
        // colour declaration under #welcome, or null when none is found.
        tree->selectNode(byId("welcome"));
        return declarationRow(rules, QStringLiteral("#welcome"), QStringLiteral("color"));
    }

    // The :: calls the free settleWrites from the support code, not this member, passing the
    // program's balk invocation manager and the shared undo manager.
    void settleWrites() { ::settleWrites(delegate->balkInvocationManager(), undo()); }

    DOMElement *byId(const char *id) const
    {
        return tree->document() ? tree->document()->getElementById(QString::fromLatin1(id)) : nullptr;
    }
    InspectUndoManager *undo() const { return delegate->sharedUndoManager(); }
    // An empty string when the file has no current content.
    QString sheetText() { return node("site/site.css")->currentContent().value_or(QString()); }

    // static inline lets the class hold the sheet's text with no definition outside it.
    static inline const QByteArray kSheet = "#welcome {\n  color: gray;\n  margin: 0;\n}\n";

    PreviewDelegate *preview = nullptr;
    DomTreeDelegate *tree = nullptr;
    CSSOutlineDelegate *rules = nullptr;
};

} // namespace

// The steps of a page left stay with it: none is offered while another
// page is shown, and all are once it is shown again (#97).
TEST_F(UndoAcrossPages, AnotherPageShownOffersNoneOfTheFirstPagesStepsAndTheFirstShownAgainOffersThemAll)
{
    // With the about page shown, neither the edits' steps nor any others are offered.
    showPage("site/about.html", "about");
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_FALSE(undo()->canRedo());
    // The first page's text keeps its edits.
    EXPECT_EQ(node("site/index.html")->content().value_or(QString()), edited);

    showPage("site/index.html", "welcome");
    ASSERT_TRUE(undo()->canUndo());
    // The removal was the last step taken, so it is the first offered.
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Remove Element"));
    // The bound of 10 stops a history that never empties from looping forever; two steps end the
    // loop well before it.
    for (int i = 0; i < 10 && undo()->canUndo(); ++i)
        undo()->undo();
    EXPECT_EQ(node("site/index.html")->content().value_or(QString()), QString::fromUtf8(kHome));
    // The page is polled because its DOM follows the text after the undo, not in the same call.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return byId("extra") && !byId("welcome")->hasAttribute(QStringLiteral("class")); }));
    for (int i = 0; i < 10 && undo()->canRedo(); ++i)
        undo()->redo();
    EXPECT_EQ(node("site/index.html")->content().value_or(QString()), edited);
}

// The first page opened again from the file tree, which keeps the
// keyboard: Ctrl+Z and Ctrl+Shift+Z take the steps offered again, as Edit >
// Undo and Redo do from any view (#97).
TEST_F(UndoAcrossPages, TheUndoAndRedoKeysTakeTheStepsOfAPageShownAgainWithTheFileTreeFocused)
{
    // Keys reach a widget only in the active window, so focus is set only after the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(delegate->ui().window));
    OutlineViewEx *files = controller()->finderOutlineView();
    ASSERT_TRUE(files);
    files->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return QApplication::focusWidget() == files; }, 1000));
    ASSERT_NO_FATAL_FAILURE(showPage("site/about.html", "about"));
    ASSERT_NO_FATAL_FAILURE(showPage("site/index.html", "welcome"));
    TestUtil::spin(20);
    ASSERT_TRUE(undo()->canUndo());
    // Opening pages by double-click left the keyboard focus in the file tree, so the key presses
    // below go to it.
    ASSERT_EQ(QApplication::focusWidget(), files);

    File *home = node("site/index.html");
    QTest::keyClick(files, Qt::Key_Z, Qt::ControlModifier);
    // Only a change away from `edited` is awaited, since one Ctrl+Z undoes only the latest step.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return home->content().value_or(QString()) != edited; }, 5000));
    EXPECT_TRUE(undo()->canRedo());
    QTest::keyClick(files, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(TestUtil::waitUntil([&] { return home->content().value_or(QString()) == edited; }, 5000));
    EXPECT_EQ(QApplication::focusWidget(), files);
}

TEST_F(UndoAcrossPages, AReloadOfThePageKeepsItsTextAndItsEditsUndoable)
{
    File *home = node("site/index.html");
    const DOMDocument *before = tree->document();
    preview->refreshWebview();
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return tree->document() && tree->document() != before && tree->indexFile() == home && byId("welcome");
    }, 15000));
    // The reload kept the edited text rather than reading the file's saved bytes.
    EXPECT_EQ(home->content().value_or(QString()), edited);
    for (int i = 0; i < 10 && undo()->canUndo(); ++i)
        undo()->undo();
    EXPECT_EQ(home->content().value_or(QString()), QString::fromUtf8(kHome));
    EXPECT_TRUE(TestUtil::waitUntil([&] { return byId("extra") && !byId("welcome")->hasAttribute(QStringLiteral("class")); }));
}

TEST_F(UndoAcrossPages, AnUndoneEditsRedoStaysWithThePageToo)
{
    undo()->undo();
    ASSERT_TRUE(undo()->canRedo());
    const QString undone = node("site/index.html")->content().value_or(QString());
    showPage("site/about.html", "about");
    EXPECT_FALSE(undo()->canRedo());
    showPage("site/index.html", "welcome");
    ASSERT_TRUE(undo()->canRedo());
    undo()->redo();
    EXPECT_EQ(node("site/index.html")->content().value_or(QString()), edited);
    // Proves the undo changed the text, so the redo had something to put back.
    EXPECT_NE(undone, edited);
}

TEST_F(UndoAcrossPages, ALinkThatDownloadsKeepsThePageAndItsHistory)
{
    const QString downloaded = QDir(ProjectDelegate::tempPath()).filePath(kArchive);
    // Removed first, so the file's existence below shows this download made it.
    QFile::remove(downloaded);
    const DOMDocument *shown = tree->document();
    // The user takes the download the page asks for.
    Alert::setResponder([](Alert &) { return int(Alert::FirstButtonReturn); });
    preview->webview()->webPage()->runJavaScript(QStringLiteral("document.getElementById('zip').click()"));
    const bool came = TestUtil::waitUntil([&] { return QFile::exists(downloaded); }, 15000);
    // The responder is cleared before the assertion, so a failed wait doesn't leave it set.
    Alert::setResponder({});
    ASSERT_TRUE(came);
    TestUtil::spin(200);
    // The same document object means following the link loaded no other page.
    EXPECT_EQ(tree->document(), shown);
    ASSERT_TRUE(undo()->canUndo());
    undo()->undo();
    EXPECT_EQ(node("site/index.html")->content().value_or(QString()), QString::fromUtf8(kHome));
    QFile::remove(downloaded);
}

// The panel's switch, kept over a reload as its change of the sheet's
// text: on another project's page Undo offers it no more and leaves the
// sheet alone; the page shown again offers it, and its undo gives the
// sheet's bytes back.
TEST_F(SheetStepsOfAPageLeft, ASwitchKeptOverAReloadIsOfferedOnlyWhileItsPageIsShown)
{
    const CSSRulePtr color = colorRow();
    ASSERT_TRUE(color);
    // Switches the colour declaration off, which changes the sheet's text.
    rules->commitStyleEnabled(color, false);
    settleWrites();
    const QString switched = sheetText();
    ASSERT_NE(switched, QString::fromUtf8(kSheet));
    ASSERT_EQ(undo()->undoActionName(), QStringLiteral("Change Style Enabled"));
    // The step has to outlive the reload as a change of the sheet's text.
    ASSERT_NO_FATAL_FAILURE(reloadPage());
    ASSERT_TRUE(undo()->canUndo());

    ASSERT_NO_FATAL_FAILURE(showPage("other/page.html", "about"));
    EXPECT_FALSE(undo()->canUndo()) << undo()->undoActionName().toStdString();
    // Any step offered here against the expectation gets taken, so the next check also shows
    // whether Undo here changed the sheet.
    for (int i = 0; i < 5 && undo()->canUndo(); ++i)
        undo()->undo();
    EXPECT_EQ(sheetText(), switched);

    ASSERT_NO_FATAL_FAILURE(showPage("site/index.html", "welcome"));
    ASSERT_TRUE(undo()->canUndo());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("Change Style Enabled"));
    undo()->undo();
    EXPECT_EQ(sheetText(), QString::fromUtf8(kSheet));
    // The switch was the only step, so after its undo nothing is left to undo, and Redo puts the
    // switched text back.
    EXPECT_FALSE(undo()->canUndo());
    ASSERT_TRUE(undo()->canRedo());
    undo()->redo();
    EXPECT_EQ(sheetText(), switched);
}

} // namespace UndoAcrossPagesInWindowTest

/*
 * These tests run the whole program in a shown window over a small site written to disk. They
 * check that the DOM tree, the element inspector, the CSS rules panel and the preview all stay on
 * the document the preview currently shows. SetUp writes the site, launches the program and
 * fetches the three delegates. open() loads a page by double-clicking its node, then waits for a
 * newer load completion and for the tree to adopt the preview's main document. Results reach the
 * panels asynchronously, so checks poll with TestUtil::waitUntil, and the completions counter is
 * the shared state that tells one load from the next.
 */
#include "WorkspaceTestSupport.h"

#include "WebTestFixture.h"

#include "app/EXWindow.h"
#include "cssrules/CSSOutlineDelegate.h"
#include "domtree/DomInfoDelegate.h"
#include "domtree/DomTreeDelegate.h"
#include "domtree/DomTreeOutlineView.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/ChromiumProcess.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "preview/BackgroundView.h"
#include "preview/ExWebView.h"
#include "preview/LoadedResourceDelegate.h"
#include "preview/LoadedResouceViewCell.h"
#include "preview/PreviewDelegate.h"
#include "toolkit/SearchFieldEx.h"

#include <QFile>
#include <QMenu>
#include <QToolButton>

#include <csignal>
#include <sys/types.h>

#include <QSignalSpy>

#include "preview/WebFrameEx.h"

#include <gtest/gtest.h>

namespace InspectorsFollowThePageInWindowTest {

namespace {

// The main page links three sheets, holds the heading with id title and a frame, and runs a script
// on load; tests compare index.html byte for byte against this text.
const QByteArray s_slides = "<!DOCTYPE html>\n<html>\n<head>\n<link rel=stylesheet href=css/a.css>\n"
                            "<link rel=stylesheet href=css/b.css>\n<link rel=stylesheet href=css/c.css>\n</head>\n"
                            "<body>\n<h1 id=title>Slides</h1>\n<iframe src=frame.html></iframe>\n"
                            "<script>document.body.classList.add('ready');</script>\n</body>\n</html>\n";
// The frame test builds its expected file text by replacing "<p id=inner>" in this string, so that
// exact substring must remain.
const QByteArray s_frame = "<!DOCTYPE html>\n<html><head></head><body marginwidth=0><p id=inner>inside</p></body></html>\n";

// The whole program over a slide-show page (linked sheets, one of them
// importing another, a frame and a script that changes the page) and a
// second page with a sheet of its own.
class InspectorsFollowThePage : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first so that path() resolves into the workspace before any file is
        // written.
        WorkspaceTest::SetUp();
        TestUtil::writeFile(path("site/css/a.css"), "h1 { color: red; }\n");
        TestUtil::writeFile(path("site/css/b.css"), "h1 { margin: 0; }\n");
        // c.css imports d.css, so d.css is expected among the listed sheets although no page links
        // it directly.
        TestUtil::writeFile(path("site/css/c.css"), "@import url(d.css);\nh1 { padding: 0; }\n");
        TestUtil::writeFile(path("site/css/d.css"), "h1 { border: 0; }\n");
        // No page links late.css; the first test adds it from script after the page has loaded.
        TestUtil::writeFile(path("site/css/late.css"), "h1 { letter-spacing: 2px; }\n");
        TestUtil::writeFile(path("site/other.css"), "p { color: blue; }\n");
        TestUtil::writeFile(path("site/other.html"), "<!DOCTYPE html><link rel=stylesheet href=other.css><p id=o>other</p>");
        TestUtil::writeFile(path("site/frame.html"), s_frame);
        TestUtil::writeFile(path("site/index.html"), s_slides);
        // Every file is written before launch, so the program sees the whole site when it first
        // reads the remembered folder.
        remember({path("site")});
        launch();
        // dynamic_cast gives null when another type comes back; the assert below then stops SetUp,
        // and gtest skips the test body after a fatal SetUp failure.
        preview = dynamic_cast<PreviewDelegate *>(controller()->previewHalf());
        tree = dynamic_cast<DomTreeDelegate *>(delegate->domTreeController());
        rules = dynamic_cast<CSSOutlineDelegate *>(delegate->cssOutlineDelegate());
        ASSERT_TRUE(preview && tree && rules);
        // This counts every finished load; open() and the kill test compare it with a value
        // sampled earlier to detect a new load.
        QObject::connect(preview, &PreviewDelegate::loadCompleted, preview, [this] { ++completions; });
        delegate->ui().window->show();
    }

    void open(const char *name)
    {
        // completions is sampled after selecting but before the double-click, so a load that
        // finishes quickly is still counted as newer.
        select(node(name));
        const int before = completions;
        controller()->doubleClick();
        ASSERT_TRUE(TestUtil::waitUntil([&] { return completions > before; }, 15000));
        // The tree can lag behind the completion signal; page() is a new object for each load, so
        // equality ties the tree to this load.
        ASSERT_TRUE(TestUtil::waitUntil([&] { return tree->document() && tree->document() == page(); }));
    }

    ExWebView *view() const { return preview->webview(); }
    DOMDocument *page() const { return view()->mainFrameDocument(); }
    // This is null on a page without that id, such as other.html; pickTitle and the kill test use
    // it only while index.html is shown.
    DOMElement *title() const { return page()->getElementById(QStringLiteral("title")); }

    // Locks the heading as a click in the preview does.
    void pickTitle()
    {
        view()->setSelectedElement(title()->shared_from_this());
        // The selected element is set first, so the lock handler finds the heading when it runs.
        preview->detectLockDownHandler(nullptr);
    }

    // The names of the sheets whose rules the panel lists.
    QStringList listedSheets() const
    {
        // Each rule that has a file adds one name. Every site sheet holds exactly one h1 rule, so
        // index.html yields a.css b.css c.css d.css with no repeats.
        QStringList names;
        for (const CSSRulePtr &rule : rules->rules()) {
            if (rule->relatedFile())
                names.append(rule->relatedFile()->displayName());
        }
        // The names are sorted so they compare against the tests' alphabetical lists whatever
        // order the panel lists rules in.
        names.sort();
        return names;
    }
    QStringList styleSheetsMenu() const
    {
        QStringList titles;
        // Only menu actions that carry data count as sheets; the order is left as the menu gives
        // it.
        for (QAction *item : rules->styleSheetsButton()->menu()->actions()) {
            if (item->data().isValid())
                titles.append(item->text());
        }
        return titles;
    }

    PreviewDelegate *preview = nullptr;
    DomTreeDelegate *tree = nullptr;
    CSSOutlineDelegate *rules = nullptr;
    // Written only by the loadCompleted handler connected in SetUp.
    int completions = 0;
};

} // namespace

TEST_F(InspectorsFollowThePage, APageOpenedAfterAnotherListsItsSheetsAndThoseThatComeLater)
{
    open("site/other.html");
    // Waiting for exactly other.css first means the next check shows the menu replaced for
    // index.html, not added to.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return styleSheetsMenu() == QStringList{QStringLiteral("other.css")}; }));
    open("site/index.html");
    const QStringList linked{QStringLiteral("a.css"), QStringLiteral("b.css"), QStringLiteral("c.css"), QStringLiteral("d.css")};
    // d.css is listed through c.css's import; on failure the message shows the actual menu.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return styleSheetsMenu() == linked; })) << styleSheetsMenu().join(u' ').toStdString();

    // A sheet the page's script adds before anything is picked.
    view()->webPage()->runJavaScript(QStringLiteral("var link = document.createElement('link'); link.rel = 'stylesheet';"
                                                    "link.href = 'css/late.css'; document.head.appendChild(link);"),
                                     WebPage::World::Bridge);
    // The wait is longer because the new sheet must be fetched and parsed before the menu can list
    // it.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return styleSheetsMenu().contains(QStringLiteral("late.css")); }, 15000));

    // Picking the heading fills the rules panel, which must include late.css alongside the linked
    // and imported sheets.
    pickTitle();
    const QStringList all{QStringLiteral("a.css"), QStringLiteral("b.css"), QStringLiteral("c.css"),
                          QStringLiteral("d.css"), QStringLiteral("late.css")};
    EXPECT_TRUE(TestUtil::waitUntil([&] { return listedSheets() == all; }, 10000)) << listedSheets().join(u' ').toStdString();
}

TEST_F(InspectorsFollowThePage, AFrameChosenInTheResourcesIsEditedInItsOwnFileUntilThePageIsOpenedAgain)
{
    open("site/index.html");
    LoadedResourceDelegate *resources = preview->loadedResourceDelegate();
    // -1 means not yet found; the scan keeps the last matching row.
    int frameRow = -1;
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        for (int row = 0; row < resources->resouceView()->numberOfRows(); ++row) {
            File *file = resources->fileAtRow(row);
            if (file && file->isWebframeFile() && file->displayName() == QLatin1String("frame"))
                frameRow = row;
        }
        return frameRow >= 0;
    }, 30000)) << [&] {
        QString rows;
        for (int row = 0; row < resources->resouceView()->numberOfRows(); ++row) {
            File *file = resources->fileAtRow(row);
            rows += QStringLiteral("[%1 %2 %3] ").arg(row).arg(file ? file->displayName() : QStringLiteral("null")).arg(file && file->isWebframeFile());
        }
        rows += QStringLiteral(" frames:");
        for (WebFrameEx *frame : preview->webframes())
            rows += QStringLiteral(" ") + frame->frame() + QStringLiteral("/") + QString::number(frame->isMainFrame());
        return rows.toStdString();
    }();
    // Choosing the frame's row moves the inspectors onto the frame's document.
    resources->resouceView()->selectRowIndexes({frameRow}, false);

    // The frame's document, written into frame.html.
    File *frameFile = node("site/frame.html");
    File *pageFile = node("site/index.html");
    ASSERT_TRUE(TestUtil::waitUntil([&] { return tree->document() && tree->document()->getElementById(QStringLiteral("inner")); }));
    // The tree now writes edits to frame.html, and the rules panel follows the same document.
    EXPECT_EQ(tree->indexFile(), frameFile);
    EXPECT_EQ(rules->pageDocument(), tree->document());
    DOMElement *inner = tree->document()->getElementById(QStringLiteral("inner"));
    tree->selectNode(inner);
    DomInfoDelegate *inspector = tree->domInfoDelegate();
    ASSERT_TRUE(TestUtil::waitUntil([&] { return inspector->inspectedNode() && inspector->inspectedNode()->node() == inner; }));
    inspector->attrName()->setText(QStringLiteral("class"));
    inspector->attrValue()->setText(QStringLiteral("lead"));
    inspector->addAttr();
    // The added attribute appears quoted and everything else is unchanged, e.g. "<p id=inner
    // class="lead">inside</p>".
    QString expected = QString::fromUtf8(s_frame);
    expected.replace(QStringLiteral("<p id=inner>"), QStringLiteral("<p id=inner class=\"lead\">"));
    EXPECT_TRUE(TestUtil::waitUntil([&] { return frameFile->content() == expected; })) << frameFile->content()->toStdString();
    // The page's own file keeps its original text.
    EXPECT_EQ(pageFile->content(), QString::fromUtf8(s_slides));

    // Opened again (the edit not saved is let go): the page's own document,
    // however the list chooses again.
    AlertAnswers reload({QStringLiteral("OK"), QStringLiteral("OK")});
    // Opening another page first forces index.html through a fresh load.
    open("site/other.html");
    open("site/index.html");
    EXPECT_TRUE(TestUtil::waitUntil([&] {
        return page() && tree->document() == page() && tree->indexFile() == pageFile && rules->pageDocument() == page();
    }, 15000));
    // These repeat the wait's terms so a failure reports which of them differs.
    EXPECT_EQ(tree->document(), page());
    EXPECT_EQ(tree->indexFile(), pageFile);
    EXPECT_EQ(rules->pageDocument(), page());
}

TEST_F(InspectorsFollowThePage, TheResourcesModifiedMarkFollowsTheSheetsEditAndSave)
{
    open("site/other.html");
    LoadedResourceDelegate *resources = preview->loadedResourceDelegate();
    int sheetRow = -1;
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        for (int row = 0; row < resources->resouceView()->numberOfRows(); ++row) {
            File *file = resources->fileAtRow(row);
            if (file && file->displayName() == QLatin1String("other.css"))
                sheetRow = row;
        }
        return sheetRow >= 0;
    }, 10000));
    // The lambda reads the model each time it is called, so it reflects the current ModifiedRole
    // of the sheet's row.
    const auto marked = [&] {
        QAbstractItemModel *model = resources->resouceView()->model();
        return model->data(resources->resouceView()->indexForRow(sheetRow), LoadedResouceViewCell::ModifiedRole).toBool();
    };
    EXPECT_FALSE(marked());
    // The spy starts before the edit, so it counts the redraws from both the edit and the save.
    QSignalSpy redrawn(resources->resouceView()->model(), &QAbstractItemModel::dataChanged);
    File *sheet = node("site/other.css");
    ASSERT_TRUE(sheet);
    sheet->setContent(QStringLiteral("p { color: green; }\n"));
    EXPECT_TRUE(TestUtil::waitUntil([&] { return marked(); }));
    const int afterEdit = int(redrawn.count());
    EXPECT_GT(afterEdit, 0);
    ASSERT_TRUE(sheet->save());
    // There is no wait here: saving must clear the mark by the time save() returns.
    EXPECT_FALSE(marked());
    // The save must emit at least one redraw beyond those counted after the edit.
    EXPECT_GT(redrawn.count(), afterEdit);
}

TEST_F(InspectorsFollowThePage, AfterTheBrowserIsKilledThePickedElementComesBackWithItsRules)
{
    open("site/index.html");
    pickTitle();
    const QStringList linked{QStringLiteral("a.css"), QStringLiteral("b.css"), QStringLiteral("c.css"), QStringLiteral("d.css")};
    ASSERT_TRUE(TestUtil::waitUntil([&] { return listedSheets() == linked; }, 10000));

    // The old pointer is only compared, never dereferenced, once the process is gone.
    const DOMDocument *before = page();
    const int loads = completions;
    // SIGKILL cannot be caught; ::kill returns 0 when the signal was sent.
    ASSERT_EQ(::kill(pid_t(ChromiumProcess::instance().processId()), SIGKILL), 0);
    // Three conditions mark recovery: a newer load, a different document object and a heading in
    // it.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return completions > loads && page() != before && title(); }, 30000));

    // The heading of the new document is picked again, everywhere.
    EXPECT_TRUE(TestUtil::waitUntil([&] {
        // The rules panel must re-pick the new document's heading and list the same four sheets.
        return rules->lastSelectedElement() == title() && listedSheets() == linked;
    }, 10000)) << listedSheets().join(u' ').toStdString();
    DomInfoDelegate *inspector = tree->domInfoDelegate();
    EXPECT_TRUE(inspector->inspectedNode() && inspector->inspectedNode()->node() == title());
    // The preview's detect overlay must show the new heading too.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return view()->detectView()->element() == title() && view()->isDetectViewShown(); }));
}

TEST_F(InspectorsFollowThePage, ALoadThatStartsOrFailsEmptiesTheInspectorsAndNoEditReachesAFile)
{
    open("site/index.html");
    File *pageFile = node("site/index.html");
    ASSERT_EQ(tree->indexFile(), pageFile);
    pickTitle();
    DomInfoDelegate *inspector = tree->domInfoDelegate();
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return inspector->inspectedNode() && !rules->rules().isEmpty() && view()->isDetectViewShown();
    }, 10000));
    // A shared owner keeps the old heading alive after its document is dropped, so it can be
    // edited below.
    const DOMElementPtr oldTitle = title()->sharedAs<DOMElement>();

    // A load begins (and never ends): the page before is dropped at once.
    QTemporaryDir web;
    LoopbackHttpServer server(web.path());
    ASSERT_TRUE(server.start());
    TestUtil::writeFile(web.filePath(QStringLiteral("never.html")), "<p>never</p>");
    // A delay of -1 is relied on to keep never.html unanswered, so the load stays in progress.
    server.setDelay(QStringLiteral("never.html"), -1);
    // True only when every inspector is empty, each empty message contains the given reason, and
    // the detect overlay is hidden.
    const auto dropped = [&](const QString &reason) {
        return tree->domNodeList().isEmpty() && tree->outline()->emptyMessage().contains(reason) && !tree->document()
               && !inspector->inspectedNode() && inspector->domInfo()->emptyMessage().contains(reason)
               && rules->rules().isEmpty() && rules->outline()->emptyMessage().contains(reason)
               && rules->styleFiles().isEmpty() && !rules->pageDocument() && !view()->isDetectViewShown();
    };
    delegate->ui().selectedURLPath->setText(server.url(QStringLiteral("never.html")).toString());
    // Emitting activated starts navigation to the typed address.
    Q_EMIT delegate->ui().selectedURLPath->activated();
    EXPECT_TRUE(TestUtil::waitUntil([&] { return dropped(QStringLiteral("loading")); }));

    // A load that fails: the reason is the status's.
    delegate->ui().selectedURLPath->setText(QStringLiteral("http://127.0.0.1:6000/"));
    Q_EMIT delegate->ui().selectedURLPath->activated();
    ASSERT_TRUE(TestUtil::waitUntil([&] { return preview->isLoadFailed(); }, 15000));
    // After the failure flag is set, events are spun for 500 ms so the panels finish updating
    // before they are checked.
    TestUtil::spin(500);
    EXPECT_TRUE(dropped(QStringLiteral("unsafe port"))) << preview->loadStatus().toStdString();
    // A failed load leaves the tree with no file to write to.
    EXPECT_FALSE(tree->indexFile());

    // An edit of the document dropped is written nowhere.
    StandardErrorCapture log;
    // The edit targets an element of the document that is no longer shown.
    tree->doChangeAttributeValue(oldTitle, QStringLiteral("class"), QStringLiteral("stale"), QString());
    TestUtil::spin(200);
    // The refusal is expected to be logged to standard error with "no longer shown".
    EXPECT_TRUE(log.text().contains(QLatin1String("no longer shown"))) << log.text().toStdString();
    EXPECT_FALSE(oldTitle->hasAttribute(QStringLiteral("class")));
    EXPECT_EQ(pageFile->content(), QString::fromUtf8(s_slides));
    EXPECT_FALSE(pageFile->isModified());
    // No resource root may have picked up the page's text.
    for (File *root : preview->resourceRoots())
        EXPECT_FALSE(root->content().value_or(QString()).contains(QLatin1String("Slides")));
    // The page file on disk is unchanged too.
    EXPECT_EQ(TestUtil::readFile(path("site/index.html")), s_slides);
}

// A click in the preview over the frame while the inspectors show the
// page's own document picks the frame's element of that document: the
// rules panel showed an element of the frame's document instead, one the
// inspectors do not show (#97).
TEST_F(InspectorsFollowThePage, APickOverAFrameIsTheFramesElementWhileThePageIsShown)
{
    open("site/index.html");
    DOMElement *frame = page()->querySelector(QStringLiteral("iframe"));
    ASSERT_TRUE(frame);
    DOMElement *inner = nullptr;
    // The scan looks only at child frames and keeps the last one whose document holds the inner
    // paragraph.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        for (WebFrameMirror *candidate : view()->bridge().frames()) {
            if (!candidate->isMainFrame() && candidate->document())
                inner = candidate->document()->getElementById(QStringLiteral("inner"));
        }
        return inner;
    }, 15000));

    // The view answers the pointer over the frame with the element inside it.
    preview->doDetectPreview(true);
    ASSERT_EQ(view()->detectState(), ExWebViewInterface::HoverDetect);
    // Hovering reports the frame's inner element, but the preview selects the page's iframe
    // element, because the inspectors show the page document.
    Q_EMIT view()->mouseDidMoveOverElement(inner, Qt::NoModifier);
    EXPECT_EQ(preview->selectedElement(), frame);
    // Locking as a click does carries that same iframe element to the rules panel and the
    // inspector.
    view()->setDetectState(ExWebViewInterface::ElementLocked);
    preview->detectLockDownHandler(nullptr);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return rules->lastSelectedElement(); }, 10000));
    EXPECT_EQ(rules->lastSelectedElement(), frame);
    DomInfoDelegate *inspector = tree->domInfoDelegate();
    EXPECT_TRUE(TestUtil::waitUntil([&] { return inspector->inspectedNode() && inspector->inspectedNode()->node() == frame; }));
}

// Between another program's deletion of the page's file and the page shown
// gone, an edit of what is still on screen is refused over the preview, with
// why, before anything changes.
TEST_F(InspectorsFollowThePage, AnEditOfAPageWhoseFileWasDeletedIsRefusedOverThePreview)
{
    open("site/index.html");
    // The heading is held as a shared pointer so it outlives any rebuild of the tree.
    const DOMElementPtr heading = title()->sharedAs<DOMElement>();
    ASSERT_TRUE(QFile::remove(path("site/index.html")));
    // The folder read again, as its watcher does: the file's node goes.
    node("site")->setUpChildren();
    ASSERT_FALSE(tree->indexFile());

    // The edit is refused before anything changes: the element gains no attribute, and the preview
    // shows why.
    tree->doChangeAttributeValue(heading, QStringLiteral("class"), QStringLiteral("late"), QString());
    EXPECT_FALSE(heading->hasAttribute(QStringLiteral("class")));
    EXPECT_TRUE(view()->notice().contains(QLatin1String("index.html was deleted by another program")))
        << view()->notice().toStdString();
    // The refused edit does not recreate the deleted file.
    EXPECT_FALSE(QFile::exists(path("site/index.html")));
}

} // namespace InspectorsFollowThePageInWindowTest

// The frames and resources of pages loaded into the real engine from the
// loopback server: their groups, bodies and headers, the resource list, and
// local files standing in for remote resources.

#include "PreviewTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "platform/kit/FilePanel.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebEngineCache.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "platform/web/engine/WebPage.h"
#include "preview/BypassResponder.h"
#include "preview/LoadedResource.h"
#include "preview/LoadedResourceDelegate.h"
#include "preview/WebFrameEx.h"
#include "toolkit/OutlineViewEx.h"
#include "toolkit/RBLPopover.h"
#include "workspace/BypassMap.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// The preview with its resource list.
class ResourceHarness : public PreviewHarness
{
public:
    // The list view is sized and shown before any page loads, and the preview is handed the list
    // as its loaded-resource delegate, so everything the preview records about a load reaches this
    // list.
    ResourceHarness()
    {
        list.view()->resize(300, 500);
        list.view()->show();
        preview.setLoadedResourceDelegate(&list);
    }
    // BypassMap is reached through getInstance, so ties outlive a single harness; each one is
    // undone by tying its address to an empty QUrl. The FilePanel and Alert responders are cleared
    // because the tests' lambdas capture locals of the test body, which are gone once the harness
    // is destroyed.
    ~ResourceHarness()
    {
        // Every tie a test made goes.
        BypassMap *map = BypassMap::getInstance();
        // The ties are copied into a local map first, so untying inside the loop does not change
        // the map being walked.
        const QVariantMap ties = map->bypassMap();
        for (auto it = ties.cbegin(); it != ties.cend(); ++it)
            map->setBypass(QUrl(it.key()), QUrl());
        FilePanel::setResponder({});
        Alert::setResponder({});
    }

    // Loads the page and waits until the list shows it.
    bool loadAndList(const QUrl &url, const std::function<bool()> &until = {})
    {
        if (!load(url))
            return false;
        // The lambda holds until by reference, which is only valid because waitUntil is awaited
        // here before this method returns.
        return TestUtil::waitUntil([&] {
            // value(0) gives a null pointer on an empty list, so an empty list or a preview
            // without roots fails the check instead of crashing. The list counts as caught up only
            // when its first row is the preview's current first root, not one from an earlier
            // load.
            File *root = list.resources().value(0);
            return root && root == preview.resourceRoots().value(0) && (!until || until());
        }, 10000);
    }

    // The names of the groups under an index File.
    static QStringList groupsOf(File *index)
    {
        QStringList names;
        for (File *group : index ? index->tempChildren() : QList<File *>())
            names.append(group->displayName());
        return names;
    }
    // The frame record of an address.
    WebFrameEx *frameAt(const QUrl &url) const
    {
        for (WebFrameEx *frame : preview.webframes()) {
            if (frame->request() == url)
                return frame;
        }
        return nullptr;
    }
    // The resource of this name in the list.
    File *listed(const QString &name) const
    {
        for (int row = 0; row < list.resouceView()->numberOfRows(); ++row) {
            if (File *file = list.fileAtRow(row); file && file->displayName() == name)
                return file;
        }
        return nullptr;
    }
    // rowOfFile is passed on unchecked, so the file must already have a row in the outline.
    void select(File *file) { list.resouceView()->selectRowIndexes({list.rowOfFile(file)}, false); }

    // The text colour of the body of a frame's document, as the engine has it.
    QString bodyColour(bool mainFrame)
    {
        // Walks the engine's frames and takes the first one whose main-frame flag matches and that
        // has a document with a body. For a subframe, that is whichever subframe comes first in
        // the engine's list. The body's computed "color" is returned. An empty string means no
        // such frame or no such property yet, which callers use as "not ready".
        WebView &shown = *preview.webview();
        for (WebFrameMirror *frame : shown.bridge().frames()) {
            if (frame->isMainFrame() != mainFrame || !frame->document())
                continue;
            DOMElement *body = frame->document()->querySelector(QStringLiteral("body"));
            if (!body)
                continue;
            for (const auto &[name, value] : frame->engine()->computedStyle(*body, QString())) {
                if (name == u"color")
                    return value;
            }
        }
        return {};
    }

    LoadedResourceDelegate list;
};

// A 3 by 2 ARGB image filled with one colour is PNG-encoded into memory. The tests compare these
// bytes with what the engine hands back, so a picture can be checked byte for byte against the
// file that was served.
QByteArray pngBytes(const QColor &colour)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// The engine reports computed colours in this rgb() form. The green is the CSS keyword green,
// rgb(0, 128, 0), which is what the local copies in these tests write.
constexpr const char *kRed = "rgb(255, 0, 0)";
constexpr const char *kGreen = "rgb(0, 128, 0)";

} // namespace

TEST(PreviewResources, APageAndItsFramesGiveTheGroupsInOrderEachFrameWithItsOwnIndex)
{
    ResourceHarness harness;
    Site site;
    // The same loopback server is reached through another host name, so the frame loaded from this
    // address is on another site than the page, while same.html stays on the page's site.
    const QUrl cross = site.server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("cross.html"));
    // a.css is linked twice, yet the page's groups expect Style(2): the two links count as one
    // sheet. One script, one font, two images and two frames make up the other groups.
    site.write(QStringLiteral("index.html"),
               "<!DOCTYPE html><html><head><link rel=stylesheet href=a.css><link rel=stylesheet href=a.css>"
               "<link rel=stylesheet href=b.css><script src=app.js></script>"
               "<style>@font-face { font-family: F; src: url(f.woff) } p { font-family: F }</style></head>"
               "<body><p>Text</p><img src=1.png><img src=2.png><iframe src=same.html></iframe>"
               "<iframe src='" + cross.toString().toUtf8() + "'></iframe></body></html>");
    site.write(QStringLiteral("a.css"), "body { margin: 0 }");
    site.write(QStringLiteral("b.css"), "p { color: navy }");
    site.write(QStringLiteral("app.js"), "var app = 1;");
    // The font body is not a real font; it is still requested and recorded, which is what
    // fontArr().size() == 1 below waits for.
    site.write(QStringLiteral("f.woff"), "not a font");
    site.write(QStringLiteral("1.png"), pngBytes(Qt::red));
    site.write(QStringLiteral("2.png"), pngBytes(Qt::blue));
    site.write(QStringLiteral("same.html"), "<!DOCTYPE html><link rel=stylesheet href=c.css><p>same</p>");
    site.write(QStringLiteral("c.css"), "p { color: teal }");
    site.write(QStringLiteral("cross.html"), "<!DOCTYPE html><link rel=stylesheet href=d.css><img src=3.png><p>cross</p>");
    site.write(QStringLiteral("d.css"), "p { color: olive }");
    site.write(QStringLiteral("3.png"), pngBytes(Qt::green));

    // Served from the default host, unlike cross, so same.html resolves to the page's own site.
    const QUrl page = site.server.url(QStringLiteral("index.html"));
    // The same-site frame's document and sheet are recorded after its frame.
    const auto sameFrameListed = [&] {
        WebFrameEx *same = harness.frameAt(site.server.url(QStringLiteral("same.html")));
        return same && same->indexFile() && !same->indexFile()->path().isEmpty()
            && ResourceHarness::groupsOf(same->indexFile()).size() == 1;
    };
    // Everything the later expectations need is awaited together: the main frame's Frame(2) group,
    // both groups of the cross frame, the one font and the fully listed same-site frame. On a
    // timeout, the main frame's group names are printed to show how far it got.
    ASSERT_TRUE(harness.loadAndList(page, [&] {
        WebFrameEx *main = harness.preview.mainFrame();
        return main && ResourceHarness::groupsOf(main->indexFile()).contains(QStringLiteral("Frame(2)"))
            && harness.frameAt(cross) && ResourceHarness::groupsOf(harness.frameAt(cross)->indexFile()).size() == 2
            && main->fontArr().size() == 1 && sameFrameListed();
    })) << ResourceHarness::groupsOf(harness.preview.mainFrame() ? harness.preview.mainFrame()->indexFile() : nullptr)
               .join(QLatin1Char(' '))
               .toStdString();

    WebFrameEx *main = harness.preview.mainFrame();
    File *index = main->indexFile();
    // One root per page: the frames' index Files hang below the page's Frame group, not beside the
    // page.
    EXPECT_EQ(harness.preview.resourceRoots(), QList<File *>{index});
    EXPECT_EQ(index->path(), page.toString());
    // The display name drops the extension of index.html.
    EXPECT_EQ(index->displayName(), QStringLiteral("index"));
    // Groups come in a fixed order, Script, Style, Image, Font, Frame, not in document order,
    // where the sheets come before the script.
    EXPECT_EQ(ResourceHarness::groupsOf(index),
              (QStringList{QStringLiteral("Script(1)"), QStringLiteral("Style(2)"), QStringLiteral("Image(2)"),
                           QStringLiteral("Font(1)"), QStringLiteral("Frame(2)")}));
    QStringList sheets;
    for (File *sheet : main->cssArr())
        sheets.append(sheet->displayName());
    // Two sheet entries, in link order, with the duplicate link of a.css recorded once.
    EXPECT_EQ(sheets, (QStringList{QStringLiteral("a.css"), QStringLiteral("b.css")}));

    // Each frame stands for its own document, under the page's frame group.
    WebFrameEx *same = harness.frameAt(site.server.url(QStringLiteral("same.html")));
    WebFrameEx *other = harness.frameAt(cross);
    ASSERT_TRUE(same && other);
    // frameArr holds each child frame's index File, in the order the iframes stand in the body.
    EXPECT_EQ(main->frameArr(), (QList<File *>{same->indexFile(), other->indexFile()}));
    EXPECT_EQ(same->indexFile()->path(), site.server.url(QStringLiteral("same.html")).toString());
    EXPECT_EQ(ResourceHarness::groupsOf(same->indexFile()), QStringList{QStringLiteral("Style(1)")});
    // The cross frame has its own groups for d.css and 3.png; none of them are added to the page's
    // groups.
    EXPECT_EQ(ResourceHarness::groupsOf(other->indexFile()), (QStringList{QStringLiteral("Style(1)"), QStringLiteral("Image(1)")}));
    EXPECT_EQ(other->parentFrame(), main);
    // Its body comes from the engine after it is listed.
    EXPECT_TRUE(TestUtil::waitUntil([other] { return other->indexFile()->content().value_or(QString()).contains(QLatin1String("cross")); }));

    // The bodies came from the engine: texts, and pictures byte for byte.
    File *script = main->scriptArr().value(0);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->content(), QStringLiteral("var app = 1;"));
    // A body taken from the load counts as unmodified; only an edit made in the program marks it.
    EXPECT_FALSE(script->isModified());
    // 1.png was served as pngBytes(Qt::red), so equal bytes show the image body is the served file
    // unchanged.
    EXPECT_EQ(main->imageArr().value(0)->webResourceData(), pngBytes(Qt::red));
    // app.js is requested once: the body comes from the engine's load, with no second fetch.
    EXPECT_EQ(site.server.requestedPaths().count(QStringLiteral("app.js")), 1) << "nothing is fetched twice";
    EXPECT_GT(harness.preview.totalFileSize(), 0);
    // The DOM tree writes back to the page's index File.
    EXPECT_EQ(harness.tree.indexFile, index);

    // The list shows it all, opened, once it has caught up with the frames.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return harness.listed(QStringLiteral("d.css")) && harness.listed(QStringLiteral("Frame(2)")); }));
    // The page's index File is the first row.
    EXPECT_EQ(harness.list.fileAtRow(0), index);
}

// A frame chosen in the list before its document came (a loaded machine, a
// slow server) is shown in the inspectors once the document comes.
TEST(PreviewResources, AFrameChosenBeforeItsDocumentCameIsShownWhenItComes)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><p id=outer>page</p><iframe src=late.html></iframe>");
    site.write(QStringLiteral("late.html"), "<!DOCTYPE html><p id=inner>frame</p>");
    // The frame's document is held back for 2000 ms, so the frame can be chosen while it has no
    // document yet.
    site.server.setDelay(QStringLiteral("late.html"), 2000);
    // The completion count is taken before the load, so waitForCompletion(before) below waits for
    // a completion after this point.
    const int before = harness.completions;
    harness.preview.urlEnter(site.server.url(QStringLiteral("index.html")).toString());
    WebFrameEx *frame = nullptr;
    // The frame record exists, and the tree has the main document, not the frame's, as its last
    // shown document.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        frame = harness.frameAt(site.server.url(QStringLiteral("late.html")));
        return frame && !harness.tree.documents.isEmpty() && harness.tree.documents.last() == harness.view().mainFrameDocument();
    }));
    // If a completion has already happened, the frame's document came early and the case under
    // test was missed, so the test stops here.
    ASSERT_EQ(harness.completions, before) << "the frame's document came before it was chosen";
    harness.preview.showFrameDocument(frame);

    // The late frame's document arriving ends the load; only then can the tree show it.
    ASSERT_TRUE(harness.waitForCompletion(before));
    EXPECT_TRUE(TestUtil::waitUntil([&] {
        DOMDocument *shown = harness.tree.documents.last();
        return shown && shown->getElementById(QStringLiteral("inner"));
    }));
    // Once shown, the tree writes back to the frame's own index File instead of the page's.
    EXPECT_EQ(harness.tree.indexFile, frame->indexFile());
}

TEST(PreviewResources, ARemoteSheetTiedToALocalFileShowsTheLocalColourInEveryFrameUntilUntied)
{
    ResourceHarness harness;
    Site site;
    // Both addresses use the other host name, so the iframe and its sheet are on another site than
    // the page.
    const QUrl crossPage = site.server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("cross.html"));
    const QUrl crossSheet = site.server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("cross.css"));
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=remote.css><body>main"
                                             "<iframe src='" + crossPage.toString().toUtf8() + "'></iframe></body>");
    site.write(QStringLiteral("cross.html"), "<!DOCTYPE html><link rel=stylesheet href=cross.css><body>cross</body>");
    site.write(QStringLiteral("remote.css"), "body { color: rgb(255, 0, 0) }");
    site.write(QStringLiteral("cross.css"), "body { color: rgb(255, 0, 0) }");
    QTemporaryDir local;
    const QString mainCopy = local.filePath(QStringLiteral("remote.css"));
    const QString crossCopy = local.filePath(QStringLiteral("cross.css"));
    TestUtil::writeFile(mainCopy, "body { color: rgb(0, 128, 0) }");
    TestUtil::writeFile(crossCopy, "body { color: rgb(0, 128, 0) }");

    BypassMap *map = BypassMap::getInstance();
    // Each remote sheet is tied to a local copy whose colour is green instead of the served red.
    ASSERT_TRUE(map->setBypass(site.server.url(QStringLiteral("remote.css")), QUrl::fromLocalFile(mainCopy)));
    ASSERT_TRUE(map->setBypass(crossSheet, QUrl::fromLocalFile(crossCopy)));
    // The responder picks up the map's ties asynchronously; waiting for both patterns before
    // loading makes the very first load go through the ties.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.bypassResponder()->patterns().size() == 2; }));
    const QUrl page = site.server.url(QStringLiteral("index.html"));
    // Waits until the subframe's body is green, meaning the cross-site sheet came from the local
    // copy. On a timeout, the colour seen is printed.
    ASSERT_TRUE(harness.loadAndList(page, [&] { return harness.bodyColour(false) == QLatin1String(kGreen); }))
        << harness.bodyColour(false).toStdString();
    EXPECT_EQ(harness.bodyColour(true), QLatin1String(kGreen));
    // Neither tied sheet ever reached the server; the responder served both, which is what
    // servedCount() == 2 counts.
    EXPECT_FALSE(site.server.requestedPaths().contains(QStringLiteral("remote.css")));
    EXPECT_FALSE(site.server.requestedPaths().contains(QStringLiteral("cross.css")));
    EXPECT_EQ(harness.preview.bypassResponder()->servedCount(), 2);
    // The list shows the tie.
    File *sheet = harness.preview.responseFileWithURL(site.server.url(QStringLiteral("remote.css")));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->hasBypass());
    EXPECT_EQ(sheet->content(), QStringLiteral("body { color: rgb(0, 128, 0) }"));

    // Untied, the network's sheets come back with the next load.
    map->setBypass(site.server.url(QStringLiteral("remote.css")), QUrl());
    map->setBypass(crossSheet, QUrl());
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.bypassResponder()->patterns().isEmpty(); }));
    const int before = harness.completions;
    harness.preview.reloadPage();
    ASSERT_TRUE(harness.waitForCompletion(before));
    // After the reload, both frames show the server's red again. The wait is up to 10000 ms for
    // both frames to restyle.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return harness.bodyColour(true) == QLatin1String(kRed) && harness.bodyColour(false) == QLatin1String(kRed);
    }, 10000));
    // Exactly one request for remote.css: the reload's, since the first load was answered locally.
    EXPECT_EQ(site.server.requestedPaths().count(QStringLiteral("remote.css")), 1);
}

// The preview shows what a save would write: a page and its sheets with
// unsaved edits are given the program's texts; the other files the disk's.
TEST(PreviewResources, ALocalPageIsShownWithTheUnsavedTextsOfItsFiles)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><title>disk</title><link rel=stylesheet href=a.css>"
                                             "<link rel=stylesheet href=b.css><body>x</body>");
    site.write(QStringLiteral("a.css"), "body { color: rgb(255, 0, 0) }");
    site.write(QStringLiteral("b.css"), "body { background: rgb(255, 0, 0) }");
    // Opening the folder as a project gives its files program-side Files that can hold unsaved
    // texts.
    harness.projects.open(site.dir.path());
    File *page = harness.projects.fileAt(site.dir.filePath(QStringLiteral("index.html")));
    File *sheet = harness.projects.fileAt(site.dir.filePath(QStringLiteral("b.css")));
    ASSERT_TRUE(page && sheet);
    // Both Files get an open date ten seconds in the past before their texts are changed; the
    // assert below checks that the changes then count as edits.
    for (File *file : {page, sheet})
        file->setOpenDate(QDateTime::currentDateTimeUtc().addSecs(-10));
    // Only the title changes from "disk" to "mine"; the rest of the page text stays as on disk.
    page->setContent(QString(*page->currentContent()).replace(QLatin1String("disk"), QLatin1String("mine")));
    sheet->setContent(QStringLiteral("body { background: rgb(0, 128, 0) }"));
    ASSERT_TRUE(page->isModified() && sheet->isModified());

    // Loaded as a local file URL, not through the server, so the program's texts can stand in for
    // the disk's.
    ASSERT_TRUE(harness.load(site.fileUrl(QStringLiteral("index.html"))));
    DOMDocument *document = harness.view().mainFrameDocument();
    ASSERT_TRUE(document);
    // The title shows the unsaved "mine", not the disk's "disk".
    EXPECT_EQ(document->querySelector(QStringLiteral("title"))->textContent(), QStringLiteral("mine"));
    DOMElement *body = document->querySelector(QStringLiteral("body"));
    QString colour;
    QString background;
    for (const auto &[name, value] : harness.view().mainFrame().engine()->computedStyle(*body, QString())) {
        if (name == u"color")
            colour = value;
        else if (name == u"background-color")
            background = value;
    }
    // a.css has no edit, so its colour is the disk's red. The background is the edited green of
    // b.css.
    EXPECT_EQ(colour, QLatin1String(kRed));
    EXPECT_EQ(background, QLatin1String(kGreen));
    // Two responses came from the program: one for each edited File, the page and b.css.
    EXPECT_EQ(harness.preview.bypassResponder()->servedCount(), 2);
    // Nothing was written.
    EXPECT_EQ(TestUtil::readFile(site.dir.filePath(QStringLiteral("b.css"))), QByteArray("body { background: rgb(255, 0, 0) }"));
}

// The folder watcher asks, folder by folder, whether a file the page shown
// asked for came or went since: the page loads again for that, not for a
// file with unsaved edits, which the page is shown from the program's text.
TEST(PreviewResources, AFileOfThePageShownGoneBackOrNewIsToldByItsFolder)
{
    ResourceHarness harness;
    Site site;
    const QString folder = site.dir.path();
    const QString styles = site.dir.filePath(QStringLiteral("styles"));
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><title>page</title><link rel=stylesheet href=styles/a.css>"
                                             "<link rel=stylesheet href=b.css><script src=later.js></script><body>x</body>");
    site.write(QStringLiteral("styles/a.css"), "body { color: rgb(255, 0, 0) }");
    site.write(QStringLiteral("b.css"), "body { background: rgb(255, 0, 0) }");
    harness.projects.open(folder);
    ASSERT_TRUE(harness.load(site.fileUrl(QStringLiteral("index.html"))));
    PreviewDelegate &preview = harness.preview;
    // Right after the load, nothing has changed, so neither folder reports.
    EXPECT_FALSE(preview.pageFileCameOrWent(folder));
    EXPECT_FALSE(preview.pageFileCameOrWent(styles));

    // Gone, then back: only its own folder tells.
    ASSERT_TRUE(QFile::remove(site.dir.filePath(QStringLiteral("styles/a.css"))));
    // Only the folder holding the removed file reports; its parent folder does not.
    EXPECT_TRUE(preview.pageFileCameOrWent(styles));
    EXPECT_FALSE(preview.pageFileCameOrWent(folder));
    site.write(QStringLiteral("styles/a.css"), "body { color: rgb(0, 0, 255) }");
    // With the file back, its folder matches what the load found again, so it no longer reports,
    // even though the text differs.
    EXPECT_FALSE(preview.pageFileCameOrWent(styles));
    // A script it asked for and did not find, made now.
    site.write(QStringLiteral("later.js"), "document.title = 'later';");
    EXPECT_TRUE(preview.pageFileCameOrWent(folder));
    ASSERT_TRUE(QFile::remove(site.dir.filePath(QStringLiteral("later.js"))));
    // Removed again, it is as at load time, so nothing is reported.
    EXPECT_FALSE(preview.pageFileCameOrWent(folder));
    // A sheet with unsaved edits, gone from disk, is shown all the same.
    File *sheet = harness.projects.fileAt(site.dir.filePath(QStringLiteral("b.css")));
    ASSERT_TRUE(sheet);
    sheet->setOpenDate(QDateTime::currentDateTimeUtc().addSecs(-10));
    sheet->setContent(QStringLiteral("body { background: rgb(0, 128, 0) }"));
    ASSERT_TRUE(QFile::remove(site.dir.filePath(QStringLiteral("b.css"))));
    // An edited File is shown from its text, so losing its disk copy does not count as a change.
    EXPECT_FALSE(preview.pageFileCameOrWent(folder));

    // A page whose document was not found: once it is there, it is told.
    harness.load(site.fileUrl(QStringLiteral("missing.html")));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return preview.isLoadFailed() && !preview.isLoading(); }));
    // A failed load still remembers the document it asked for; nothing has changed yet.
    EXPECT_FALSE(preview.pageFileCameOrWent(folder));
    site.write(QStringLiteral("missing.html"), "<!DOCTYPE html><title>here now</title>");
    // The missing document now exists, so the folder reports it.
    EXPECT_TRUE(preview.pageFileCameOrWent(folder));
}

TEST(PreviewResources, AnAddressNearATieReachesTheNetworkUnchanged)
{
    ResourceHarness harness;
    Site site;
    // Same path and query as the tie, but on the other host name.
    const QUrl otherHost = site.server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("near.css?v=1"));
    // The page's own link uses the tied path on the tied host, but with the query v=2.
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href='near.css?v=2'>"
                                             "<link rel=stylesheet href='" + otherHost.toString().toUtf8() + "'><body>x</body>");
    site.write(QStringLiteral("near.css"), "body { color: rgb(255, 0, 0) }");
    QTemporaryDir local;
    const QString copy = local.filePath(QStringLiteral("near.css"));
    TestUtil::writeFile(copy, "body { color: rgb(0, 128, 0) }");
    // Tied: this address alone, with its query, on this host.
    ASSERT_TRUE(BypassMap::getInstance()->setBypass(site.server.url(QStringLiteral("near.css?v=1")), QUrl::fromLocalFile(copy)));
    // The pattern must be in place before loading, or the check below would pass without testing
    // anything.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.bypassResponder()->patterns().size() == 1; }));
    ASSERT_TRUE(harness.loadAndList(site.server.url(QStringLiteral("index.html")),
                                    [&] { return harness.preview.mainFrame()->cssArr().size() == 2; }));
    // Both near addresses reached the server; requestedPaths counts by path, so both requests are
    // counted under near.css.
    EXPECT_EQ(site.server.requestedPaths().count(QStringLiteral("near.css")), 2);
    // Neither request matched the tie, so the responder served nothing.
    EXPECT_EQ(harness.preview.bypassResponder()->servedCount(), 0);
    EXPECT_EQ(harness.bodyColour(true), QLatin1String(kRed));
}

TEST(PreviewResources, ATieWhoseFileIsGoneLoadsTheNetworksResource)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=remote.css><body>x</body>");
    site.write(QStringLiteral("remote.css"), "body { color: rgb(255, 0, 0) }");
    QTemporaryDir local;
    const QString copy = local.filePath(QStringLiteral("remote.css"));
    TestUtil::writeFile(copy, "body { color: rgb(0, 128, 0) }");
    // The tie is made while the local copy exists, so the pattern is registered; the copy is
    // deleted only afterwards.
    ASSERT_TRUE(BypassMap::getInstance()->setBypass(site.server.url(QStringLiteral("remote.css")), QUrl::fromLocalFile(copy)));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.bypassResponder()->patterns().size() == 1; }));
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(harness.loadAndList(site.server.url(QStringLiteral("index.html")),
                                    [&] { return harness.bodyColour(true) == QLatin1String(kRed); }));
    // The responder handed the request on once instead of serving it, so the server's red sheet
    // loads.
    EXPECT_EQ(harness.preview.bypassResponder()->passedCount(), 1);
    EXPECT_EQ(site.server.requestedPaths().count(QStringLiteral("remote.css")), 1);
}

TEST(PreviewResources, AnEditedRemoteSheetKeepsItsEditWhenThePageIsLoadedAgainAndReadsModified)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=remote.css><body>x</body>");
    site.write(QStringLiteral("remote.css"), "body { color: red }");
    const QUrl page = site.server.url(QStringLiteral("index.html"));
    const QUrl sheetAddress = site.server.url(QStringLiteral("remote.css"));
    // Waits until the sheet has its own File, so the edit below has something to change.
    ASSERT_TRUE(harness.loadAndList(page, [&] { return harness.preview.responseFileWithURL(sheetAddress); }));
    File *sheet = harness.preview.responseFileWithURL(sheetAddress);
    EXPECT_FALSE(sheet->isModified());
    sheet->setContent(QStringLiteral("body { color: blue }"));
    // The modified flag is checked after 150 ms of event processing, not straight after
    // setContent.
    TestUtil::spin(150);
    EXPECT_TRUE(sheet->isModified());

    // A QPointer becomes null if the old File is deleted, so "again != before" holds both when a
    // new File replaced it and when the old one is gone.
    QPointer<File> before = sheet;
    ASSERT_TRUE(harness.loadAndList(page, [&] {
        File *again = harness.preview.responseFileWithURL(sheetAddress);
        return again && again != before;
    }));
    File *again = harness.preview.responseFileWithURL(sheetAddress);
    // The reload made a new File for the same address, yet it carries the edited text and the
    // modified mark.
    EXPECT_EQ(again->content(), QStringLiteral("body { color: blue }"));
    EXPECT_TRUE(again->isModified());
    // The list chose the page's sheet again by its name.
    EXPECT_TRUE(harness.list.resources().size() == 1);
}

TEST(PreviewResources, TheSamePathOnTwoSitesStaysApart)
{
    ResourceHarness harness;
    Site one;
    Site two;
    // Two servers with the same relative path; the second is reached through the other host name.
    const QUrl otherSheet = two.server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("css/site.css"));
    one.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=css/site.css>"
                                            "<link rel=stylesheet href='" + otherSheet.toString().toUtf8() + "'><body>x</body>");
    one.write(QStringLiteral("css/site.css"), "p { color: red }");
    two.write(QStringLiteral("css/site.css"), "p { color: blue }");
    const QUrl page = one.server.url(QStringLiteral("index.html"));
    const QUrl ownSheet = one.server.url(QStringLiteral("css/site.css"));
    ASSERT_TRUE(harness.loadAndList(page, [&] {
        return harness.preview.responseFileWithURL(ownSheet) && harness.preview.responseFileWithURL(otherSheet);
    }));
    // Only the first site's sheet is edited.
    harness.preview.responseFileWithURL(ownSheet)->setContent(QStringLiteral("p { color: green }"));
    ASSERT_TRUE(harness.loadAndList(page, [&] {
        File *own = harness.preview.responseFileWithURL(ownSheet);
        // After the reload, the edited sheet keeps its edit...
        return own && own->content() == QStringLiteral("p { color: green }")
            && harness.preview.responseFileWithURL(otherSheet);
    }));
    File *other = harness.preview.responseFileWithURL(otherSheet);
    // ...and the other site's sheet with the same path still has the server's text and is
    // unmodified, so the edit stays with its own address.
    EXPECT_EQ(other->content(), QStringLiteral("p { color: blue }"));
    EXPECT_FALSE(other->isModified());
}

TEST(PreviewResources, ThePopoverListsTheHeadersTheServerSentSetCookieAmongThem)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=a.css><body>x</body>");
    site.write(QStringLiteral("a.css"), "body { margin: 0 }");
    // The answer carries two Set-Cookie headers with the same name; each must come through as its
    // own row.
    site.server.setAnswer(QStringLiteral("a.css"), "200 OK",
                          {"Set-Cookie: first=1", "Set-Cookie: second=2", "X-Served-By: loopback"});
    ASSERT_TRUE(harness.loadAndList(site.server.url(QStringLiteral("index.html")),
                                    [&] { return harness.listed(QStringLiteral("a.css")); }));
    File *sheet = harness.listed(QStringLiteral("a.css"));
    harness.select(sheet);
    // The popover shows the headers of the selected row, so the sheet is selected first.
    harness.list.showHttpInfo();
    ASSERT_TRUE(harness.list.httpInfo() && harness.list.httpInfo()->isShown());
    QStringList rows;
    // Each detail row is written as "title: value", matching how the headers were sent.
    for (const auto &info : harness.list.resouceDetailList())
        rows.append(info->title() + QLatin1String(": ") + info->displayName());
    EXPECT_TRUE(rows.contains(QStringLiteral("Set-Cookie: first=1"))) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Set-Cookie: second=2")));
    EXPECT_TRUE(rows.contains(QStringLiteral("X-Served-By: loopback")));
    // "body { margin: 0 }" is 18 bytes; the popover gives the byte count and then the size rounded
    // up to whole kilobytes, here 1 KB.
    EXPECT_TRUE(rows.contains(QStringLiteral("Content-Length: 18(1 KB)"))) << rows.join(QLatin1Char('\n')).toStdString();
    harness.list.httpInfo()->close();
}

TEST(PreviewResources, ResourcesThatFailOrCannotBeReadAreListedWithWhatCame)
{
    ResourceHarness harness;
    // A 1500 ms timeout lets a load with a never-answered request end, so that resource is listed
    // too.
    harness.preview.setLoadingTimeoutInterval(1500);
    Site site;
    // missing.css is never written, so the server answers 404 for it.
    site.write(QStringLiteral("index.html"),
               "<!DOCTYPE html><link rel=stylesheet href=missing.css><link rel=stylesheet href=broken.css>"
               "<link rel=stylesheet href=odd.css><script src=failing.js></script><body><img src=dropped.png>"
               "<img src=never.png></body>");
    site.write(QStringLiteral("failing.js"), "var failing = 1;");
    // Four raw bytes are served as text/css, to test a text body the browser cannot read cleanly.
    site.write(QStringLiteral("odd.css"), QByteArray("\xff\xfe\x00\xd8", 4));
    site.server.setContentType(QStringLiteral("odd.css"), "text/css");
    site.server.setAnswer(QStringLiteral("failing.js"), "500 Internal Server Error");
    site.server.setAnswer(QStringLiteral("broken.css"), "500 Internal Server Error");
    // The connection for dropped.png is closed with no answer at all.
    site.server.setClosesWithoutAnswer(QStringLiteral("dropped.png"));
    // A delay of -1 leaves never.png unanswered.
    site.server.setDelay(QStringLiteral("never.png"), -1);
    const QUrl page = site.server.url(QStringLiteral("index.html"));
    // urlEnter does not wait, so the conditions below do all the waiting.
    harness.preview.urlEnter(page.toString());
    // Looks up the listed File for a path on the default host; null until it is recorded.
    const auto file = [&](const QString &name) { return harness.preview.responseFileWithURL(site.server.url(name)); };
    // What never answers is listed once the load timed out.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return file(QStringLiteral("missing.css")) && file(QStringLiteral("failing.js")) && file(QStringLiteral("odd.css"))
            && file(QStringLiteral("dropped.png")) && file(QStringLiteral("never.png"))
            && harness.list.resources().value(0) == harness.preview.resourceRoots().value(0)
            && harness.list.rowOfFile(file(QStringLiteral("never.png"))) >= 0;
    }, 15000));

    // The File's web resource is cast to LoadedResource to reach its status, headers and state;
    // the cast gives null for any other type.
    const auto loadOf = [](File *node) { return std::dynamic_pointer_cast<LoadedResource>(node->webresource()); };
    EXPECT_EQ(loadOf(file(QStringLiteral("missing.css")))->status(), 404);
    // The browser dropped what it did not take: status and headers stay.
    EXPECT_EQ(file(QStringLiteral("missing.css"))->content(), std::nullopt);
    EXPECT_EQ(loadOf(file(QStringLiteral("failing.js")))->status(), 500);
    // A failed request still keeps the headers of its answer.
    EXPECT_FALSE(loadOf(file(QStringLiteral("failing.js")))->headers().isEmpty());
    // The browser hands text bodies over decoded: what it could not read
    // comes as the text it made of it, never as a crash.
    EXPECT_TRUE(file(QStringLiteral("odd.css"))->content().has_value());
    // A dropped connection ends as Failed, with no bytes.
    EXPECT_EQ(loadOf(file(QStringLiteral("dropped.png")))->state(), LoadedResource::State::Failed);
    EXPECT_TRUE(file(QStringLiteral("dropped.png"))->webResourceData().isEmpty());
    // After the timeout, the unanswered image is still Loading, with no body.
    EXPECT_EQ(loadOf(file(QStringLiteral("never.png")))->state(), LoadedResource::State::Loading);
    EXPECT_EQ(file(QStringLiteral("never.png"))->content(), std::nullopt);
    // Every one of them has a row, and its headers can be shown.
    for (const char *name : {"missing.css", "failing.js", "odd.css", "dropped.png", "never.png"}) {
        File *node = file(QString::fromLatin1(name));
        EXPECT_GE(harness.list.rowOfFile(node), 0) << name;
        harness.list.setResourceDetailListToFile(node);
    }
}

TEST(PreviewResources, ASaveDestinationThatCannotBeWrittenTiesNothingAndSaysSo)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=a.css><body>x</body>");
    site.write(QStringLiteral("a.css"), "body { margin: 0 }");
    ASSERT_TRUE(harness.loadAndList(site.server.url(QStringLiteral("index.html")),
                                    [&] { return harness.listed(QStringLiteral("a.css")); }));
    File *sheet = harness.listed(QStringLiteral("a.css"));
    harness.select(sheet);
    // A listed remote sheet without a tie can be given a save destination but has none to remove.
    ASSERT_TRUE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::SetSaveDestination));
    EXPECT_FALSE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::RemoveSaveDestination));

    QTemporaryDir folder;
    // A folder no one may write into (a file standing where the folder
    // should be: not even the superuser writes there).
    const QString locked = folder.filePath(QStringLiteral("locked"));
    // A plain file named "locked" stands where the folder should be, so "locked/a.css" can never
    // be created.
    TestUtil::writeFile(locked, "a file, not a folder");
    const QString target = locked + QStringLiteral("/a.css");
    QString proposed;
    // The panel responder records the suggested name, checks the button label, and answers with
    // the unwritable path as the user's choice.
    FilePanel::setResponder([&](const FilePanel &panel) {
        proposed = panel.nameFieldStringValue();
        EXPECT_EQ(panel.prompt(), QStringLiteral("Select"));
        return std::optional<QStringList>(QStringList{target});
    });
    QStringList alerts;
    // Each alert's message is recorded and answered with its first button, so no dialog waits for
    // a user.
    Alert::setResponder([&](Alert &alert) {
        alerts.append(alert.messageText());
        return int(Alert::FirstButtonReturn);
    });
    harness.list.setSaveDestination();
    // The panel suggested the resource's own file name.
    EXPECT_EQ(proposed, QStringLiteral("a.css"));
    EXPECT_FALSE(QFileInfo::exists(target));
    // One alert, naming the file, and the map stays empty: a failed write makes no tie.
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.first().contains(QLatin1String("a.css")));
    EXPECT_FALSE(sheet->hasBypass());
    EXPECT_TRUE(BypassMap::getInstance()->bypassMap().isEmpty());

    // Into a folder that takes it, the tie is made and the menu follows.
    const QString writable = folder.filePath(QStringLiteral("a.css"));
    // Now the chosen path is in a writable folder.
    FilePanel::setResponder([&](const FilePanel &) { return std::optional<QStringList>(QStringList{writable}); });
    harness.list.setSaveDestination();
    // The sheet's body is written to the chosen file, and the sheet is tied to it.
    EXPECT_EQ(TestUtil::readFile(writable), QByteArray("body { margin: 0 }"));
    EXPECT_TRUE(sheet->hasBypass());
    // With a tie in place, removing it becomes possible, and removing it clears the sheet's tie.
    EXPECT_TRUE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::RemoveSaveDestination));
    harness.list.removeSaveDestination();
    EXPECT_FALSE(sheet->hasBypass());
}

TEST(PreviewResources, ADownloadedImageHasTheServedBytesAndAFailedDownloadIsShown)
{
    ResourceHarness harness;
    Site site;
    // A colour with alpha, so the saved bytes include the alpha channel to compare.
    const QByteArray picture = pngBytes(QColor(10, 20, 30, 40));
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><body><img src=pic.png></body>");
    site.write(QStringLiteral("pic.png"), picture);
    ASSERT_TRUE(harness.loadAndList(site.server.url(QStringLiteral("index.html")),
                                    [&] { return harness.listed(QStringLiteral("pic.png")); }));
    File *image = harness.listed(QStringLiteral("pic.png"));
    harness.select(image);
    // A remote resource may be downloaded and shown; only a tie can be revealed.
    EXPECT_TRUE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::DownloadFile));
    EXPECT_TRUE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::ShowHttpInfo));
    EXPECT_FALSE(harness.list.validateUserInterfaceItem(LoadedResourceDelegate::Action::ShowInFinder));
    // A group stands for nothing loaded.
    EXPECT_FALSE(LoadedResourceDelegate::validateUserInterfaceItem(LoadedResourceDelegate::Action::DownloadFile,
                                                                   harness.listed(QStringLiteral("Image(1)"))));

    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("saved.png"));
    // The panel's suggested name is the resource's name; the answer is the target path.
    FilePanel::setResponder([&](const FilePanel &panel) {
        EXPECT_EQ(panel.nameFieldStringValue(), QStringLiteral("pic.png"));
        return std::optional<QStringList>(QStringList{target});
    });
    QStringList refreshed;
    // Records each path sent with doRefreshProject, to check that a download announces the file it
    // wrote.
    NotificationCenter::defaultCenter().addObserver(&harness.list, QStringLiteral("doRefreshProject"), nullptr,
                                                    [&](const Notification &n) {
                                                        refreshed.append(n.userInfo.value(QStringLiteral("path")).toString());
                                                    });
    harness.list.downloadFile();
    // The saved file holds exactly the bytes the server sent.
    EXPECT_EQ(TestUtil::readFile(target), picture);
    // One refresh, for the written path only.
    EXPECT_EQ(refreshed, QStringList{target});

    // Into a folder that is not there: the user is told, nothing is written.
    QStringList alerts;
    Alert::setResponder([&](Alert &alert) {
        alerts.append(alert.messageText());
        return int(Alert::FirstButtonReturn);
    });
    // The parent folder "missing" does not exist, so the write cannot succeed.
    const QString nowhere = folder.filePath(QStringLiteral("missing/saved.png"));
    FilePanel::setResponder([&](const FilePanel &) { return std::optional<QStringList>(QStringList{nowhere}); });
    harness.list.downloadFile();
    // One alert, no file, and the refresh count stays at 1: a failed download announces nothing.
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_EQ(refreshed.size(), 1);
}

TEST(PreviewResources, TheListWorksByKeyboardAndChoosesTheSameResourceAfterAReload)
{
    ResourceHarness harness;
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><link rel=stylesheet href=a.css><script src=b.js></script><body>x</body>");
    site.write(QStringLiteral("a.css"), "body { margin: 0 }");
    site.write(QStringLiteral("b.js"), "var b;");
    const QUrl page = site.server.url(QStringLiteral("index.html"));
    ASSERT_TRUE(harness.loadAndList(page, [&] { return harness.listed(QStringLiteral("a.css")); }));
    QList<File *> opened;
    // Records the File sent with each resouceViewDidChanged, to check that keyboard moves open the
    // chosen resource.
    NotificationCenter::defaultCenter().addObserver(&harness.list, QStringLiteral("resouceViewDidChanged"), nullptr,
                                                    [&](const Notification &n) {
                                                        opened.append(n.userInfo.value(QStringLiteral("file")).value<File *>());
                                                    });
    OutlineViewEx *outline = harness.list.resouceView();
    // Key events sent straight to the outline; focus is given so it acts on them as the user's
    // keys.
    outline->setFocus();
    // Rows: index, Script(1), b.js, Style(1), a.css.
    harness.select(harness.list.fileAtRow(0));
    // Four Down presses from row 0 reach row 4, which is a.css.
    for (int step = 0; step < 4; ++step) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(outline, &down);
    }
    File *sheet = harness.list.selectedTreeToFile();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->displayName(), QStringLiteral("a.css"));
    // The last opened File is the sheet, so moving by keyboard also opened what it reached.
    EXPECT_EQ(opened.value(opened.size() - 1), sheet);
    // lastSelection is what the list uses to find the resource again after a reload.
    EXPECT_EQ(harness.list.lastSelection(), sheet);

    // Loaded again, the page has new Files: the sheet is chosen by its name.
    ASSERT_TRUE(harness.loadAndList(page, [&] {
        File *chosen = harness.list.selectedTreeToFile();
        return chosen && chosen->displayName() == QLatin1String("a.css")
            && chosen == harness.preview.responseFileWithURL(site.server.url(QStringLiteral("a.css")));
    })) << (harness.list.selectedTreeToFile() ? harness.list.selectedTreeToFile()->displayName().toStdString() : "none")
        << " " << (harness.list.lastSelection() ? harness.list.lastSelection()->displayName().toStdString() : "none")
        << " " << harness.list.resouceView()->numberOfRows();
}

// A page that stops its renderer at each load is given up: nothing of the
// page before stays as if it were the page, neither its picture, nor its
// title, nor its resources (#80).
TEST(PreviewResources, APageGivenUpLeavesNoPictureTitleOrResourceListOfThePageBefore)
{
    ResourceHarness harness;
    QWidget window;
    // A window is attached so the preview's title can be read from it.
    harness.preview.setWindow(&window);
    Site site;
    site.write(QStringLiteral("index.html"), "<!DOCTYPE html><title>Before</title><p>the page before</p>");
    // Laying out 50,000 nested elements overflows the renderer's stack.
    site.write(QStringLiteral("deep.html"), "<!DOCTYPE html><body><script>let e = document.body;"
                                            "for (let i = 0; i < 50000; ++i) e = e.appendChild(document.createElement('div'));"
                                            "</script>");
    // Loaded as a local file so the page has no subresources and the list is a single row.
    ASSERT_TRUE(harness.loadAndList(site.fileUrl(QStringLiteral("index.html"))));
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return window.windowTitle() == QLatin1String("Before") && !harness.view().currentFrame().isNull();
    }));
    // The display names of every row the outline shows, top to bottom.
    const auto rows = [&] {
        QStringList names;
        for (int row = 0; row < harness.list.resouceView()->numberOfRows(); ++row)
            names.append(harness.list.fileAtRow(row)->displayName());
        return names;
    };
    ASSERT_EQ(rows(), QStringList{QStringLiteral("index")});

    int givenUp = 0;
    // Counts how often the page reports reaching its crash limit, the point at which the preview
    // gives the page up.
    QObject::connect(harness.view().webPage(), &WebPage::crashLimitReached, &harness.preview, [&] { ++givenUp; });
    harness.preview.urlEnter(site.fileUrl(QStringLiteral("deep.html")).toString());
    // Up to 60 s for the renderer to fail repeatedly until the limit is reached.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return givenUp > 0; }, 60000));
    // No picture of the page before is kept as the current frame.
    EXPECT_TRUE(harness.view().currentFrame().isNull());
    // The title falls back to the program's default title instead of "Before".
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillmark"));
    // The earlier page's index row is gone from the list; on failure the rows present are printed.
    EXPECT_FALSE(rows().contains(QStringLiteral("index"))) << rows().join(u' ').toStdString();
}

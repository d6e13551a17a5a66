/*
 * Exercises the preview's element overlay and its detection modes against a live page. A fixture
 * writes a small styled page and the harness loads it; the tests then draw the overlay over its
 * nodes and compare boxes, labels and the reported padding and border widths with numbers worked
 * out from the page's CSS. Pointer moves and keys go through the window as real input does, so
 * hover detection, locking, Escape and picks inside a frame follow a user's route. Drawing is
 * asynchronous, so each check of the overlay first waits for isDrawingPending to clear. Other
 * tests cover scrolling to an element, full-page capture and forgetting the selection when a new
 * page loads.
 */
#include "PreviewTestSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "preview/BackgroundView.h"
#include "preview/WebFrameEx.h"
#include "toolkit/LabelButton.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The bordered, padded element of the overlay tests: a border box of
// 120 x 66 at (20, 30).
const QByteArray s_boxPage = R"(<!DOCTYPE html><html><body style="margin:0">
<div id="main" class="a b" style="position:absolute; left:20px; top:30px; width:100px; height:50px;
 padding:5px 6px 7px 8px; border:2px solid black; border-left-width:4px">Some text</div>
<div id="far" style="position:absolute; top:2000px; left:10px; width:50px; height:20px">far</div>
<p id="plain" style="position:absolute; top:200px; left:300px; width:80px; height:20px; margin:0">plain</p>
<div style="height:3000px"></div>
</body></html>)";

// A move without a button, as the window system delivers it: to the window,
// which hands it to the widget under the pointer (the overlay, while shown).
// It comes from the point beside it: Qt drops a move to where the pointer is.
void moveMouse(QWidget &view, const QPointF &point)
{
    // The point is in the view's coordinates, but QTest posts to the top-level QWindow, so it is
    // mapped into the window first; toPoint rounds it to whole pixels.
    const QPoint inWindow = view.mapTo(view.window(), point.toPoint());
    QTest::mouseMove(view.window()->windowHandle(), inWindow - QPoint(1, 1));
    QTest::mouseMove(view.window()->windowHandle(), inWindow);
}

// Draws the overlay over the node and waits for the box to come.
bool drawn(ExWebView &view, DOMNode *node)
{
    view.drawDetectLayer(node);
    // Gives false if drawing never finishes within waitUntil's limit, so callers assert on it
    // rather than read a stale box.
    return TestUtil::waitUntil([&] { return !view.isDrawingPending(); });
}

// A preview of its own; most tests show the page of s_boxPage in it.
class PreviewDetect : public ::testing::Test
{
protected:
    // harness is declared before fixture, so it is built first and its view already exists when
    // fixture takes it.
    PreviewDetect() : fixture(harness.view()) {}

    void loadBoxPage()
    {
        // Written into the fixture's folder and loaded from its file URL; load reports whether the
        // page finished.
        fixture.writeFile(QStringLiteral("box.html"), s_boxPage);
        ASSERT_TRUE(harness.load(fixture.urlOf(QStringLiteral("box.html"))));
    }
    ExWebView &view() { return harness.view(); }
    DOMElement *element(const char *id)
    {
        // Looks the id up in the main frame's mirrored document.
        return harness.preview.webview()->mainFrameDocument()->getElementById(QString::fromLatin1(id));
    }

    PreviewHarness harness;
    WebTestFixture fixture;
};

} // namespace

TEST_F(PreviewDetect, TheOverlayOfABorderedPaddedElementShowsItsBoxModelAndLabels)
{
    loadBoxPage();
    ExWebView &view = this->view();
    DOMElement *main = element("main");
    ASSERT_TRUE(main);
    view.showDetectLayer();
    ASSERT_TRUE(drawn(view, main));
    BackgroundView &overlay = *view.detectView();
    EXPECT_TRUE(overlay.isVisible());
    // Border box: 100 + 8 + 6 padding + 4 + 2 border = 120 wide, 50 + 5 + 7 + 2 + 2 = 66 high,
    // placed at the div's left and top.
    EXPECT_EQ(overlay.rect(), QRectF(20, 30, 120, 66));
    const QVariantMap dimension = overlay.dimension();
    // dimension holds the computed padding and border widths, one key per side, read back as
    // numbers.
    EXPECT_EQ(dimension.value(QStringLiteral("padding-top")).toDouble(), 5);
    EXPECT_EQ(dimension.value(QStringLiteral("padding-right")).toDouble(), 6);
    EXPECT_EQ(dimension.value(QStringLiteral("padding-bottom")).toDouble(), 7);
    EXPECT_EQ(dimension.value(QStringLiteral("padding-left")).toDouble(), 8);
    EXPECT_EQ(dimension.value(QStringLiteral("border-left-width")).toDouble(), 4);
    EXPECT_EQ(dimension.value(QStringLiteral("border-top-width")).toDouble(), 2);

    // The boxes, in the overlay's upward numbers.
    const qreal H = overlay.height();
    // Counted up from the overlay's bottom, the element's bottom edge (30 + 66 = 96 from the top)
    // lies at H - 96; the outline starts half a pixel left of 20 and is one pixel wider than the
    // border box.
    EXPECT_EQ(overlay.drawingRect(), QRectF(19.5, H - 96, 121, 66.5));
    // Inset from the drawing rect by the borders: x 19.5 + 4 = 23.5, width 121 - 4 - 2 = 115,
    // bottom H - 96 + 2 = H - 94, height 66.5 - 2 - 2 = 62.5.
    EXPECT_EQ(BackgroundView::paddingBox(overlay.rect(), dimension, H), QRectF(23.5, H - 94, 115, 62.5));
    // Inset again by the padding: x 23.5 + 8 = 31.5, width 115 - 8 - 6 = 101, bottom H - 94 + 7 =
    // H - 87, height 62.5 - 7 - 5 = 50.5.
    EXPECT_EQ(BackgroundView::contentBox(overlay.rect(), dimension, H), QRectF(31.5, H - 87, 101, 50.5));

    // The element label stands on the element's top edge; the size label
    // under its bottom-right corner.
    EXPECT_EQ(overlay.elementText()->text(), QStringLiteral("\u25BC div#main.a b"));
    // The label above keeps the class attribute after a single dot, space included; its last row
    // is 29, just above the element's top at 30.
    EXPECT_EQ(overlay.elementText()->geometry().bottom() + 1, 30);
    EXPECT_EQ(overlay.elementText()->x(), 20);
    EXPECT_EQ(overlay.sizeText()->text(), QStringLiteral("w:120px h:66px"));
    // The size label starts at y 96, one past the element's last row (30 + 66).
    EXPECT_EQ(overlay.sizeText()->y(), 96);
    // Its right edge falls near 140.5, the element's right side (20 + 120) plus the outline's half
    // pixel.
    EXPECT_NEAR(overlay.sizeText()->geometry().right() + 1, 140.5, 1.0);
    EXPECT_TRUE(overlay.elementText()->isVisible());
    EXPECT_TRUE(overlay.toOuterButton()->isVisible());

    // A click on the label asks for the enclosing element.
    DOMNode *asked = nullptr;
    // The observer is keyed on the harness so it can be removed by that key right after the click;
    // the lambda writes to a local through a reference.
    NotificationCenter::defaultCenter().addObserver(&harness, QStringLiteral("detectToOuter"), nullptr,
                                                    [&asked](const Notification &notification) {
                                                        asked = notification.userInfo.value(QStringLiteral("node")).value<DOMNode *>();
                                                    });
    // The notification arrives before sendAction returns, since the check below does not wait.
    overlay.elementText()->sendAction();
    // Removed while asked is still in scope, so no later detectToOuter notification reaches the
    // lambda.
    NotificationCenter::defaultCenter().removeObserver(&harness);
    EXPECT_EQ(asked, main);

    // A related element is outlined once its box is in.
    DOMElement *plain = element("plain");
    // Both elements go in as shared pointers; plain's outline is known only once its box has been
    // fetched, hence the wait.
    view.showRelatedElementsBounds({plain->shared_from_this(), main->shared_from_this()});
    ASSERT_TRUE(TestUtil::waitUntil([&] { return view.knownRectWithElement(plain).has_value(); }));
    // plain's rect comes straight from its style: left 300, top 200, 80 x 20, margin 0.
    EXPECT_EQ(*view.knownRectWithElement(plain), QRectF(300, 200, 80, 20));
}

TEST_F(PreviewDetect, TheOverlayOfATextNodeHasTheBoxOfItsText)
{
    loadBoxPage();
    ExWebView &view = this->view();
    // The first child of #main is its text, not an element.
    DOMNode *text = element("main")->firstChild();
    ASSERT_TRUE(text && text->isText());
    view.showDetectLayer();
    ASSERT_TRUE(drawn(view, text));
    // The page measures the expected box itself, with a Range over the text node's contents, so
    // the test does not rest on the font's metrics.
    const QVariantList range = fixture.evaluate(QStringLiteral(
        "(function () { const r = document.createRange(); r.selectNodeContents(document.getElementById('main').firstChild);"
        " const b = r.getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()")).toList();
    ASSERT_EQ(range.size(), 4);
    const QRectF expected(range[0].toDouble(), range[1].toDouble(), range[2].toDouble(), range[3].toDouble());
    BackgroundView &overlay = *view.detectView();
    EXPECT_EQ(overlay.rect(), expected);
    // A zero width would let an empty box pass the comparison, so the text must have measured
    // something.
    EXPECT_GT(expected.width(), 0);
    EXPECT_EQ(overlay.elementText()->text(), QStringLiteral("\u25BC #text"));
    // A text node is labelled #text and has no padding of its own.
    EXPECT_EQ(overlay.dimension().value(QStringLiteral("padding-left")).toDouble(), 0);
}

TEST_F(PreviewDetect, HoverThenClickLocksAnElement)
{
    loadBoxPage();
    ExWebView &view = this->view();
    DOMElement *plain = element("plain");
    // Turning detection on puts the view in HoverDetect and shows the overlay before any pointer
    // move.
    harness.preview.doDetectPreview(true);
    EXPECT_EQ(view.detectState(), ExWebViewInterface::HoverDetect);
    EXPECT_TRUE(view.isDetectViewShown());

    // (320, 210) lies inside #plain, which spans 300 to 380 across and 200 to 220 down.
    moveMouse(view, QPointF(320, 210));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.selectedElement() == plain; }));
    // The selection changes before the box is drawn, so the overlay is checked only once drawing
    // settles.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !view.isDrawingPending(); }));
    EXPECT_EQ(view.detectView()->element(), plain);
    EXPECT_EQ(view.detectView()->rect(), QRectF(300, 200, 80, 20));
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);

    // The click, as the main window routes it.
    view.setDetectState(ExWebViewInterface::ElementLocked);
    // The handler acts on the locked state set just before it: the element goes to the tree, its
    // rows reload once, and the detect button turns off.
    harness.preview.detectLockDownHandler(nullptr);
    ASSERT_FALSE(harness.tree.selected.isEmpty());
    EXPECT_EQ(harness.tree.selected.last(), plain);
    EXPECT_EQ(harness.tree.reloadedRows, 1);
    EXPECT_FALSE(harness.preview.isDetectButtonOn());

    // Locked, the element stays picked whatever the pointer does.
    moveMouse(view, QPointF(5, 5));
    // Gives any hover pick from the move time to happen; the selection must still be plain
    // afterwards.
    TestUtil::spin(200);
    EXPECT_EQ(harness.preview.selectedElement(), plain);
}

TEST_F(PreviewDetect, EscapeLeavesHoverDetectionAndNeverReachesThePage)
{
    loadBoxPage();
    ExWebView &view = this->view();
    // Each keydown the page sees is appended to window.keys; the trailing 1 gives evaluate a plain
    // value to return.
    fixture.evaluate(QStringLiteral("document.addEventListener('keydown', e => window.keys = (window.keys || '') + e.key); 1"));
    harness.container.activateWindow();
    // The window must be active and the view focused, or the key clicks below would not reach the
    // view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harness.container));
    harness.preview.doDetectPreview(true);
    ASSERT_TRUE(view.hasFocus());

    QWindow *window = harness.container.windowHandle();
    // Sent to the window, the key goes to the focused view, which handles Escape itself.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(view.detectState(), ExWebViewInterface::DetectOff);
    EXPECT_FALSE(harness.preview.isDetectButtonOn());
    // Keys reach the page in order: the next one arrives alone.
    QTest::keyClick(window, Qt::Key_A);
    // Had Escape reached the page, keys would read "Escapea"; waiting for exactly "a" shows it was
    // held back.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return fixture.evaluate(QStringLiteral("window.keys || ''")).toString() == QLatin1String("a"); }));
}

// While the inspectors show the page's own document, a pick over the frame
// is the frame's element; once the frame is chosen, the element inside it
// (#97).
TEST_F(PreviewDetect, HoverThenClickLocksAnElementInAFrameOfAnotherSiteOnceTheFrameIsChosen)
{
    QTemporaryDir dir;
    // The server serves the temporary folder; inner.html is fetched under the host name localhost.
    LoopbackHttpServer server(dir.path());
    ASSERT_TRUE(server.start());
    const QUrl inner = server.urlOnHost(QStringLiteral("localhost"), QStringLiteral("inner.html"));
    TestUtil::writeFile(dir.filePath(QStringLiteral("index.html")),
                        "<!DOCTYPE html><body style='margin:0'><iframe src='" + inner.toString().toUtf8()
                            + "' style='position:absolute; left:100px; top:50px; width:400px; height:300px; border:0'>"
                              "</iframe></body>");
    // Inside the frame, #inner sits at (40, 60), which puts it at (140, 110) in the page, 100 x
    // 30.
    TestUtil::writeFile(dir.filePath(QStringLiteral("inner.html")),
                        "<!DOCTYPE html><body style='margin:0'><p id=inner style='position:absolute; left:40px;"
                        " top:60px; width:100px; height:30px; margin:0'>inside</p></body>");
    ASSERT_TRUE(harness.load(server.url(QStringLiteral("index.html"))));
    ExWebView &view = this->view();
    // The frame's document is mirrored too.
    WebFrameMirror *frame = nullptr;
    // The frame's document mirror may arrive after the load completes, so the frames are polled
    // until one holds #inner.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        for (WebFrameMirror *candidate : view.bridge().frames()) {
            if (!candidate->isMainFrame() && candidate->document()
                && candidate->document()->getElementById(QStringLiteral("inner")))
                frame = candidate;
        }
        return frame != nullptr;
    }));
    DOMElement *element = frame->document()->getElementById(QStringLiteral("inner"));
    DOMElement *owner = view.mainFrameDocument()->querySelector(QStringLiteral("iframe"));
    ASSERT_TRUE(owner);

    harness.preview.doDetectPreview(true);
    // (150, 120) is inside #inner on screen, but while the main document is shown the pick is the
    // iframe element.
    moveMouse(view, QPointF(100 + 40 + 10, 50 + 60 + 10));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.selectedElement() == owner; }));
    view.setDetectState(ExWebViewInterface::ElementLocked);
    harness.preview.detectLockDownHandler(nullptr);
    ASSERT_FALSE(harness.tree.selected.isEmpty());
    EXPECT_EQ(harness.tree.selected.last(), owner);

    WebFrameEx *record = nullptr;
    // The WebFrameEx record for the frame is found by matching its document with the mirror's; it
    // too may come later.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        for (WebFrameEx *candidate : harness.preview.webframes()) {
            if (harness.preview.documentOfFrame(candidate) == frame->document())
                record = candidate;
        }
        return record != nullptr;
    }));
    // Showing the frame's document makes later picks resolve inside it; detection is turned on
    // again because the lock turned it off.
    harness.preview.showFrameDocument(record);
    harness.preview.doDetectPreview(true);
    // Two pixels off the first point and still inside #inner.
    moveMouse(view, QPointF(100 + 40 + 12, 50 + 60 + 12));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return harness.preview.selectedElement() == element; }));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !view.isDrawingPending(); }));
    // The overlay stays in the view's coordinates: the frame's offset (100, 50) plus the element's
    // (40, 60).
    EXPECT_EQ(view.detectView()->rect(), QRectF(140, 110, 100, 30));

    view.setDetectState(ExWebViewInterface::ElementLocked);
    harness.preview.detectLockDownHandler(nullptr);
    ASSERT_FALSE(harness.tree.selected.isEmpty());
    EXPECT_EQ(harness.tree.selected.last(), element);
}

TEST_F(PreviewDetect, ScrollIntoViewPutsAnElementAThirdIntoTheViewOnce)
{
    loadBoxPage();
    ExWebView &view = this->view();
    DOMElement *far = element("far");
    // Read afresh from the page at each call.
    const auto scrollY = [&] { return fixture.evaluate(QStringLiteral("window.scrollY")).toDouble(); };

    view.scrollIntoView(far);
    EXPECT_EQ(view.selectedElement(), far);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return scrollY() > 0; }));
    // The element's top (2000) is placed a third of the view's height below the view's top; for a
    // view 600 high, scrollY is 1800.
    EXPECT_NEAR(scrollY(), 2000 - view.height() / 3.0, 1.0);

    // The same element again scrolls no more, even after the user scrolled away.
    fixture.evaluate(QStringLiteral("window.scrollTo(0, 0)"));
    // Asked again for the same element, the view does nothing, even though the element is out of
    // view once more.
    view.scrollIntoView(far);
    // Gives a scroll, if one were started, time to happen before scrollY is read.
    TestUtil::spin(300);
    EXPECT_EQ(scrollY(), 0);

    // An element already in view is not scrolled to.
    view.scrollIntoView(element("main"));
    TestUtil::spin(300);
    EXPECT_EQ(scrollY(), 0);
}

TEST_F(PreviewDetect, CaptureOfAPageTallerThanTheViewKeepsItsSizeAndScroll)
{
    // The red block is 100vh high, one view's height, followed by 1500 pixels of blue, so the page
    // is the view's height + 1500 tall.
    fixture.writeFile(QStringLiteral("tall.html"),
                      "<!DOCTYPE html><body style='margin:0'><div style='height:100vh; background:red'></div>"
                      "<div style='height:1500px; background:blue'></div></body>");
    ASSERT_TRUE(harness.load(fixture.urlOf(QStringLiteral("tall.html"))));
    ExWebView &view = this->view();
    fixture.evaluate(QStringLiteral("window.scrollTo(0, 250)"));
    // Viewport size and scroll are recorded to show that the capture puts them back.
    const QString before = fixture.evaluate(QStringLiteral("[innerWidth, innerHeight, scrollY].join(' ')")).toString();

    const QImage image = view.captureImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), view.width());
    // The image covers the whole page, not only its visible part.
    EXPECT_EQ(image.height(), view.height() + 1500);
    // The view's own height of red first (100vh stays the view's height), then blue.
    EXPECT_EQ(image.pixelColor(10, view.height() - 5), QColor(Qt::red));
    // Five rows above the red block's end are red and five below it blue, so the capture laid out
    // 100vh at the view's own height.
    EXPECT_EQ(image.pixelColor(10, view.height() + 5), QColor(Qt::blue));
    EXPECT_EQ(fixture.evaluate(QStringLiteral("[innerWidth, innerHeight, scrollY].join(' ')")).toString(), before);
    EXPECT_EQ(view.size(), QSize(800, 600));
}

TEST_F(PreviewDetect, ANewPageForgetsTheSelectedElement)
{
    loadBoxPage();
    ExWebView &view = this->view();
    DOMElement *main = element("main");
    // Selecting the element also draws the overlay over it.
    view.setSelectedElement(main->shared_from_this());
    ASSERT_TRUE(drawn(view, main));
    // Loading the same address again still counts as a new page.
    ASSERT_TRUE(harness.load(fixture.urlOf(QStringLiteral("box.html"))));
    EXPECT_EQ(view.selectedElement(), nullptr);
    EXPECT_EQ(view.detectView()->element(), nullptr);
}

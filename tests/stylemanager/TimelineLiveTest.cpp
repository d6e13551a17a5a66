/*
 * Drives the animation timeline against a loaded page and stylesheet, checking the stylesheet
 * text, the page's own keyframe rules, the tracks, the playhead and the undo stack after each
 * gesture. The Timeline fixture loads site.css and index.html into a LivePanel and wires an
 * AnimationManager to it. It also wires in a FramingView that records which element ids the panel
 * frames. Tests send mouse, key and context-menu events to a row's MultiThumbSlider or to the
 * list. After each edit they wait first for the file writes to land and then for the tracks to
 * rebuild, and only then read anything back. The parameterized suite repeats drag, delete and add
 * over several stylesheet layouts and compares bytes with the text captured at load.
 */
#include "LivePanel.h"

#include "stylemanager/AnimationManager.h"
#include "stylemanager/KeyframeThumb.h"
#include "stylemanager/MultiThumbSlider.h"
#include "stylemanager/TimelineCell.h"
#include "stylemanager/TimelineListView.h"

#include "interfaces/ExWebViewInterface.h"
#include "platform/kit/Alert.h"
#include "workspace/ProjectUtil.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace TimelineLiveTest {

namespace {

// The page's first sheet keeps the prefixed fade, the unprefixed fade and spin as cssRules 0, 1
// and 2; liveKeys(0), liveKeys(1) and liveKeys(2) rely on that order. The last two rules have no
// single-word name, so each gets a "no name" row.
const QByteArray kSheet = R"(@-webkit-keyframes fade {
    from { opacity: 0; }
    50% { opacity: 0.5; }
    to { opacity: 1; }
}
@keyframes fade {
    from { opacity: 0; }
    50% { opacity: 0.5; }
    to { opacity: 1; }
}
@keyframes spin {
    0% { left: 0px; }
    100% { left: 10px; }
}
@keyframes {
    from { top: 0; }
}
@-webkit-keyframes a b {
    from { top: 0; }
}
.fading { animation-name: fade; animation-duration: 10s; animation-iteration-count: infinite; }
.spinning { position: relative; animation-name: spin; animation-duration: 10s; }
)";

// Elements a and b use fade and s uses spin. The script counts each animationstart of spin in
// window.spins, which the play test reads to see the animation restart.
const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css>"
                         "<div id=a class=fading>a</div><div id=b class=fading>b</div><div id=s class=spinning>s</div>"
                         "<script>window.spins = 0; document.addEventListener('animationstart', function (e) {"
                         " if (e.animationName === 'spin') window.spins++; });</script>";

// The preview as the rules panel frames elements in it: the ids framed last.
class FramingView : public ExWebViewInterface
{
public:
    QWidget *view() override { return &widget; }
    int detectState() const override { return state; }
    void setDetectState(int value) override { state = value; }
    // The detect layer is never shown and its handlers do nothing, so only the framing calls below
    // leave a trace.
    bool isDetectViewShown() const override { return false; }
    void showDetectLayer() override {}
    void hideDetectLayer() override {}
    void displayElementMenu() override {}
    // Replaces the previous list rather than adding to it, so framed holds the ids of the last
    // call only, in the order given; nodes that are not DOMElements are skipped.
    void showRelatedElementsBounds(const QList<DOMNodePtr> &elements) override
    {
        framed.clear();
        for (const DOMNodePtr &node : elements) {
            if (auto *element = dynamic_cast<DOMElement *>(node.get()))
                framed << element->getAttribute(QStringLiteral("id"));
        }
    }
    // Hiding the bounds leaves framed empty, which a test sees as nothing framed.
    void hideRelatedElementsBounds() override { framed.clear(); }
    void scrollIntoView(DOMNode *) override {}
    bool hasElementAtPoint(const QPointF &) const override { return false; }
    QImage captureImage() override { return {}; }
    QString mainFrameURL() const override { return {}; }

    QWidget widget;
    // Starts at DetectOff; setDetectState stores whatever value it is given.
    int state = DetectOff;
    QStringList framed;
};

// Each test gets a fresh panel, manager and page; only load() fills file and original.
class Timeline : public ::testing::Test
{
protected:
    // Alerts never block: the responder records each message text and answers the default button,
    // so tests can assert that none appeared. The manager is handed to the panel before the panel
    // becomes its delegate. awakeFromNib runs before the view is sized and shown, and the shown
    // 640 by 220 view gives the tracks a laid-out width for at() and capoX() to scale against.
    Timeline()
    {
        Alert::setResponder([this](Alert &alert) {
            alerts << alert.messageText();
            return int(Alert::DefaultReturn);
        });
        live.panel.setWebview([this]() -> ExWebViewInterface * { return &webview; });
        live.panel.setAnimationManager(&manager);
        manager.setCssOutlineDelegate(&live.panel);
        manager.awakeFromNib();
        manager.view()->resize(640, 220);
        manager.view()->show();
    }
    // Members are destroyed in reverse order, so manager goes before live; the panel drops its
    // pointer to the manager first. The responder is cleared so that later alerts no longer write
    // into this fixture's list.
    ~Timeline() override
    {
        live.panel.setAnimationManager(nullptr);
        Alert::setResponder({});
    }

    // index.html is the entry page, and settings go straight to live.load. original keeps the
    // stylesheet text as loaded so that undo can be checked byte for byte. The panel gets the
    // page's document before manager.reset() rebuilds the rows, and settle() then waits for their
    // tracks.
    void load(const QByteArray &sheet = kSheet, const QVariantMap &settings = {})
    {
        ASSERT_TRUE(live.load({{QStringLiteral("site.css"), sheet}, {QStringLiteral("index.html"), kPage}},
                              QStringLiteral("index.html"), settings));
        file = live.file(QStringLiteral("site.css"));
        ASSERT_NE(file, nullptr);
        original = *file->currentContent();
        // As the preview tells the panel once the page's tree is built.
        live.panel.setPageDocument(live.document());
        manager.reset();
        settle();
    }
    // Waits until the tracks show the rows of the last reload.
    void settle()
    {
        // Gives up after 5000 ms without failing; a timeout shows up in the expectations that
        // follow.
        TestUtil::waitUntil([this] { return !manager.isSettingUpTracks(); }, 5000);
    }
    // One press, one move and one release. The held-buttons argument is LeftButton while dragging
    // and NoButton on release, as a real mouse reports. Writes are settled before the tracks
    // because the tracks rebuild from what was written.
    void drag(MultiThumbSlider *slider, double from, double to)
    {
        send(slider, QEvent::MouseButtonPress, at(slider, from), Qt::LeftButton);
        send(slider, QEvent::MouseMove, at(slider, to), Qt::LeftButton);
        send(slider, QEvent::MouseButtonRelease, at(slider, to), Qt::NoButton);
        live.settleWrites();
        settle();
    }
    // The click selects the thumb under the ratio, so the Delete sent to the slider acts on that
    // keyframe.
    void deleteAt(MultiThumbSlider *slider, double ratio)
    {
        click(slider, at(slider, ratio));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(slider, &key);
        live.settleWrites();
        settle();
    }
    // One undo reverts one whole edit, including one that touched both the prefixed and the
    // unprefixed block.
    void undoStep()
    {
        live.undo.undo();
        live.settleWrites();
        settle();
    }
    QString text() const { return *file->currentContent(); }
    TimelineListView *list() const { return manager.animationListView(); }

    // Matches the whole selector text, such as "@-webkit-keyframes fade", by a linear scan. It
    // returns -1 when no row has it, as for "@keyframes fade", whose row is the prefixed rule's.
    int rowOf(const QString &selector) const
    {
        for (int row = 0; row < list()->numberOfRows(); ++row) {
            if (static_cast<StyleDeclaration *>(list()->itemAtRow(row))->selector() == selector)
                return row;
        }
        return -1;
    }
    // Looks the row up afresh on each call, so it returns the cell of the current rows after a
    // rebuild; it gives null when no cell comes back.
    MultiThumbSlider *track(const QString &selector) const
    {
        TimelineCell *cell = manager.cellOfRow(rowOf(selector));
        return cell ? cell->timelineSlider() : nullptr;
    }
    // Each item is one offset of a keyframe: the item's index picks which entry of the keyframe's
    // selector it shows. A selector "0%, 100%, 30%, 70%" therefore yields four items and four
    // texts here, listed in the order the slider keeps its items.
    static QStringList keys(MultiThumbSlider *slider)
    {
        QStringList list;
        for (const MultiThumbSlider::Item &item : slider->items())
            list << KeyframeThumb::offsetOf(keyframeOf(item)->selector(), std::static_pointer_cast<KeyframeOffset>(item)->index);
        return list;
    }
    static StyleDeclarationPtr keyframeOf(const MultiThumbSlider::Item &item)
    {
        return std::static_pointer_cast<KeyframeOffset>(item)->keyframe;
    }
    // Maps a ratio from 0 to 1 to a point between 8-pixel margins at the vertical middle. For a
    // slider 400 wide, 0.5 gives 8 + 0.5 × 384 = 200, and 1 gives 392.
    static QPointF at(MultiThumbSlider *slider, double ratio)
    {
        return QPointF(8 + ratio * (slider->width() - 16), slider->height() / 2.0);
    }
    // The button that changed is always the left one; buttons is what stays held after the event,
    // hence NoButton on release.
    static void send(MultiThumbSlider *slider, QEvent::Type type, const QPointF &point, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, point, slider->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(slider, &event);
    }
    static void click(MultiThumbSlider *slider, const QPointF &point)
    {
        send(slider, QEvent::MouseButtonPress, point, Qt::LeftButton);
        send(slider, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }
    // The keyframes of the page's rule at the index, by their key texts.
    QString liveKeys(int rule)
    {
        live.fixture->settle();
        return live.fixture
            ->evaluate(QStringLiteral("Array.from(document.styleSheets[0].cssRules[%1].cssRules).map(function (k) {"
                                      " return k.keyText; }).join(' ')")
                           .arg(rule))
            .toString();
    }
    // Where the playhead should stand for a percentage, from the ruler's column.
    int capoX(double percentage) const
    {
        // Uses column 1 of the header as the ruler; the playhead spans its width minus a 10-pixel
        // inset on each side.
        const double x = list()->header()->sectionViewportPosition(1);
        const double w = list()->header()->sectionSize(1);
        // With the column at x 200 and 400 wide, 50% gives int(380 × 0.5 + 210) − 1 = 399 and 75%
        // gives int(285 + 210) − 1 = 494. The width and offset are truncated before scaling, and
        // the sum is truncated again.
        return int(int(w - 20) * (percentage / 100) + int(x + 10)) - 1;
    }

    // Texts of alerts raised during the test, in order; empty means none appeared.
    QStringList alerts;
    FramingView webview;
    LivePanel live;
    AnimationManager manager;
    // Points to the loaded site.css; it stays null until load() succeeds.
    File *file = nullptr;
    QString original;
};

} // namespace

// A name is given only for exactly two words split by one space. One word, three words, or two
// words split by two spaces all give "no name".
TEST(StringKeyframesName, IsTheSecondOfExactlyTwoWords)
{
    EXPECT_EQ(AnimationManager::nameOfRule(*CSSOutlineDelegate::createNewKeyframe(QStringLiteral("@-webkit-keyframes fade"))),
              QStringLiteral("fade"));
    EXPECT_EQ(AnimationManager::nameOfRule(*CSSOutlineDelegate::createNewKeyframe(QStringLiteral("@keyframes"))),
              QStringLiteral("no name"));
    EXPECT_EQ(AnimationManager::nameOfRule(*CSSOutlineDelegate::createNewKeyframe(QStringLiteral("@keyframes a b"))),
              QStringLiteral("no name"));
    EXPECT_EQ(AnimationManager::nameOfRule(*CSSOutlineDelegate::createNewKeyframe(QStringLiteral("@keyframes  a"))),
              QStringLiteral("no name"));
}

// The row order is not asserted, so the labels are sorted first. The four rows are the fade pair
// shown as one, spin, and the two rules without a usable name.
TEST_F(Timeline, ListsOneRowPerAnimationAndNoNameForOtherSelectors)
{
    load();
    QStringList rows;
    for (int row = 0; row < list()->numberOfRows(); ++row)
        rows << list()->model()->data(list()->indexForRow(row, 0)).toString();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"fade", "no name", "no name", "spin"}));
    // The prefixed rule stands for both; an unprefixed-only animation is listed.
    EXPECT_GE(rowOf(QStringLiteral("@-webkit-keyframes fade")), 0);
    EXPECT_EQ(rowOf(QStringLiteral("@keyframes fade")), -1);
    ASSERT_NE(track(QStringLiteral("@keyframes spin")), nullptr);
    EXPECT_EQ(keys(track(QStringLiteral("@keyframes spin"))), (QStringList{"0%", "100%"}));
    // A track lists the key texts as written in the rule, so "from" and "to" stay as words here.
    EXPECT_EQ(keys(track(QStringLiteral("@-webkit-keyframes fade"))), (QStringList{"from", "50%", "to"}));
}

// The 300 keys run from 0.00% to 99.67% in thirds of a percent (299 / 3 printed with two
// decimals), plus a key with no number, for 301 thumbs.
TEST_F(Timeline, ARuleOfHundredsOfKeyframesAndOddKeysShowsOnItsTrack)
{
    QByteArray sheet = "@keyframes many {\n";
    for (int i = 0; i < 300; ++i)
        sheet += QByteArray::number(i / 3.0, 'f', 2) + "% { top: " + QByteArray::number(i) + "px; }\n";
    sheet += "middle { top: 0; }\n}\n";
    load(sheet);
    MultiThumbSlider *slider = track(QStringLiteral("@keyframes many"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->items().size(), 301);
    // A key without a number sits at the start.
    for (const MultiThumbSlider::Item &item : slider->items()) {
        if (keyframeOf(item)->selector() == QLatin1String("middle")) {
            EXPECT_EQ(slider->thumbWithItem(item)->x(), 0);
        }
    }
}

// Selecting the fade row frames a and b, the elements of class fading, and hides the playhead
// because no keyframe is chosen yet.
TEST_F(Timeline, SelectingARowShowsItsRuleFramesItsElementsAndArrowsMoveOn)
{
    load();
    const int fade = rowOf(QStringLiteral("@-webkit-keyframes fade"));
    list()->selectRowIndexes({fade}, false);
    EXPECT_EQ(live.panel.displaySelectorType(), CSSOutlineDelegate::KeyframesRules);
    ASSERT_NE(live.panel.shownKeyframesRule(), nullptr);
    EXPECT_EQ(live.panel.shownKeyframesRule()->selector(), QStringLiteral("@-webkit-keyframes fade"));
    EXPECT_EQ(webview.framed, (QStringList{"a", "b"}));
    EXPECT_FALSE(manager.capo()->isVisible());

    // Up and Down move through the rows.
    list()->setFocus();
    // On the last row, Up is sent instead, so the move stays inside the list either way.
    const bool last = fade == list()->numberOfRows() - 1;
    QKeyEvent key(QEvent::KeyPress, last ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(list(), &key);
    EXPECT_EQ(list()->selectedRow(), last ? fade - 1 : fade + 1);
    EXPECT_EQ(live.panel.shownKeyframesRule().get(), list()->itemAtRow(list()->selectedRow()));
}

// At ratio 0.5 the click lands on the 50% thumb of fade.
TEST_F(Timeline, ClickingAThumbShowsItsKeyframeAndPlacesThePlayhead)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@-webkit-keyframes fade"));
    ASSERT_NE(slider, nullptr);
    click(slider, at(slider, 0.5));
    // The click selected the row first, then the keyframe.
    EXPECT_EQ(list()->selectedRow(), rowOf(QStringLiteral("@-webkit-keyframes fade")));
    ASSERT_NE(live.panel.shownKeyframe(), nullptr);
    EXPECT_EQ(live.panel.shownKeyframe()->selector(), QStringLiteral("50%"));
    ASSERT_TRUE(manager.capo()->isVisible());
    EXPECT_EQ(manager.capo()->x(), capoX(50));
    // The playhead spans the whole visible height of the list.
    EXPECT_EQ(manager.capo()->height(), list()->viewport()->height());

    MultiThumbSlider *spin = track(QStringLiteral("@keyframes spin"));
    // A click at ratio 1 on spin lands on its 100% thumb, which also selects spin's row.
    click(spin, at(spin, 1));
    EXPECT_EQ(manager.capo()->x(), capoX(100));
    // The thumb of the row left is no longer marked.
    EXPECT_EQ(slider->selectedThumb(), nullptr);

    // "from" has no number: no playhead; a click on the row itself clears the keyframe.
    click(slider, at(slider, 0));
    EXPECT_FALSE(manager.capo()->isVisible());
    click(slider, at(slider, 0.5));
    EXPECT_TRUE(manager.capo()->isVisible());
    TimelineCell *cell = manager.cellOfRow(list()->selectedRow());
    // A press at (1, 1) on the cell rather than on a thumb.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), cell->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &press);
    EXPECT_FALSE(manager.capo()->isVisible());
    EXPECT_EQ(slider->selectedThumb(), nullptr);
    EXPECT_EQ(live.panel.shownKeyframe(), nullptr);
}

// The press, release, double-click, release order is the event sequence a real double click
// produces.
TEST_F(Timeline, ADoubleClickAddsAWholePercentKeyframeToFileAndPageAndOneUndoTakesItOut)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@-webkit-keyframes fade"));
    ASSERT_NE(slider, nullptr);
    const QPointF point = at(slider, 0.3);
    send(slider, QEvent::MouseButtonPress, point, Qt::LeftButton);
    send(slider, QEvent::MouseButtonRelease, point, Qt::NoButton);
    send(slider, QEvent::MouseButtonDblClick, point, Qt::LeftButton);
    send(slider, QEvent::MouseButtonRelease, point, Qt::NoButton);
    live.settleWrites();
    settle();
    // The new key is the second on the track, between "from" and 50%. Pixel rounding at ratio 0.3
    // lands it on 29% or 30%.
    const QString key = keys(track(QStringLiteral("@-webkit-keyframes fade"))).value(1);
    EXPECT_TRUE(key == QLatin1String("29%") || key == QLatin1String("30%")) << key.toStdString();
    // The key appears twice because it is written into both the prefixed and the unprefixed fade
    // block.
    EXPECT_EQ(text().count(key + QStringLiteral(" {")), 2) << text().toStdString();
    EXPECT_TRUE(liveKeys(0).contains(key));
    EXPECT_TRUE(liveKeys(1).contains(key));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Insert Keyframe With Property"));

    // Asked for again at that percentage ("Add Keyframe At"), nothing is added.
    MultiThumbSlider *again = track(QStringLiteral("@-webkit-keyframes fade"));
    const QString before = text();
    // A thousandth of the track past an existing whole-percent key asks for the same percentage
    // again; the test expects no change to the text and still four thumbs.
    again->addItemAtRatio(KeyframeThumb::ratioOfSelector(key) + 0.001);
    settle();
    EXPECT_EQ(text(), before);
    EXPECT_EQ(again->items().size(), 4);

    // One undo takes the keyframe out of both blocks and gives back the loaded bytes.
    live.undo.undo();
    settle();
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(liveKeys(1).contains(key));
    EXPECT_EQ(keys(track(QStringLiteral("@-webkit-keyframes fade"))), (QStringList{"from", "50%", "to"}));
}

// Dragging 50% to ratio 0.755 renames it 75% in both blocks.
TEST_F(Timeline, ADragToAFreePercentageRenamesTheKeyframeInFileAndPage)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@-webkit-keyframes fade"));
    ASSERT_NE(slider, nullptr);
    send(slider, QEvent::MouseButtonPress, at(slider, 0.5), Qt::LeftButton);
    send(slider, QEvent::MouseMove, at(slider, 0.6), Qt::LeftButton);
    // The playhead follows the thumb.
    const int moving = manager.capo()->x();
    send(slider, QEvent::MouseMove, at(slider, 0.755), Qt::LeftButton);
    EXPECT_GT(manager.capo()->x(), moving);
    send(slider, QEvent::MouseButtonRelease, at(slider, 0.755), Qt::NoButton);
    live.settleWrites();
    settle();
    EXPECT_FALSE(text().contains(QStringLiteral("50%"))) << text().toStdString();
    EXPECT_EQ(text().count(QStringLiteral("75% {")), 2);
    // The page lists the renamed keyframe last, while the track orders thumbs by position.
    EXPECT_EQ(liveKeys(1), QStringLiteral("0% 100% 75%"));
    EXPECT_EQ(keys(track(QStringLiteral("@-webkit-keyframes fade"))), (QStringList{"from", "75%", "to"}));
    // The moved keyframe stays marked, the playhead on it.
    ASSERT_NE(manager.lastSelection(), nullptr);
    EXPECT_EQ(manager.lastSelection()->selector(), QStringLiteral("75%"));
    EXPECT_EQ(manager.capo()->x(), capoX(75));
    live.undo.undo();
    settle();
    EXPECT_EQ(text(), original);
}

// The drag carries "from" onto the 50% position, which is already taken, so the drop is marked
// invalid.
TEST_F(Timeline, ADropOnATakenPercentageShowsTheCancelImageAndPutsTheThumbBack)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@-webkit-keyframes fade"));
    ASSERT_NE(slider, nullptr);
    send(slider, QEvent::MouseButtonPress, at(slider, 0), Qt::LeftButton);
    send(slider, QEvent::MouseMove, at(slider, 0.5), Qt::LeftButton);
    ThumbView *thumb = slider->selectedThumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->dropInvalid());
    // The cancel image is red.
    const QImage drawn = thumb->grab().toImage();
    // The pixel sampled is 3 pixels left of the thumb's centre.
    const QColor middle = drawn.pixelColor(drawn.width() / 2 - 3, drawn.height() / 2);
    EXPECT_GT(middle.red(), 150);
    EXPECT_LT(middle.green(), 100);
    send(slider, QEvent::MouseButtonRelease, at(slider, 0.5), Qt::NoButton);
    settle();
    // After the refused drop the mark is cleared and the thumb is back at x 0, with no text
    // written.
    EXPECT_FALSE(thumb->dropInvalid());
    EXPECT_EQ(keys(slider), (QStringList{"from", "50%", "to"}));
    EXPECT_EQ(thumb->x(), 0);
    live.settleWrites();
    EXPECT_EQ(text(), original);
}

// Deleting 50% removes it from both blocks, as the text no longer contains "50%" anywhere.
TEST_F(Timeline, DeleteRemovesTheSelectedKeyframeFromFileAndPage)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@-webkit-keyframes fade"));
    ASSERT_NE(slider, nullptr);
    click(slider, at(slider, 0.5));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(slider, &key);
    live.settleWrites();
    settle();
    EXPECT_FALSE(text().contains(QStringLiteral("50%")));
    EXPECT_EQ(liveKeys(0), QStringLiteral("0% 100%"));
    EXPECT_EQ(keys(track(QStringLiteral("@-webkit-keyframes fade"))), (QStringList{"from", "to"}));
    EXPECT_FALSE(manager.capo()->isVisible());

    // With the list's keys too: the marked keyframe of the selected row goes.
    MultiThumbSlider *now = track(QStringLiteral("@-webkit-keyframes fade"));
    // The click at ratio 1 marks "to"; the Delete then goes to the list, which removes the marked
    // keyframe of the selected row.
    click(now, at(now, 1));
    list()->setFocus();
    QApplication::sendEvent(list(), &key);
    live.settleWrites();
    settle();
    EXPECT_EQ(keys(track(QStringLiteral("@-webkit-keyframes fade"))), (QStringList{"from"}));
    EXPECT_EQ(liveKeys(1), QStringLiteral("0%"));
}

// The context menu request at ratio 0.8 selects spin's row and offers exactly one action.
TEST_F(Timeline, AddKeyframeAtAddsWhereTheMenuWasAskedFor)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@keyframes spin"));
    ASSERT_NE(slider, nullptr);
    const QPoint point = at(slider, 0.8).toPoint();
    QContextMenuEvent request(QContextMenuEvent::Mouse, point, slider->mapToGlobal(point));
    QApplication::sendEvent(slider, &request);
    QMenu *menu = slider->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(list()->selectedRow(), rowOf(QStringLiteral("@keyframes spin")));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Add Keyframe At"));
    menu->close();
    // The menu is closed before the action runs; the new key then lands at 79% or 80% by pixel
    // rounding, both in the text and in spin's page rule (cssRules 2).
    menu->actions().first()->trigger();
    live.settleWrites();
    settle();
    const QStringList now = keys(track(QStringLiteral("@keyframes spin")));
    ASSERT_EQ(now.size(), 3);
    EXPECT_TRUE(now.at(1) == QLatin1String("79%") || now.at(1) == QLatin1String("80%")) << now.at(1).toStdString();
    EXPECT_TRUE(text().contains(now.at(1) + QStringLiteral(" {")));
    EXPECT_TRUE(liveKeys(2).contains(now.at(1)));
}

TEST_F(Timeline, PlayAnimationRunsTheAnimationAgainInThePage)
{
    load();
    // The count is read in the page's own world, where the page's script keeps window.spins.
    const auto starts = [this] {
        return live.fixture->evaluate(QStringLiteral("window.spins"), WebTestFixture::World::Page).toInt();
    };
    const auto play = [this] {
        const int row = rowOf(QStringLiteral("@keyframes spin"));
        const QPoint point = list()->visualRect(list()->indexForRow(row, 0)).center();
        // The zero timer is queued before the menu request so that it fires once the popup is
        // active. It closes the menu and triggers the first action only if that action is "Play
        // Animation"; with no popup up it does nothing.
        QTimer::singleShot(0, list(), [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction *action = menu->actions().value(0);
            menu->close();
            if (action && action->text() == QLatin1String("Play Animation"))
                action->trigger();
        });
        QContextMenuEvent request(QContextMenuEvent::Mouse, point, list()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list()->viewport(), &request);
    };
    // The first start comes from the page load itself; each play should add exactly one more.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return starts() >= 1; }, 5000));
    int before = starts();
    play();
    // The spinning element starts its animation once more.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return starts() == before + 1; }, 5000)) << starts() << " " << before;

    // A page whose scripts keep it busy takes the stop and the new start
    // in one turn unless the stop is drawn first.
    live.fixture->evaluate(QStringLiteral("window.busy = setInterval(function () {"
                                          " var t = performance.now(); while (performance.now() - t < 300) {} }, 0)"),
                           WebTestFixture::World::Page);
    // While busy, the page spends about 300 ms per turn in the loop, so the wait is given 10
    // seconds.
    before = starts();
    play();
    EXPECT_TRUE(TestUtil::waitUntil([&] { return starts() == before + 1; }, 10000)) << starts() << " " << before;
    // The interval is cleared so the busy loop does not keep running.
    live.fixture->evaluate(QStringLiteral("clearInterval(window.busy)"), WebTestFixture::World::Page);
}

// The rule without a name has no counterpart in the page, so only the text and the track gain the
// 50% keyframe.
TEST_F(Timeline, ARuleWithoutANameTakesAKeyframeInItsTextOnly)
{
    load();
    MultiThumbSlider *slider = track(QStringLiteral("@keyframes"));
    ASSERT_NE(slider, nullptr);
    slider->addItemAtRatio(0.5);
    live.settleWrites();
    settle();
    // The page has no such rule; the text does.
    EXPECT_EQ(keys(track(QStringLiteral("@keyframes"))), (QStringList{"from", "50%"}));
    EXPECT_TRUE(text().contains(QStringLiteral("50% {")));
    // The sheet already holds two "50% {" blocks, in fade's two rules, so the count rises to
    // three.
    EXPECT_EQ(text().count(QStringLiteral("50% {")), original.count(QStringLiteral("50% {")) + 1);
    EXPECT_TRUE(alerts.isEmpty());
}

// A keyframe of several offsets has a thumb at each of them; each thumb
// moves or removes its own offset, in the file and the page.
TEST_F(Timeline, AKeyframeOfSeveralOffsetsHasAThumbAtEach)
{
    // One keyframe lists 0%, 100%, 30% and 70% out of order, and a second keyframe holds 50%.
    load("@keyframes blink {\n    0%, 100%, 30%, 70% { opacity: 1; }\n    50% { opacity: 0; }\n}\n"
         ".fading { animation-name: blink; animation-duration: 10s; }\n");
    MultiThumbSlider *slider = track(QStringLiteral("@keyframes blink"));
    ASSERT_NE(slider, nullptr);
    QList<int> places;
    for (const MultiThumbSlider::Item &item : slider->items())
        places << slider->thumbWithItem(item)->x();
    const int span = slider->width() - 16;
    // Thumbs stand at int(ratio × span) in order of position, whatever the order of the offsets in
    // the selector.
    EXPECT_EQ(places, (QList<int>{0, int(0.3 * span), int(0.5 * span), int(0.7 * span), span}));
    EXPECT_EQ(keys(slider), (QStringList{"0%", "30%", "50%", "70%", "100%"}));

    // The playhead stands at the offset chosen.
    click(slider, at(slider, 0.7));
    ASSERT_NE(live.panel.shownKeyframe(), nullptr);
    // The panel shows the whole keyframe, with all its offsets, while the playhead marks the one
    // offset clicked.
    EXPECT_EQ(live.panel.shownKeyframe()->selector(), QStringLiteral("0%, 100%, 30%, 70%"));
    EXPECT_EQ(manager.capo()->x(), capoX(70));

    // Dragged, the offset alone moves.
    send(slider, QEvent::MouseButtonPress, at(slider, 0.3), Qt::LeftButton);
    // 0.405 lands on 40%; only the 30% entry of the list is renamed, in place.
    send(slider, QEvent::MouseMove, at(slider, 0.405), Qt::LeftButton);
    send(slider, QEvent::MouseButtonRelease, at(slider, 0.405), Qt::NoButton);
    live.settleWrites();
    settle();
    EXPECT_TRUE(text().contains(QStringLiteral("0%, 100%, 40%, 70% {"))) << text().toStdString();
    EXPECT_TRUE(liveKeys(0).contains(QStringLiteral("0%, 100%, 40%, 70%"))) << liveKeys(0).toStdString();
    EXPECT_FALSE(liveKeys(0).contains(QStringLiteral("30%")));
    EXPECT_EQ(keys(track(QStringLiteral("@keyframes blink"))), (QStringList{"0%", "40%", "50%", "70%", "100%"}));
    EXPECT_EQ(manager.capo()->x(), capoX(40));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
    live.undo.undo();
    settle();
    EXPECT_EQ(text(), original);

    // Delete takes the chosen offset out, and the keyframe keeps the others.
    slider = track(QStringLiteral("@keyframes blink"));
    click(slider, at(slider, 0.7));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(slider, &key);
    live.settleWrites();
    settle();
    EXPECT_TRUE(text().contains(QStringLiteral("0%, 100%, 30% {"))) << text().toStdString();
    // In the page the changed keyframe comes last in the rule, hence endsWith.
    EXPECT_TRUE(liveKeys(0).endsWith(QStringLiteral("0%, 100%, 30%"))) << liveKeys(0).toStdString();
    EXPECT_FALSE(liveKeys(0).contains(QStringLiteral("70%")));
    EXPECT_EQ(keys(track(QStringLiteral("@keyframes blink"))), (QStringList{"0%", "30%", "50%", "100%"}));
    live.undo.undo();
    settle();
    EXPECT_EQ(text(), original);
    EXPECT_TRUE(liveKeys(0).contains(QStringLiteral("0%, 100%, 30%, 70%"))) << liveKeys(0).toStdString();
}

// An animation written in one layout, with and without its "-webkit-" twin,
// and the text of its keyframes at 15% and 30%.
struct AnimationSheet
{
    // The label for the test name and for PrintTo.
    const char *name;
    const char *sheet;
    // The selector of the row whose track the tests use; with a twin it is the prefixed rule.
    const char *row;
    // The 15% key as written, and the text that a drag to 20% should replace it with.
    const char *key15;
    const char *key20;
    // The whole 30% keyframe as written, which a delete should remove.
    const char *keyframe30;
    // The keyframe at 30% with one added at 50% after it.
    const char *with50;
};

// Lets failure messages name the layout instead of dumping the struct's fields.
void PrintTo(const AnimationSheet &sheet, std::ostream *out)
{
    *out << sheet.name;
}

// Each instance runs the drag, delete and add tests on one layout from the list below.
class TimelineInLayout : public Timeline, public ::testing::WithParamInterface<AnimationSheet>
{
protected:
    // The project's prefixes as a folder added to the program has them: every one on.
    void loadSheet()
    {
        // Loads the sheet with the vendarPrefix setting taken from the default config of an
        // imported project.
        load(GetParam().sheet, {{QStringLiteral("vendarPrefix"),
                                 ProjectUtil::createImportedDefaultProjectConfig().value(QStringLiteral("vendarPrefix"))}});
    }
    // Fetched on every call, because each write rebuilds the tracks and the old slider no longer
    // matches the rows.
    MultiThumbSlider *slider() const { return track(QString::fromLatin1(GetParam().row)); }
    QStringList shownKeys() const { return slider() ? keys(slider()) : QStringList(); }
};

// A drag changes the keyframe's selector alone, in each block of the
// animation, and writes no declaration or prefixed copy (#77).
TEST_P(TimelineInLayout, ADragChangesOnlyTheKeyframesSelectorAndUndoGivesTheBytesBack)
{
    loadSheet();
    ASSERT_NE(slider(), nullptr);
    const QStringList before = shownKeys();
    // Dragging from ratio 0.15 to 0.205 moves the 15% keyframe to 20%.
    drag(slider(), 0.15, 0.205);
    // QString::replace changes every occurrence, so in a layout with a twin both blocks must
    // change, and nothing else may.
    EXPECT_EQ(text(), QString(original).replace(QLatin1String(GetParam().key15), QLatin1String(GetParam().key20)));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Rename Selector"));
    EXPECT_EQ(manager.lastSelection()->selector(), QStringLiteral("20%"));
    undoStep();
    EXPECT_EQ(text(), original);
    // The track and the rules panel follow the undo at once.
    EXPECT_EQ(shownKeys(), before);
    // The panel's dump must show 15% again and no trace of 20%.
    EXPECT_TRUE(live.dump().contains(QStringLiteral("  15% ["))) << live.dump().toStdString();
    EXPECT_FALSE(live.dump().contains(QStringLiteral("20%"))) << live.dump().toStdString();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

TEST_P(TimelineInLayout, ADeleteTakesOutOnlyTheKeyframeAndUndoGivesTheBytesBack)
{
    loadSheet();
    ASSERT_NE(slider(), nullptr);
    const QStringList before = shownKeys();
    deleteAt(slider(), 0.3);
    // remove() drops every copy of the 30% keyframe text, one per block.
    EXPECT_EQ(text(), QString(original).remove(QLatin1String(GetParam().keyframe30)));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Remove Keyframe"));
    EXPECT_FALSE(live.dump().contains(QStringLiteral("30%"))) << live.dump().toStdString();
    undoStep();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(shownKeys(), before);
    EXPECT_TRUE(live.dump().contains(QStringLiteral("  30% ["))) << live.dump().toStdString();
}

// A keyframe added on the track is written as its block writes the others.
TEST_P(TimelineInLayout, AnAddedKeyframeTakesTheLayoutOfItsBlock)
{
    loadSheet();
    ASSERT_NE(slider(), nullptr);
    slider()->addItemAtRatio(0.5);
    live.settleWrites();
    settle();
    // Each 30% keyframe must be followed by an empty 50% block written with the same indentation
    // and spacing as its neighbours. The strings are compared as std::string so a failure prints
    // both texts.
    EXPECT_EQ(text().toStdString(),
              QString(original).replace(QLatin1String(GetParam().keyframe30), QLatin1String(GetParam().with50)).toStdString());
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Insert Keyframe With Property"));
    EXPECT_TRUE(live.dump().contains(QStringLiteral("  50% ["))) << live.dump().toStdString();
    undoStep();
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(live.dump().contains(QStringLiteral("50%"))) << live.dump().toStdString();
}

// Five layouts: minified with and without a prefixed twin, two-space indent with a twin, four
// spaces with one-line keyframes, and tabs. The name lambda turns each label into the test's name
// suffix.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TimelineInLayout,
    ::testing::Values(
        AnimationSheet{"MinifiedWithTwin",
                       "@-webkit-keyframes wobble{0%{-webkit-transform:none;transform:none}15%{-webkit-transform:"
                       "translate3d(-25%,0,0);transform:translate3d(-25%,0,0)}30%{-webkit-transform:rotate(3deg);transform:"
                       "rotate(3deg)}100%{-webkit-transform:none;transform:none}}@keyframes wobble{0%{-webkit-transform:none;"
                       "transform:none}15%{-webkit-transform:translate3d(-25%,0,0);transform:translate3d(-25%,0,0)}30%{"
                       "-webkit-transform:rotate(3deg);transform:rotate(3deg)}100%{-webkit-transform:none;transform:none}}"
                       ".w{-webkit-animation:wobble 1s;animation:wobble 1s}\n",
                       "@-webkit-keyframes wobble", "15%{", "20%{",
                       "30%{-webkit-transform:rotate(3deg);transform:rotate(3deg)}",
                       "30%{-webkit-transform:rotate(3deg);transform:rotate(3deg)}50%{}"},
        AnimationSheet{"MinifiedAlone", "@keyframes fadeIn{0%{opacity:0}15%{opacity:.2}30%{opacity:.5}to{opacity:1}}\n",
                       "@keyframes fadeIn", "15%{", "20%{", "30%{opacity:.5}", "30%{opacity:.5}50%{}"},
        AnimationSheet{"TwoSpacesWithTwin",
                       "@-webkit-keyframes wobble {\n  0% {\n    -webkit-transform: none;\n    transform: none;\n  }\n"
                       "  15% {\n    -webkit-transform: rotate(-5deg);\n    transform: rotate(-5deg);\n  }\n"
                       "  30% {\n    opacity: 1;\n  }\n  100% {\n    -webkit-transform: none;\n    transform: none;\n  }\n}\n\n"
                       "@keyframes wobble {\n  0% {\n    -webkit-transform: none;\n    transform: none;\n  }\n"
                       "  15% {\n    -webkit-transform: rotate(-5deg);\n    transform: rotate(-5deg);\n  }\n"
                       "  30% {\n    opacity: 1;\n  }\n  100% {\n    -webkit-transform: none;\n    transform: none;\n  }\n}\n",
                       "@-webkit-keyframes wobble", "  15% {", "  20% {", "  30% {\n    opacity: 1;\n  }\n",
                       "  30% {\n    opacity: 1;\n  }\n  50% {\n  }\n"},
        AnimationSheet{"FourSpacesOneLineKeyframes",
                       "@keyframes fadeIn {\n    0% { opacity: 0; }\n    15% { opacity: 0.2; }\n    30% { opacity: 0.5; }\n"
                       "    100% { opacity: 1; }\n}\n",
                       "@keyframes fadeIn", "15% {", "20% {", "    30% { opacity: 0.5; }\n",
                       "    30% { opacity: 0.5; }\n    50% {}\n"},
        AnimationSheet{"TabsAlone",
                       "@keyframes fadeIn {\n\t0% {\n\t\topacity: 0;\n\t}\n\t15% {\n\t\topacity: 0.2;\n\t}\n"
                       "\t30% {\n\t\topacity: 0.5;\n\t}\n\t100% {\n\t\topacity: 1;\n\t}\n}\n",
                       "@keyframes fadeIn", "\t15% {", "\t20% {", "\t30% {\n\t\topacity: 0.5;\n\t}\n",
                       "\t30% {\n\t\topacity: 0.5;\n\t}\n\t50% {\n\t}\n"}),
    [](const ::testing::TestParamInfo<AnimationSheet> &info) { return std::string(info.param.name); });

} // namespace TimelineLiveTest

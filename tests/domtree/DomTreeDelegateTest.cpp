/*
 * Checks DomTreeDelegate, the outline of a shown DOM document, through DomTreeHarness. The harness
 * holds the delegate (tree), its attribute inspector, an undo manager, the file's text and
 * counters of file writes (refreshes) and saves. Each test shows a parsed page and selects or
 * edits nodes through the tree or the inspector. It then checks the rows, the breadcrumb, the
 * rules panel's calls, and what reached the file after settle(), including undo and redo. Other
 * tests cover the coalescing of page-script mutations into one row refresh, a page loaded from a
 * web site, and a new document of the same page.
 */
#include "TestPrinters.h"
#include "TestUtil.h"

#include "DomTreeTestSupport.h"
#include "FakeRulesPanel.h"

#include "domtree/DomModifyCoalescer.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/kit/Alert.h"
#include "platform/kit/OutlineItemModel.h"
#include "platform/kit/PathControl.h"
#include "platform/web/dom/DOMText.h"
#include "platform/web/html/HTMLParser.h"
#include "workspace/PathComponentCell.h"
#include "workspace/WebResource.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace DomTreeDelegateTest {

namespace {

// Both the file's text and the shown document of Shown. Tests compare page.text() with copies of
// this text that have had one piece removed or replaced, so its exact spacing and quoting matter.
const QByteArray s_page = "<!DOCTYPE html>\n<html>\n  <head>\n    <title>Page</title>\n  </head>\n  <body>\n"
                          "    <div id='main' class='box'>\n      <p id='one'>One</p>\n      <p id='two'>Two</p>\n"
                          "      <!-- note -->\n    </div>\n    <ul id='list'><li>a</li><li>b</li></ul>\n  </body>\n</html>\n";

// A page the preview loaded from a web site.
class RemotePage : public WebResource
{
public:
    // Gives a File an http URL and fixed bytes, so the page belongs to no local project.
    RemotePage(QString url, QByteArray data) : m_url(std::move(url)), m_data(std::move(data)) {}
    QUrl url() const override { return m_url; }
    QByteArray data() const override { return m_data; }
    QString mimeType() const override { return QStringLiteral("text/html"); }

private:
    QUrl m_url;
    QByteArray m_data;
};

// Shows a document parsed from the same text the file holds, so the tree starts paired with the
// file.
struct Shown : DomTreeHarness
{
    Shown()
        : DomTreeHarness(s_page)
    {
        show(HTMLParser::parseDocument(QString::fromUtf8(s_page)));
    }
};

// A heading, a list of that many items ("i0", "i1", ...) and an aside.
QByteArray listPage(int items)
{
    // Each item gets the id "i<n>" and the text "Item <n>", one per line, so a test can pick a
    // deep item by id.
    QByteArray html = "<!DOCTYPE html>\n<html>\n<head>\n<title>List</title>\n</head>\n<body>\n<h1>List</h1>\n"
                      "<ul id=\"list\">\n";
    for (int i = 0; i < items; ++i)
        html += "<li id=\"i" + QByteArray::number(i) + "\">Item " + QByteArray::number(i) + "</li>\n";
    return html + "</ul>\n<aside id=\"aside\"><p>Aside</p></aside>\n</body>\n</html>\n";
}

// Collects the breadcrumb cells' titles in path order.
QStringList pathTitles(PathControl *crumbs)
{
    QStringList titles;
    for (const auto &cell : crumbs->pathComponentCells())
        titles.append(cell->title());
    return titles;
}

} // namespace

// Mutations arrive every 500 ms from 0 to 4500, and each returns the due time of the refresh. A
// 1.0 s delay after the last one would give 5500. The expected 5000 is a time-out counted from the
// burst's first mutation at 0.
TEST(DomModifyCoalescer, ABurstRefreshesAtItsTimeOutAndANewBurstAfterItsDelay)
{
    DomModifyCoalescer coalescer;
    qint64 due = -1;
    for (qint64 at = 0; at <= 4500; at += 500)
        due = coalescer.noteMutation(at, false);
    // One refresh, at the time-out, not 1.0 s after the last mutation.
    EXPECT_EQ(due, 5000);
    // fired() ends the burst. Without it, the mutation at 6000 would join the old burst instead of
    // getting 6000 + 1000.
    coalescer.fired();
    EXPECT_FALSE(coalescer.isPending());
    EXPECT_EQ(coalescer.noteMutation(6000, false), 7000);
    coalescer.fired();
    // The program's own edits refresh at once.
    EXPECT_EQ(coalescer.noteMutation(8000, true), 8100);
}

TEST(DomTreeDelegate, ThePageIsShownAsRowsWithItsRootOpen)
{
    Shown page;
    DomTreeOutlineView *outline = page.tree->outline();
    // The document element is the only top-level row.
    ASSERT_EQ(page.tree->domNodeList().size(), 1);
    EXPECT_TRUE(outline->isItemExpanded(page.tree->domNodeList().constFirst().get()));
    // html, head, body, </html>.
    EXPECT_EQ(outline->numberOfRows(), 4);
    EXPECT_EQ(outline->itemModel()->data(outline->indexForRow(2), Qt::DisplayRole).toString(),
              QStringLiteral("<body>...</body>"));
    EXPECT_TRUE(page.tree->pairing().isPaired());

    // Selecting a node from elsewhere opens its ancestors.
    page.select(page.byId("two"));
    EXPECT_EQ(page.tree->selectedDomNodeEx()->node(), page.byId("two"));
    // Opening the body and main adds their children's rows to the four rows counted before.
    EXPECT_GT(outline->numberOfRows(), 8);
}

TEST(DomTreeDelegate, ASelectionIsFollowedByTheBreadcrumbAndTheInspector)
{
    Shown page;
    page.select(page.byId("main"));
    // Titles are upper-case tag names, with an element's id appended after "#".
    EXPECT_EQ(pathTitles(page.tree->dombreadcramb()),
              (QStringList{"HTML", "BODY", "DIV#main"}));
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"id", "class"}));

    // A text row: its parent's attributes are edited, its own list is empty.
    DOMNodeEx *text = page.rowOf(page.byId("one")->firstChild());
    ASSERT_TRUE(text);
    page.tree->selectItem(text);
    // The inspector follows the selection later rather than at once, so the test waits.
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        return page.inspector->inspectedNode() && page.inspector->inspectedNode()->node() == page.byId("one");
    }));
    EXPECT_TRUE(page.inspector->attributeNames().isEmpty());
    EXPECT_EQ(pathTitles(page.tree->dombreadcramb()).constLast(), QStringLiteral("One"));
}

// The rules panel lists an element 0.1 s after its selection, once for a
// burst; what the page must answer for it is asked for at each selection,
// so that the answers come during the wait (#88).
TEST(DomTreeDelegate, ASelectionAsksTheRulesPanelAheadAtOnceAndListsItsElementOnceAfterTheWait)
{
    Shown page;
    // Records which nodes the tree asks ahead for and lists, and whether each asked node's row was
    // already shown at that moment.
    struct : FakeRulesPanel
    {
        void updateRulesByElement(DOMNode *node) override { listed.append(node); }
        void askAheadForElement(DOMNode *node) override
        {
            askedAhead.append(node);
            shownWhenAsked.append(tree->outline()->isItemShown(tree->searchFile(node)));
        }
        DomTreeDelegate *tree = nullptr;
        QList<DOMNode *> listed;
        QList<DOMNode *> askedAhead;
        QList<bool> shownWhenAsked;
    } rules;
    rules.tree = page.tree;
    page.tree->setCssOutlineDelegate(&rules);
    DOMElement *main = page.byId("main");
    page.tree->selectNode(page.byId("one"));
    // Two selections in a row: both are asked ahead at once, and nothing is listed until the wait
    // ends.
    page.tree->selectNode(page.byId("two"));
    EXPECT_EQ(rules.askedAhead, (QList<DOMNode *>{page.byId("one"), page.byId("two")}));
    EXPECT_TRUE(rules.listed.isEmpty());
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !rules.listed.isEmpty(); }));
    // The delayed listing has run and nothing of it is left pending.
    EXPECT_FALSE(DelayedPerform::isPending(page.tree, "lazySelection"));
    // Only the last selection of the burst is listed.
    EXPECT_EQ(rules.listed, QList<DOMNode *>{page.byId("two")});

    // A comment stands for its parent element, ahead as after the wait.
    DOMNode *comment = nullptr;
    // Takes the last comment among main's children: the note in s_page.
    for (DOMNode *child = main->firstChild(); child; child = child->nextSibling()) {
        if (child->isComment())
            comment = child;
    }
    ASSERT_TRUE(comment && page.rowOf(comment));
    rules.askedAhead.clear();
    page.tree->selectItem(page.rowOf(comment));
    // Selecting the comment asks ahead for main, its parent, and not for the comment.
    EXPECT_EQ(rules.askedAhead, QList<DOMNode *>{main});
    ASSERT_TRUE(TestUtil::waitUntil([&] { return rules.listed.size() == 2; }));
    EXPECT_EQ(rules.listed.constLast(), main);

    // Inside a closed element the questions go before its rows open, once.
    page.tree->outline()->collapseItem(page.rowOf(main));
    rules.askedAhead.clear();
    rules.shownWhenAsked.clear();
    page.tree->selectNode(page.byId("one"));
    EXPECT_EQ(rules.askedAhead, QList<DOMNode *>{page.byId("one")});
    // The question came while the row was still hidden, and the row was shown only afterwards.
    EXPECT_EQ(rules.shownWhenAsked, QList<bool>{false});
    EXPECT_TRUE(page.tree->outline()->isItemShown(page.rowOf(page.byId("one"))));
    // Detaches the panel before the local struct goes out of scope at the end of the test.
    page.tree->setCssOutlineDelegate(nullptr);
}

TEST(DomTreeDelegate, SeveralSelectedRowsAreAlwaysSiblingsAndNeverEndTags)
{
    Shown page;
    page.select(page.byId("one"));
    DomTreeOutlineView *outline = page.tree->outline();
    const int one = outline->rowForItem(page.rowOf(page.byId("one")));
    const int two = outline->rowForItem(page.rowOf(page.byId("two")));
    // Two sibling rows can be selected together.
    outline->selectRowIndexes({one, two}, false);
    EXPECT_EQ(outline->selectedRowIndexes(), (QList<int>{one, two}));
    // The end tag of main and main itself are no siblings of the paragraphs.
    const int main = outline->rowForItem(page.rowOf(page.byId("main")));
    // Rows one and two are the paragraphs. The proposal also holds main and two + 2, which the
    // comment above names as main's end tag, and only the siblings are kept.
    const QList<int> proposal{main, one, two, two + 2};
    EXPECT_EQ(page.tree->selectionIndexesForProposedSelection(proposal), (QList<int>{one, two}));
    // A click on a row that is no sibling clears a multiple selection.
    EXPECT_TRUE(page.tree->selectionIndexesForProposedSelection({main}).isEmpty());
}

TEST(DomTreeDelegate, RemovingARowWritesOnlyThatPlaceAndUndoBringsEverythingBack)
{
    Shown page;
    page.select(page.byId("two"));
    // Removes the selected node, paragraph two, from the page.
    page.tree->removeNode();
    EXPECT_FALSE(page.byId("two"));
    // Flushes the pending write into the file's text.
    page.settle();
    QString expected = QString::fromUtf8(s_page);
    // The removed text includes the newline and indentation before the tag, so no blank line is
    // left behind.
    expected.remove(QStringLiteral("\n      <p id='two'>Two</p>"));
    EXPECT_EQ(page.text(), expected);
    // One removal makes exactly one write.
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.undo.undoActionName(), QStringLiteral("Remove Element"));
    // The tree follows: the row is gone.
    EXPECT_FALSE(page.rowOf(page.document->getElementById(QStringLiteral("two"))));

    page.undo.undo();
    ASSERT_TRUE(page.byId("two"));
    // Undo restores the file's text as well as the page.
    EXPECT_EQ(page.text(), QString::fromUtf8(s_page));
    page.settle();
    // Undo asks for no write of its own.
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_TRUE(page.rowOf(page.byId("two")));
    page.undo.redo();
    EXPECT_EQ(page.text(), expected);
}

TEST(DomTreeDelegate, ThreeEditsInABurstAreOneWriteAndNoneWithoutOverrideHTML)
{
    Shown page;
    page.select(page.byId("main"));
    page.inspector->attrName()->setText(QStringLiteral("title"));
    page.inspector->attrValue()->setText(QStringLiteral("t"));
    // Each addAttr is one edit. The three happen before settle(), so they form one burst.
    page.inspector->addAttr();
    page.inspector->attrName()->setText(QStringLiteral("dir"));
    page.inspector->attrValue()->setText(QStringLiteral("ltr"));
    page.inspector->addAttr();
    page.inspector->attrName()->setText(QStringLiteral("lang"));
    page.inspector->attrValue()->setText(QStringLiteral("en"));
    page.inspector->addAttr();
    page.settle();
    EXPECT_EQ(page.refreshes, 1);
    QString expected = QString::fromUtf8(s_page);
    expected.replace(QStringLiteral("<div id='main' class='box'>"),
                     QStringLiteral("<div id='main' class='box' title='t' dir='ltr' lang='en'>"));
    EXPECT_EQ(page.text(), expected);

    // With HTML overriding off, edits stay in the page: no write happens, the text is unchanged,
    // and saveHTML saves nothing.
    page.setProjectSetting(ProjectUtil::kOverrideHTML, false);
    page.inspector->attrName()->setText(QStringLiteral("data-x"));
    page.inspector->attrValue()->setText(QStringLiteral("rtl"));
    page.inspector->addAttr();
    page.settle();
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.text(), expected);
    page.tree->saveHTML();
    EXPECT_EQ(page.saves, 0);
}

TEST(DomTreeDelegate, TheInspectorLowerCasesHtmlNamesRefusesBadOnesAndUndoesInOrder)
{
    Shown page;
    page.select(page.byId("main"));
    page.inspector->attrName()->setText(QStringLiteral("DATA-X"));
    page.inspector->attrValue()->setText(QStringLiteral("1"));
    page.inspector->addAttr();
    // The name typed as "DATA-X" is lower-cased for this HTML element.
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"id", "class", "data-x"}));

    QStringList alerts;
    // Catches every alert as "message|informative" and answers with the first button, so no dialog
    // blocks the test.
    Alert::setResponder([&alerts](const Alert &alert) {
        alerts << alert.messageText() + QLatin1Char('|') + alert.informativeText();
        return int(Alert::FirstButtonReturn);
    });
    page.inspector->attrName()->setText(QStringLiteral("a<b"));
    page.inspector->attrValue()->setText(QStringLiteral("1"));
    page.inspector->addAttr();
    // Clears the responder so that later alerts are not sent to this test's list.
    Alert::setResponder({});
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Invalid Attribute Name|[a<b] is invalid Attribute Name.")});
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"id", "class", "data-x"}));

    // Removing the first and undoing puts it back first.
    page.undo.loopEnd();
    // Removes id from main, found through its class "box".
    page.inspector->doRemoveAttr(QStringLiteral("id"), page.document->querySelector(QStringLiteral(".box"))->sharedAs<DOMElement>());
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"class", "data-x"}));
    page.undo.undo();
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"id", "class", "data-x"}));

    // Each character typed is an undo step of its own.
    page.undo.loopEnd();
    for (const QString &typed : {QStringLiteral("b"), QStringLiteral("bo"), QStringLiteral("box2")})
        page.inspector->changeAttrValue(QStringLiteral("class"), typed), QCoreApplication::processEvents();
    page.undo.undo();
    EXPECT_EQ(page.byId("main")->getAttribute(QStringLiteral("class")), QStringLiteral("bo"));
}

TEST(DomTreeDelegate, UndoOfAPageThatIsGoneDoesNothing)
{
    Shown page;
    page.select(page.byId("two"));
    page.tree->removeNode();
    page.settle();
    const std::shared_ptr<DOMDocument> old = page.document;
    DOMNode *main = old->getElementById(QStringLiteral("main"));
    const int children = main->childCount();
    // Shows another document, so the undo step refers to a page no longer shown.
    page.show(HTMLParser::parseDocument(QStringLiteral("<html><body><p>other page</p></body></html>")));
    page.undo.undo();
    // The old document's main keeps its child count, so undo did not put paragraph two back into
    // it.
    EXPECT_EQ(main->childCount(), children);
    // The new page's body still has only its one paragraph.
    EXPECT_EQ(page.document->body()->childCount(), 1);
}

TEST(DomTreeDelegate, ReturnEditsTheRowsAttributesAndDeleteRemovesIt)
{
    Shown page;
    page.select(page.byId("one"));
    page.tree->outline()->setFocus();
    // Return on the selected row opens its inline attribute editor.
    QTest::keyClick(page.tree->outline(), Qt::Key_Return);
    // The row's own attribute editor opens, with the keyboard.
    auto *editor = page.tree->outline()->findChild<QLineEdit *>(QStringLiteral("attributeEditor"));
    ASSERT_TRUE(editor);
    // The editor shows the row's attributes as name="value" text.
    EXPECT_EQ(editor->text(), QStringLiteral("id=\"one\""));
    QTest::keyClick(editor, Qt::Key_Escape);
    page.settle();
    page.select(page.byId("one"));
    // Delete on the selected row removes its node from the page.
    QTest::keyClick(page.tree->outline(), Qt::Key_Delete);
    EXPECT_FALSE(page.byId("one"));
}

TEST(DomTreeDelegate, AnEditThatCannotBePlacedInTheFilesTextLeavesItAndIsToldOnce)
{
    QStringList alerts;
    Alert::setResponder([&alerts](Alert &alert) {
        alerts.append(alert.messageText());
        return int(Alert::FirstButtonReturn);
    });
    // The file text is empty while the page has content, so the two cannot be paired.
    DomTreeHarness page("");
    page.show(HTMLParser::parseDocument(
        QStringLiteral("<!DOCTYPE html><html><head></head><body><p id=p>x</p><p id=q>y</p></body></html>")));
    EXPECT_FALSE(page.tree->pairing().isPaired());
    page.select(page.byId("p"));
    page.tree->removeNode();
    page.settle();
    // Never the whole page in its place; the edit stays in the page.
    EXPECT_EQ(page.text(), QString());
    EXPECT_EQ(page.byId("p"), nullptr);
    // The alert names the file the edit could not be written into.
    EXPECT_EQ(alerts, QStringList{"The edit is not written into index.html"});
    page.select(page.byId("q"));
    page.tree->removeNode();
    page.settle();
    // A second edit that cannot be placed raises no second alert.
    EXPECT_EQ(alerts.size(), 1);
    page.undo.loopEnd();
    page.undo.undo();
    // Two undos bring back both paragraphs on the page, and the file stays untouched.
    page.undo.undo();
    EXPECT_TRUE(page.byId("p"));
    EXPECT_EQ(page.text(), QString());
    Alert::setResponder({});
}

TEST(DomTreeDelegate, ARemotePageIsWrittenUnderItsSitesSettingsOrWithoutAny)
{
    Shown page;
    // The project shown forbids writing and keeps #two out; neither applies
    // to a page of no project.
    page.setProjectSetting(ProjectUtil::kOverrideHTML, false);
    // These settings of the shown project would stop the write and keep #two out. The remote page,
    // which belongs to no project, is written anyway.
    page.setProjectSetting(ProjectUtil::kIgnoreOption, QStringLiteral("#two{ignore:true;}"));
    File remote(std::make_shared<RemotePage>(QStringLiteral("http://example.test/news/index.html"), s_page));
    page.tree->setIndexFile(&remote);
    page.select(page.byId("one"));
    page.tree->removeNode();
    page.settle();
    QString expected = QString::fromUtf8(s_page);
    expected.remove(QStringLiteral("\n      <p id='one'>One</p>"));
    // Only paragraph one and its line are gone from the remote file's content.
    EXPECT_EQ(remote.content(), expected);

    // The site's own project minifies.
    const QString sitePath = QFileInfo(page.root->path()).path() + QStringLiteral("/site2");
    QDir().mkpath(sitePath);
    QVariantMap site = ProjectUtil::getProjectConfig(sitePath);
    site.insert(ProjectUtil::kWebMainURL, QStringLiteral("http://example.test/"));
    site.insert(ProjectUtil::kMinifyHTML, true);
    ProjectUtil::saveProjectConfig(site, sitePath);
    page.select(page.byId("list"));
    page.tree->removeNode();
    page.settle();
    // Minified output has no indented lines left.
    EXPECT_FALSE(remote.content()->contains(QStringLiteral("\n  ")));
    // #two is still written, because this project's ignore option is empty. Minifying writes
    // attributes in double quotes.
    EXPECT_TRUE(remote.content()->contains(QStringLiteral("<p id=\"two\">Two</p>")));
}

TEST(DomTreeDelegate, SvgAttributesKeepTheirCase)
{
    DomTreeHarness page("<html><body><svg id=s></svg></body></html>");
    page.show(HTMLParser::parseDocument(QStringLiteral("<html><body><svg id=s></svg></body></html>")));
    page.select(page.byId("s"));
    page.inspector->attrName()->setText(QStringLiteral("viewBox"));
    page.inspector->attrValue()->setText(QStringLiteral("0 0 10 10"));
    page.inspector->addAttr();
    // SVG attribute names are not lower-cased: viewBox keeps its capital B, unlike DATA-X above.
    EXPECT_EQ(page.inspector->attributeNames(), (QStringList{"id", "viewBox"}));
}

TEST(DomTreeDelegate, APageScriptsBurstRefreshesTheBodyOnceKeepingTheSelection)
{
    Shown page;
    page.select(page.byId("two"));
    DOMNodeEx *body = page.rowOf(page.document->body());
    DOMNodeEx *main = page.rowOf(page.byId("main"));
    // A script changes a paragraph's text, then adds to the body.
    static_cast<DOMText *>(page.byId("one")->firstChild())->setData(QStringLiteral("Changed"));
    EXPECT_TRUE(page.tree->isDomModifyPending());
    DOMElementPtr added = page.document->createElement(QStringLiteral("section"));
    page.document->body()->appendChild(added);
    // A burst waits 1 s after its last mutation, so the wait allows up to 3000 ms.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !page.tree->isDomModifyPending(); }, 3000));
    // One refresh of the body's subtree: the rows of what stayed stay.
    EXPECT_EQ(page.rowOf(page.document->body()), body);
    EXPECT_EQ(page.rowOf(page.byId("main")), main);
    EXPECT_TRUE(page.rowOf(added.get()));
    // The text row under paragraph one shows the new text.
    EXPECT_EQ(page.rowOf(page.byId("one"))->children().at(0)->displayName(), QStringLiteral("Changed"));
    // The selection is the same element's row again, its ancestors open.
    ASSERT_TRUE(page.tree->selectedDomNodeEx());
    EXPECT_EQ(page.tree->selectedDomNodeEx()->node(), page.byId("two"));
    // Nothing of it reaches the file.
    EXPECT_EQ(page.refreshes, 0);
}

TEST(DomTreeDelegate, APageScriptsMutationsKeepTheRowsOfNodesThatStayedAndLeaveTheRowsANewTreeWouldHave)
{
    Shown page;
    page.select(page.byId("two"));
    DomTreeOutlineView *outline = page.tree->outline();
    DOMNodeEx *main = page.rowOf(page.byId("main"));
    DOMNodeEx *two = page.rowOf(page.byId("two"));
    DOMNodeEx *list = page.rowOf(page.byId("list"));
    outline->expandItem(list);
    // A script adds a paragraph before the first, removes the first, turns
    // the list round, adds a comment and a text, and renames a class.
    DOMElement *mainElement = page.byId("main");
    DOMElementPtr added = page.document->createElement(QStringLiteral("p"));
    added->setAttribute(QStringLiteral("id"), QStringLiteral("added"));
    added->appendChild(page.document->createTextNode(QStringLiteral("New")));
    mainElement->insertBefore(added, page.byId("one"));
    mainElement->removeChild(page.byId("one"));
    DOMElement *ul = page.byId("list");
    // Moves the list's first item to its end, turning the two-item list round.
    ul->appendChild(ul->firstChild()->shared_from_this());
    ul->appendChild(page.document->createComment(QStringLiteral(" later ")));
    page.document->body()->appendChild(page.document->createTextNode(QStringLiteral("tail")));
    mainElement->setAttribute(QStringLiteral("class"), QStringLiteral("wide"));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !page.tree->isDomModifyPending(); }, 3000));

    // The rows of what stayed are the same rows, open and selected as before.
    EXPECT_EQ(page.rowOf(page.byId("main")), main);
    EXPECT_EQ(page.rowOf(page.byId("two")), two);
    EXPECT_EQ(page.rowOf(page.byId("list")), list);
    EXPECT_TRUE(outline->isItemExpanded(main));
    EXPECT_TRUE(outline->isItemExpanded(list));
    ASSERT_TRUE(page.tree->selectedDomNodeEx());
    EXPECT_EQ(page.tree->selectedDomNodeEx()->node(), page.byId("two"));
    // The kept row's display text follows the renamed class.
    EXPECT_EQ(main->displayName(), QStringLiteral("<div id=\"main\" class=\"wide\">"));

    // Every row is what a tree built now would have, and the outline shows
    // each of them in order.
    page.tree->collapseAll();
    // A row tree built fresh from the document now, compared through debugDump with the updated
    // one.
    const DOMNodeExPtr fresh = DOMNodeEx::rowForWriting(page.document->documentElement()->shared_from_this());
    EXPECT_EQ(page.tree->domNodeList().constFirst()->debugDump(), fresh->debugDump());
    // With everything open, the outline's rows should be the row tree in depth-first order.
    page.tree->expandAll();
    QList<void *> walked;
    QList<DOMNodeEx *> pending{page.tree->domNodeList().constFirst().get()};
    // Depth-first walk with a stack. Children are pushed last-first so that the first child is
    // taken next, and leaves add nothing.
    while (!pending.isEmpty()) {
        DOMNodeEx *row = pending.takeLast();
        walked.append(row);
        if (row->isLeaf())
            continue;
        for (qsizetype i = row->children().size() - 1; i >= 0; --i)
            pending.append(row->children().at(i).get());
    }
    QList<void *> shown;
    for (int row = 0; row < outline->numberOfRows(); ++row)
        shown.append(outline->itemAtRow(row));
    EXPECT_EQ(shown, walked);
}

TEST(DomTreeDelegate, APickInALongClosedListSelectsThatItemAndItsEditIsWrittenThere)
{
    const QByteArray html = listPage(1200);
    DomTreeHarness page(html);
    page.show(HTMLParser::parseDocument(QString::fromUtf8(html)));
    DOMElement *item = page.byId("i1000");
    page.select(item);
    DomTreeOutlineView *outline = page.tree->outline();
    ASSERT_TRUE(page.tree->selectedDomNodeEx());
    EXPECT_EQ(page.tree->selectedDomNodeEx()->node(), item);
    // The selected item's row is scrolled into view: the centre of its rectangle lies inside the
    // viewport.
    EXPECT_TRUE(outline->viewport()->rect().contains(outline->rectOfRow(outline->selectedRow()).center()));

    page.inspector->attrName()->setText(QStringLiteral("title"));
    page.inspector->attrValue()->setText(QStringLiteral("picked"));
    page.inspector->addAttr();
    page.settle();
    QByteArray expected = html;
    // The new attribute lands at item 1000's own tag among 1200 identical lines, in the file's
    // double-quote style.
    expected.replace("<li id=\"i1000\">", "<li id=\"i1000\" title=\"picked\">");
    EXPECT_EQ(page.text(), QString::fromUtf8(expected));
}

// The selection found again in a new document asks the page ahead as the
// page is shown, so that the answers come during its 0.1 s (#88).
TEST(DomTreeDelegate, ANewDocumentOfThePageOpensOnlyTheLastSelectionsAncestorsAndSelectsItAgain)
{
    const QByteArray html = listPage(1200);
    DomTreeHarness page(html);
    page.show(HTMLParser::parseDocument(QString::fromUtf8(html)));
    page.select(page.byId("i900"));
    struct : FakeRulesPanel
    {
        void askAheadForElement(DOMNode *node) override { askedAhead.append(node); }
        QList<DOMNode *> askedAhead;
    } rules;
    page.tree->setCssOutlineDelegate(&rules);
    // The page loaded again: the same text in a new document.
    page.show(HTMLParser::parseDocument(QString::fromUtf8(html)));
    // The new document's i900 is asked ahead as soon as the page is shown, before the selection is
    // made.
    EXPECT_EQ(rules.askedAhead, QList<DOMNode *>{page.byId("i900")});
    // Opening ancestors and reselecting is deferred, not done during show().
    EXPECT_TRUE(DelayedPerform::isPending(page.tree, "selectInExpand"));
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        const DOMNodeEx *row = page.tree->selectedDomNodeEx();
        return row && row->node() == page.byId("i900");
    }));
    DomTreeOutlineView *outline = page.tree->outline();
    EXPECT_TRUE(outline->isItemExpanded(page.rowOf(page.byId("list"))));
    // Only the selection's ancestors open, so the aside stays closed.
    EXPECT_FALSE(outline->isItemExpanded(page.rowOf(page.byId("aside"))));
    // html, head, body, h1, ul, its items and closing row, aside, </body>, </html>.
    EXPECT_EQ(outline->numberOfRows(), 1200 + 9);
    // Detaches the local panel before it is destroyed.
    page.tree->setCssOutlineDelegate(nullptr);
}

} // namespace DomTreeDelegateTest

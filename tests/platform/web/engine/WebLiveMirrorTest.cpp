/*
 * Tests that the program's mirror of a loaded page's DOM stays equal to the page itself. Each test
 * writes a page into a fixture built on the shared view, loads it, and compares the mirror's
 * documentElement outerHTML with the page's, read back through evaluate. Edits run both ways.
 * Scripts in the page world change the page, and the mirror must follow them and fire its mutation
 * events. Program edits to DOM objects must reach the page without coming back as events. Changes
 * cross between the sides asynchronously, so most checks call settle() or waitUntil before
 * comparing.
 */
#include "TestUtil.h"
#include "WebTestFixture.h"
#include "WebTestUtil.h"

#include "platform/web/dom/DOMAttr.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMDocumentType.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMNodeList.h"
#include "platform/web/dom/DOMText.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "platform/web/engine/WebPage.h"
#include "platform/web/engine/WebView.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace WebLiveMirrorTest {

namespace {

// The default page for most tests. Beside plain elements it holds a doctype, a style rule, a
// comment, an SVG subtree and a template with content, so the comparison covers other node kinds
// too. The later tests look up #main, b, li.x, title and #t by selector.
const QByteArray s_page = R"(<!DOCTYPE html>
<html lang="en"><head><title>Live</title><style>.a { color: red; }</style></head>
<body><div id="main" class="a">Hello <b>world</b><!-- note --></div>
<ul><li>1</li><li class="x">2</li></ul>
<svg width="10" height="10"><circle r="4"/></svg>
<template id="t"><p>in template</p></template>
</body></html>)";

} // namespace

TEST(WebLiveMirror, MirrorEqualsThePageAfterLoad)
{
    // The view comes from sharedView(), so tests reuse one view and each test loads its own page
    // into it.
    WebTestFixture fixture(WebTestFixture::sharedView());
    fixture.writeFile(QStringLiteral("index.html"), s_page);
    ASSERT_TRUE(fixture.loadPage(QStringLiteral("index.html")));
    DOMDocument *document = fixture.mainFrame().document();
    ASSERT_TRUE(document);
    // evaluate with no world argument runs in the fixture's default world. Tests that must act as
    // the page's own scripts pass World::Page instead.
    const QString pageHtml = fixture.evaluate(QStringLiteral("document.documentElement.outerHTML")).toString();
    EXPECT_EQ(document->documentElement()->outerHTML(), pageHtml);
}

namespace {

// Records the target of every event of one type that reaches a node. It registers with this as the
// listener key, so the destructor removes exactly that listener. It holds the node by reference,
// so it must not outlive the node.
struct EventCounter
{
    explicit EventCounter(DOMNode &node, const QString &type) : m_node(node), m_type(type)
    {
        node.addEventListener(type, this, [this](const DOMMutationEvent &event) {
            // Keeps a target only when the event is being delivered at the watched node itself. A
            // count then equals the deliveries there.
            if (event.currentTarget == &m_node)
                targets.append(event.target);
        });
    }
    ~EventCounter() { m_node.removeEventListener(m_type, this); }

    // Targets in order of arrival. Tests read the size before and after an action to count the
    // events it raised.
    QList<DOMNode *> targets;

private:
    DOMNode &m_node;
    QString m_type;
};

QString pageHtml(WebTestFixture &fixture)
{
    return fixture.evaluate(QStringLiteral("document.documentElement.outerHTML")).toString();
}

QString mirrorHtml(WebTestFixture &fixture)
{
    return fixture.mainFrame().document()->documentElement()->outerHTML();
}

// Returns null when the page fails to load, so callers ASSERT_TRUE on the result before using it.
// With no argument it loads s_page.
std::unique_ptr<WebTestFixture> loadedFixture(const QByteArray &page = s_page)
{
    auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("index.html"), page);
    if (!fixture->loadPage(QStringLiteral("index.html")))
        return nullptr;
    return fixture;
}

} // namespace

TEST(WebLiveMirror, MirrorEqualsThePageWithAwkwardContent)
{
    // A 200 KiB attribute value checks that a large value crosses to the mirror whole. The size
    // comparison below checks its length.
    const QByteArray longValue(200 * 1024, 'v');
    // Content that is hard to carry over intact: a doctype with public and system ids, a comment
    // before the root, entity escapes and control characters, characters outside the basic plane,
    // nested templates, SVG with xlink and xml attributes, MathML, and raw-text script and
    // textarea with leading spaces.
    const QByteArray page = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<!-- before "the" root \ -->
<html><head><title>a &amp; b</title></head><body>
<p title='"quoted" &amp; \back\slash' data-empty="" data-lines="one
two	tab">&lt;tag&gt; &nbsp;&copy; &#1; &#x2028; &#x1F600; &#x1D11E; "\"</p>
<template id="outer"><div>a<template id="inner"><i>deep</i></template></div><!-- in template --></template>
<svg xmlns:xlink="http://www.w3.org/1999/xlink"><use xlink:href="#a" xml:lang="en"/><foreignObject><b>html</b></foreignObject></svg>
<math><mi>x</mi></math>
<div id="long" data-long=")" + longValue + R"("></div>
<script type="text/plain">if (a < b && "</p>") {}</script><textarea>  x</textarea>
</body></html>)";
    const auto fixture = loadedFixture(page);
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));
    EXPECT_EQ(document->getElementById(QStringLiteral("long"))->getAttribute(QStringLiteral("data-long")).size(),
              longValue.size());
    ASSERT_TRUE(document->doctype());
    EXPECT_EQ(document->doctype()->publicId(), fixture->evaluate(QStringLiteral("document.doctype.publicId")).toString());
    EXPECT_EQ(document->doctype()->systemId(), fixture->evaluate(QStringLiteral("document.doctype.systemId")).toString());
    // The counts agree only if the doctype, the leading comment and the root element all appear at
    // document level on both sides.
    EXPECT_EQ(document->childNodes().length(), fixture->evaluate(QStringLiteral("document.childNodes.length")).toInt());
    // The first child is the doctype, so its next sibling is the comment before <html>. Its text
    // must match the page's data.
    EXPECT_EQ(document->firstChild()->nextSibling()->nodeValue(),
              fixture->evaluate(QStringLiteral("document.childNodes[1].data")).toString());
}

// Attributes the page's scripts made before DOMContentLoaded (in a namespace
// without a prefix, names only the case tells apart, two of one name) and
// the parser's foreign ones reach the mirror as the page has them.
TEST(WebLiveMirror, MirrorHasEveryAttributeWithItsNamespaceAsThePageHasIt)
{
    const auto fixture = loadedFixture(R"(<!DOCTYPE html><html><body class="a" data-q='"q"' DATA-UP="u">
<svg xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 1 1"><use xlink:href="#a" xml:lang="en"/></svg>
<div id="d"></div><p id="p" xmlns="http://www.w3.org/1999/xhtml">x</p>
<script>
const d = document.getElementById('d');
d.setAttributeNS('urn:a', 'foo', 'in a namespace');
d.setAttributeNS(null, 'Upper', 'U');
d.setAttributeNS(null, 'upper', 'u');
const p = document.getElementById('p');
p.setAttributeNS(null, 'twice', 'none');
p.setAttributeNS('urn:b', 'twice', 'b');
p.setAttributeNS('urn:c', 'c:pre', 'c');
p.setAttributeNS('urn:d', 'c:pre', 'd');
</script></body></html>)");
    ASSERT_TRUE(fixture);
    QStringList mirror;
    // Both the '*' tag list and querySelectorAll('*') walk elements in document order, so the two
    // joined strings line up element by element.
    const DOMNodeList elements = fixture->mainFrame().document()->getElementsByTagName(QStringLiteral("*"));
    for (int i = 0; i < elements.length(); ++i) {
        const auto *element = static_cast<const DOMElement *>(elements.item(i));
        QStringList attributes;
        for (int j = 0; j < element->attributeCount(); ++j) {
            const DOMAttr *attribute = element->attributeAt(j);
            attributes.append(attribute->name() + QLatin1Char('|') + attribute->namespaceURI() + QLatin1Char('|')
                              + attribute->value());
        }
        mirror.append(element->localName() + QLatin1Char(':') + attributes.join(QLatin1Char(' ')));
    }
    const QString page = fixture->evaluate(QStringLiteral(
        "Array.from(document.querySelectorAll('*')).map((e) => e.localName + ':' + Array.from(e.attributes)"
        ".map((a) => a.name + '|' + (a.namespaceURI || '') + '|' + a.value).join(' ')).join('\\n')")).toString();
    EXPECT_EQ(mirror.join(QLatin1Char('\n')), page);
    // The equality alone would pass if both sides dropped the namespaced attribute. This check
    // catches that case.
    EXPECT_TRUE(page.contains(QStringLiteral("foo|urn:a|in a namespace"))) << qPrintable(page);
}

TEST(WebLiveMirror, PageScriptMutationReachesTheMirrorAndFiresItsEvent)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    // Both counters listen on the document, so they see events whose target is any node in the
    // tree.
    EventCounter inserted(*document, QStringLiteral("DOMNodeInserted"));
    EventCounter modified(*document, QStringLiteral("DOMSubtreeModified"));
    // One insertion, one removal and one change of character data, all made by the page's own
    // script.
    fixture->evaluate(QStringLiteral("var p = document.createElement('p'); p.id = 'added'; p.textContent = 'new';"
                                     "document.getElementById('main').appendChild(p);"
                                     "document.querySelector('li').remove();"
                                     "document.querySelector('b').firstChild.data = 'there';"),
                      WebTestFixture::World::Page);
    // Waits until the insertion reaches the mirror, then settles so the remaining records arrive
    // too.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return document->getElementById(QStringLiteral("added")); }));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));
    // Exactly one insertion is expected. The p arrives with its text already inside it, and the
    // removal raises no insertion.
    ASSERT_EQ(inserted.targets.size(), 1);
    EXPECT_EQ(inserted.targets.first(), document->getElementById(QStringLiteral("added")));
    // Each of the three edits should raise at least one subtree-modified event. More than three
    // are allowed.
    EXPECT_GE(modified.targets.size(), 3);
}

TEST(WebLiveMirror, ProgramEditReachesThePageWithoutEcho)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    EventCounter inserted(*document, QStringLiteral("DOMNodeInserted"));
    EventCounter attributes(*document, QStringLiteral("DOMAttrModified"));
    DOMElementPtr span = document->createElement(QStringLiteral("span"));
    span->setAttribute(QStringLiteral("class"), QStringLiteral("made"));
    span->appendChild(DOMNodePtr(document->createTextNode(QStringLiteral("by the program"))));
    DOMElement *main = document->getElementById(QStringLiteral("main"));
    main->insertBefore(span, main->firstChild());
    main->setAttribute(QStringLiteral("data-x"), QStringLiteral("1"));
    document->querySelector(QStringLiteral("li.x"))->parentNode()->removeChild(document->querySelector(QStringLiteral("li.x")));
    // Counts are taken after the program's own edits, which may fire events locally. Only events
    // that arrive later, from the page echoing the edits back, would change them.
    const int insertedBefore = int(inserted.targets.size());
    const int attributesBefore = int(attributes.targets.size());
    ASSERT_TRUE(fixture->settle());
    // Spinning the event loop a little longer gives a late echo time to arrive before the counts
    // are compared.
    TestUtil::spin(50);
    EXPECT_EQ(fixture->evaluate(QStringLiteral("document.querySelector('span.made').textContent")).toString(),
              QStringLiteral("by the program"));
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));
    EXPECT_EQ(inserted.targets.size(), insertedBefore);
    EXPECT_EQ(attributes.targets.size(), attributesBefore);
}

// The page's title follows its <title> as the program types it over and as
// a script sets it, without a reload.
TEST(WebLiveMirror, TheTitleFollowsTheTitleElementAsItChanges)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    WebPage *page = fixture->view().webPage();
    // The first title comes from the loaded page's <title>.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return page->title() == QLatin1String("Live"); })) << qPrintable(page->title());
    DOMDocument *document = fixture->mainFrame().document();
    document->querySelector(QStringLiteral("title"))->setTextContent(QStringLiteral("  Typed \n over "));
    // The expected title trims the typed text and collapses its runs of whitespace, as
    // document.title does when it reads a title element.
    EXPECT_TRUE(TestUtil::waitUntil([&] { return page->title() == QLatin1String("Typed over"); })) << qPrintable(page->title());
    fixture->evaluate(QStringLiteral("document.title = 'Set by the page'"), WebTestFixture::World::Page);
    ASSERT_TRUE(fixture->settle());
    EXPECT_TRUE(TestUtil::waitUntil([&] { return page->title() == QLatin1String("Set by the page"); }))
        << qPrintable(page->title());
}

// The page moves a template while the program's removal of it is on its way:
// the page refuses the removal, and the mirror, which has let the template
// go, takes it back from the page's state with its content (#97).
TEST(WebLiveMirror, TemplateTheMirrorTakesBackFromThePageKeepsItsContent)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    // runJavaScript is issued without waiting for it. The page's move and the program's removal
    // below are therefore in flight together, and that race is what the test needs.
    fixture->view().webPage()->runJavaScript(
        QStringLiteral("document.getElementById('main').appendChild(document.getElementById('t'))"), WebPage::World::Page);
    DOMElement *removed = document->getElementById(QStringLiteral("t"));
    removed->parentNode()->removeChild(removed);
    ASSERT_TRUE(fixture->settle());
    // The page refuses the removal, so the mirror must regain the template. Waiting until the id
    // resolves again shows that it did.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return document->getElementById(QStringLiteral("t")); }));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));

    // The template's own children are no part of what either side writes.
    fixture->evaluate(QStringLiteral("document.getElementById('t').textContent = 'children'"), WebTestFixture::World::Page);
    // Setting textContent on a template replaces the element's direct children, not its content
    // fragment, which outerHTML serializes.
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));
    // The original paragraph in the content must survive on both sides.
    EXPECT_TRUE(mirrorHtml(*fixture).contains(QLatin1String("<p>in template</p>")));
}

namespace {

// Page-side edits for the mixed sequence, picked by two numbers.
const char s_pageEdits[] = R"JS(
window.pageEdit = function (kind, a, b) {
    const all = document.body.querySelectorAll('*');
    if (!all.length) return;
    const x = all[a % all.length], y = all[b % all.length];
    switch (kind % 5) {
    case 0: { const e = document.createElement(a % 2 ? 'em' : 'section'); e.setAttribute('data-p', String(a));
              e.appendChild(document.createTextNode('p' + b)); x.appendChild(e); break; }
    case 1: if (x !== document.body) x.remove(); break;
    case 2: x.setAttribute('title', 't' + b); break;
    case 3: if (!x.contains(y) && !y.contains(x)) y.parentNode.insertBefore(x, y); break;
    case 4: x.textContent = 'text' + b; break;
    }
};
)JS";

// The program-side counterpart of pageEdit. It offers the same five kinds of edit, chosen by kind
// % 5, and picks elements by index modulo the body's descendant count. Its tag names, attribute
// name and text differ from the page's, so each side's changes can be told apart in a failing
// diff.
void programEdit(DOMDocument &document, quint32 kind, quint32 a, quint32 b)
{
    const DOMNodeList all = document.body()->querySelectorAll(QStringLiteral("*"));
    if (all.isEmpty())
        return;
    // Example: with 7 elements and a = 1000, the index is 1000 % 7 = 6, the last element.
    auto *x = static_cast<DOMElement *>(all.item(int(a % quint32(all.length()))));
    auto *y = static_cast<DOMElement *>(all.item(int(b % quint32(all.length()))));
    switch (kind % 5) {
    case 0: {
        DOMElementPtr element = document.createElement(a % 2 ? QStringLiteral("i") : QStringLiteral("article"));
        element->setAttribute(QStringLiteral("data-m"), QString::number(a));
        element->appendChild(DOMNodePtr(document.createTextNode(QStringLiteral("m%1").arg(b))));
        x->appendChild(element);
        break;
    }
    case 1:
        if (x->parentNode())
            x->parentNode()->removeChild(x);
        break;
    case 2:
        x->setAttribute(QStringLiteral("lang"), QStringLiteral("l%1").arg(b));
        break;
    case 3:
        // Skips moves where one element contains the other, since such a move would put a node
        // inside itself or its own descendant.
        if (!x->contains(y) && !y->contains(x))
            y->parentNode()->insertBefore(x, y);
        break;
    default:
        x->setTextContent(QStringLiteral("mtext%1").arg(b));
        break;
    }
}

} // namespace

// Both sides edit the same tree, sometimes in the same turn; afterwards the
// mirror and the page agree. Seeds 6 and 28 once lost nodes that the page
// moved (a removal and an insertion in two records); 9807 and 9822 left
// children and attributes in another order than the page's where the page
// changed a node while the program's edit of it was on its way; 31096 took
// back a template the page had moved without its content (#97).
TEST(WebLiveMirror, MirrorAndPageConvergeAfterInterleavedEdits)
{
    QList<quint32> seeds = {9, 6, 28, 9807, 9822, 31096};
    // Setting the environment variable replaces the list with a single seed, so one sequence can
    // be rerun.
    if (qEnvironmentVariableIsSet("QUILLMARK_TEST_SEED"))
        seeds = {quint32(qEnvironmentVariableIntValue("QUILLMARK_TEST_SEED"))};
    for (const quint32 seed : seeds) {
        const auto fixture = loadedFixture();
        ASSERT_TRUE(fixture);
        // Installs pageEdit in the page world, so the later runJavaScript calls can name it.
        fixture->evaluate(QString::fromLatin1(s_pageEdits), WebTestFixture::World::Page);
        QRandomGenerator random(seed);
        for (int round = 0; round < 40; ++round) {
            const quint32 kind = random.bounded(100u), a = random.bounded(1000u), b = random.bounded(1000u);
            // Side 0 edits the page only, 1 the program only, and 2 both in the same round.
            const int side = int(random.bounded(3u));
            if (side != 1) {
                fixture->view().webPage()->runJavaScript(
                    QStringLiteral("pageEdit(%1, %2, %3)").arg(kind).arg(a).arg(b), WebPage::World::Page);
            }
            if (side != 0)
                programEdit(*fixture->mainFrame().document(), kind + 1, b, a);
            // Settles only after rounds 3, 7, 11 and so on, so edits pile up between settles and
            // both sides' changes cross while in flight.
            if (round % 4 != 3)
                continue;
            ASSERT_TRUE(fixture->settle());
        }
        // Settling, spinning and settling again lets changes that arrive after the first settle
        // land before the comparison.
        ASSERT_TRUE(fixture->settle());
        TestUtil::spin(30);
        ASSERT_TRUE(fixture->settle());
        EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture)) << "seed " << seed;
    }
}

// The page's own scripts find neither the bridge, nor its binding, nor its
// world's globals, and what they post under the same names goes nowhere.
TEST(WebLiveMirror, HostilePageCannotReachTheBridge)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    StandardErrorCapture log;
    // Runs as the page's own script. It probes the bridge's global names, then tries to call the
    // binding and to overwrite both names.
    const QString found = fixture->evaluate(QStringLiteral(R"JS((function () {
        const seen = [typeof quillmark, typeof quillmarkBridgePost, typeof window.quillmark];
        seen.push(Object.getOwnPropertyNames(window).filter(function (n) { return /quillmark/i.test(n); }).length);
        try { quillmarkBridgePost('{"kind":"log","level":"error","message":"forged"}'); seen.push('called'); }
        catch (e) { seen.push('refused'); }
        // A binding of the page's own under the bridge's name reaches nothing either.
        window.quillmarkBridgePost = function () {};
        window.quillmark = {receive: function () { return 'hijacked'; }};
        return seen.join('/');
    })())JS"), WebTestFixture::World::Page).toString();
    // The three names are undefined in the page world, no window property matches them, and the
    // call throws.
    EXPECT_EQ(found, QStringLiteral("undefined/undefined/undefined/0/refused"));
    // The bridge goes on as before.
    DOMElement *main = fixture->mainFrame().document()->getElementById(QStringLiteral("main"));
    main->setAttribute(QStringLiteral("data-after"), QStringLiteral("1"));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->evaluate(QStringLiteral("document.getElementById('main').dataset.after"), WebTestFixture::World::Page).toString(),
              QStringLiteral("1"));
    // Computed style still comes back after the page overwrote the names. Requests from the
    // program therefore still work.
    EXPECT_FALSE(fixture->mainFrame().document()->getComputedStyle(main, QString()).isEmpty());
    // The forged log message must not reach standard error.
    EXPECT_FALSE(log.text().contains(QLatin1String("forged")));
}

// A page that keeps making and dropping nodes (a ticker) does not grow the
// bridge's table of named nodes; a node an undo step still holds keeps its id.
TEST(WebLiveMirror, NodesNobodyHoldsAreReleasedInThePage)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    // Evaluated in the default world, where the bridge's object is visible. namedNodes gives the
    // size of its table.
    const int start = fixture->evaluate(QStringLiteral("quillmark.namedNodes()")).toInt();
    ASSERT_GT(start, 0);
    // Held as an undo step would hold it: out of the tree, kept by the program.
    DOMNodePtr held = document->querySelector(QStringLiteral("li.x"))->shared_from_this();
    held->parentNode()->removeChild(held.get());

    // Every 2 ms the page swaps the current span.t for a new one, so each tick creates nodes the
    // page soon drops.
    fixture->evaluate(QStringLiteral("window.tick = 0; window.ticker = setInterval(function () {"
                                     " const s = document.createElement('span'); s.textContent = 'tick ' + (++window.tick);"
                                     " const old = document.querySelector('span.t'); s.className = 't';"
                                     " document.body.appendChild(s); if (old) old.remove(); }, 2);"),
                      WebTestFixture::World::Page);
    ASSERT_TRUE(TestUtil::waitUntil([&] {
        // 200 ticks create about 400 nodes. That is far above the margin of 20 allowed below, so a
        // table that kept them would fail. The wait allows up to 10000 ms.
        return fixture->evaluate(QStringLiteral("window.tick"), WebTestFixture::World::Page).toInt() >= 200;
    }, 10000));
    fixture->evaluate(QStringLiteral("clearInterval(window.ticker)"), WebTestFixture::World::Page);
    ASSERT_TRUE(fixture->settle());
    ASSERT_TRUE(fixture->settle());
    // Each tick made two nodes (a span and its text); at most the last ones are left.
    EXPECT_LT(fixture->evaluate(QStringLiteral("quillmark.namedNodes()")).toInt(), start + 20);
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));

    // Undone: the held node goes back, and the page has it again.
    document->querySelector(QStringLiteral("ul"))->appendChild(held);
    ASSERT_TRUE(fixture->settle());
    // Exactly one li.x shows that the held node came back to the page and was not duplicated.
    EXPECT_EQ(fixture->evaluate(QStringLiteral("document.querySelectorAll('li.x').length"), WebTestFixture::World::Page).toInt(), 1);
    EXPECT_EQ(mirrorHtml(*fixture), pageHtml(*fixture));
}

} // namespace WebLiveMirrorTest

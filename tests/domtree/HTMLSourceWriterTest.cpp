/*
 * Tests the write-back of the live DOM into its page file. HTMLSourcePairing pairs each live node
 * with its node parsed from the file's text, and DOMEditRecord notes only the user's edits.
 * HTMLSourceWriter then splices just those edits into the text, so the author's quoting, case,
 * entities and line endings survive, and script-made changes stay out. Fixture sets ignore rules
 * into DOMNodeEx, PageTextGenerator and the writer's settings, parses and pairs the page, and
 * builds its rows; tests then mutate the live page, note edits, and compare write() with an edited
 * copy of the text. The pairing tests pair again after script-like wrapping, sorting and paging to
 * check that each live node finds its own source.
 */
#include "TestPrinters.h"

#include "domtree/DOMEditRecord.h"
#include "domtree/DOMNodeEx.h"
#include "domtree/DomNodeMap.h"
#include "domtree/HTMLSourcePairing.h"
#include "domtree/HTMLSourceWriter.h"
#include "domtree/PageTextGenerator.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMNodeList.h"
#include "platform/web/dom/DOMText.h"
#include "platform/web/html/HTMLParser.h"
#include "workspace/ProjectUtil.h"

#include <gtest/gtest.h>

namespace HTMLSourceWriterTest {

namespace {

// A page in the author's own style: two-space indent, single quotes, upper
// case tags, entities, a comment before the root, an async script, noscript
// and a template.
const QString s_foreign = QStringLiteral(
    "<!DOCTYPE HTML>\r\n"
    "<!-- made by hand -->\r\n"
    "<HTML lang='en'>\r\n"
    "  <HEAD>\r\n"
    "    <META charset='utf-8'>\r\n"
    "    <TITLE>Caf&eacute; &amp; co</TITLE>\r\n"
    "    <SCRIPT async src='a.js'></SCRIPT>\r\n"
    "  </HEAD>\r\n"
    "\r\n"
    "  <BODY class='page'>\r\n"
    "    <DIV id='main'>\r\n"
    "      <P class='intro'>Hello&nbsp;world</P>\r\n"
    "      <P id='second'>Second</P>\r\n"
    "    </DIV>\r\n"
    "    <noscript><p>No script</p></noscript>\r\n"
    "    <template id='tpl'><li>x</li></template>\r\n"
    "  </BODY>\r\n"
    "</HTML>\r\n");

// The live page (parsed the same way the engine parses it) paired with the
// file's text, and the write-back's settings.
struct Fixture
{
    // Rules use the project's ignore-option syntax. They default to empty, which gives no rules at
    // all, not the project defaults.
    explicit Fixture(const QString &text, const QString &rules = {})
        : text(text)
    {
        // The provider is process-wide state read when rows are built, so it is set before
        // initWithNode and cleared in the destructor; otherwise one test's rules would reach the
        // next.
        const QList<IgnoreOptionValue> parsed = ProjectUtil::parseIgnoreOption(rules);
        DOMNodeEx::setIgnoreSettingsProvider([parsed] { return DOMIgnoreSettings{parsed, {}}; });
        generator.setIgnoreOptions(parsed);
        // The settings hold the generator by pointer. It writes what has no source text (new
        // nodes, elements a rule rewrites), so the fixture must outlive every write.
        settings.generator = &generator;
        // The writer leaves elements out by fileRules. Here the default rules are stripped off, so
        // they do not take out what the file itself holds, such as its async script, while an
        // author's rule still does.
        settings.fileRules = HTMLSourceWriter::withoutDefaultRules(parsed);
        // The live page is parsed from the very text the file has, so before any change every node
        // can be paired.
        live = HTMLParser::parseDocument(text);
        root = DOMNodeEx::initWithNode(live->documentElement()->shared_from_this(), nullptr);
        // Pairing has to follow parsing: write and textsOf look up each live node's source through
        // it.
        pairing.pair(text, *live);
    }
    // The DomNodeMap singleton holds the rows built here, and it is cleared so that rows from one
    // page do not answer lookups in the next test.
    ~Fixture()
    {
        DOMNodeEx::setIgnoreSettingsProvider({});
        DomNodeMap::getInstance().clearMap();
    }

    QString write() const { return HTMLSourceWriter::write(pairing, *live, edits, settings).value_or(QStringLiteral("<none>")); }
    // It returns null for an absent id, and the tests dereference the result at once, so each id
    // they use must exist in the page.
    DOMElement *byId(const char *id) const { return live->getElementById(QString::fromLatin1(id)); }
    // Rebuilds the rows after a change, as the tree does.
    void refresh() { root = DOMNodeEx::initWithNode(live->documentElement()->shared_from_this(), nullptr); }

    QString text;
    PageTextGenerator generator;
    HTMLSourceWriter::Settings settings;
    std::shared_ptr<DOMDocument> live;
    DOMNodeExPtr root;
    HTMLSourcePairing pairing;
    // Only changes noted here reach the file. A live mutation without a note counts as the page's
    // own work and is left out of the written text.
    DOMEditRecord edits;
};

} // namespace

TEST(HTMLSourceWriter, AnUneditedPageIsWrittenByteForByte)
{
    // With the default rules and no edits, the output must match to the byte: CRLF, upper-case
    // tags, single quotes, &eacute; and &nbsp;, and the comment before the root.
    Fixture page(s_foreign, ProjectUtil::defaultIgnoreOption());
    ASSERT_TRUE(page.pairing.isPaired());
    EXPECT_EQ(page.write(), s_foreign);
}

TEST(HTMLSourceWriter, AnAttributeEditChangesOnlyItsStartTagAndUndoBringsTheTextBack)
{
    Fixture page(s_foreign);
    DOMElement *second = page.byId("second");
    second->setAttribute(QStringLiteral("title"), QStringLiteral("a \"b\" & c"));
    // The last argument is the attribute's value before the edit; nullopt says that it did not
    // exist.
    page.edits.noteAttribute(second, QStringLiteral("title"), std::nullopt);
    QString expected = s_foreign;
    // The new attribute follows the tag's single quotes. & is escaped as &amp;, while the double
    // quotes inside stay as they are.
    expected.replace(QStringLiteral("<P id='second'>"), QStringLiteral("<P id='second' title='a \"b\" &amp; c'>"));
    EXPECT_EQ(page.write(), expected);

    second->removeAttribute(QStringLiteral("title"));
    // Undoing the change notes the removed value as the previous one, and the attribute leaves the
    // tag with nothing else disturbed.
    page.edits.noteAttribute(second, QStringLiteral("title"), QStringLiteral("a \"b\" & c"));
    EXPECT_EQ(page.write(), s_foreign);
}

TEST(HTMLSourceWriter, TheTextsOfNodesAreTheirsInTheWrittenPage)
{
    Fixture page(s_foreign, ProjectUtil::defaultIgnoreOption());
    // A script's class and banner, the user's title on the element and the
    // paragraph beside it taken out.
    DOMElement *main = page.byId("main");
    // The class change is not noted, so it stands for a script's change and is left out.
    main->setAttribute(QStringLiteral("class"), QStringLiteral("js"));
    DOMElementPtr banner = page.live->createElement(QStringLiteral("div"));
    // The banner is inserted with no note, so it is a script's node that the file never had.
    main->insertBefore(banner, main->firstChild());
    main->setAttribute(QStringLiteral("title"), QStringLiteral("mine"));
    page.edits.noteAttribute(main, QStringLiteral("title"), std::nullopt);
    DOMElement *second = page.byId("second");
    const DOMNodePtr keep = second->shared_from_this();
    // The removal is noted, so it is the user's own and is written.
    main->removeChild(second);
    page.edits.noteRemoved(second, main);
    // The rows are rebuilt because the tree has changed under them, as the panel does after a
    // mutation.
    page.refresh();
    // The banner is now the first element child, so the intro paragraph is its next element
    // sibling.
    const DOMNode *intro = main->firstElementChild()->nextElementSibling();
    // The texts come back in the order of the nodes passed, one for each.
    const std::optional<QStringList> texts = HTMLSourceWriter::textsOf(
        page.pairing, *page.live, page.edits, page.settings, {main, intro, banner.get(), page.live->documentElement()});
    ASSERT_TRUE(texts);
    // Main's text starts with its own indent from the file. It carries the noted title in single
    // quotes, drops the second paragraph with its line, and has neither the script's class nor the
    // banner. Line ends come out as \n.
    EXPECT_EQ(texts->at(0).toStdString(),
              "    <DIV id='main' title='mine'>\n      <P class='intro'>Hello&nbsp;world</P>\n    </DIV>");
    EXPECT_EQ(texts->at(1).toStdString(), "      <P class='intro'>Hello&nbsp;world</P>");
    // A node with no source and no note, such as the script's banner, gets an empty text.
    EXPECT_EQ(texts->at(2).toStdString(), "");
    // The root's text begins at its own start tag, without the doctype or the comment before it.
    EXPECT_TRUE(texts->at(3).startsWith(QStringLiteral("<HTML lang='en'>\n  <HEAD>")));
    EXPECT_TRUE(texts->at(3).endsWith(QStringLiteral("</BODY>\n</HTML>")));
}

TEST(HTMLSourceWriter, ARemovedNodeTakesTheWhiteSpaceBeforeItAlong)
{
    Fixture page(s_foreign);
    DOMElement *second = page.byId("second");
    // This holds a reference, so the paragraph stays valid after removeChild for noteRemoved and
    // for putting it back.
    const DOMNodePtr keep = second->shared_from_this();
    DOMNode *parent = second->parentNode();
    parent->removeChild(second);
    page.edits.noteRemoved(second, parent);
    QString expected = s_foreign;
    // The "\r\n      " before the paragraph goes with it, so no blank line is left where it stood.
    expected.remove(QStringLiteral("\r\n      <P id='second'>Second</P>"));
    EXPECT_EQ(page.write(), expected);

    // Undone: the same node back in its place.
    parent->insertBefore(keep, parent->lastChild());
    // The paragraph was put back before the parent's last child, the blank before </DIV>, so it
    // stands at its old place. With the same node noted as inserted, the text comes back exactly.
    page.edits.noteInserted(keep.get());
    EXPECT_EQ(page.write(), s_foreign);
}

// Between words the blank before a removed element is the text's: the
// words stay apart in the file as in the page (#97).
TEST(HTMLSourceWriter, ARemovedElementBetweenWordsLeavesTheBlankBetweenThem)
{
    // Each case parses a fresh page, removes the bold element as a noted edit, and returns the
    // written text from the paragraph on.
    const auto removed = [](const char *html) {
        Fixture page(QString::fromLatin1(html));
        DOMElement *b = page.byId("b");
        const DOMNodePtr keep = b->shared_from_this();
        DOMNode *parent = b->parentNode();
        parent->removeChild(b);
        page.edits.noteRemoved(b, parent);
        const QString written = page.write();
        return written.mid(written.indexOf(QLatin1String("<p>")));
    };
    // The blank sits before b and none after, so the blank stays and "Alpha" and "tail" remain
    // apart.
    EXPECT_EQ(removed("<p>Alpha <b id=b>bold</b>tail</p>"), QStringLiteral("<p>Alpha tail</p>"));
    // The line break and indent before b stay as well, for the same reason.
    EXPECT_EQ(removed("<p>Alpha\n  <b id=b>bold</b>tail</p>"), QStringLiteral("<p>Alpha\n  tail</p>"));
    // A blank after it, or none before, and the blank before goes with it.
    EXPECT_EQ(removed("<p>Alpha <b id=b>bold</b> tail</p>"), QStringLiteral("<p>Alpha tail</p>"));
    // With no blank on either side, the words join once b is gone.
    EXPECT_EQ(removed("<p>Alpha<b id=b>bold</b>tail</p>"), QStringLiteral("<p>Alphatail</p>"));
    // The blank before goes with b, while the line break after it stays as the paragraph's layout.
    EXPECT_EQ(removed("<p>Alpha <b id=b>bold</b>\n</p>"), QStringLiteral("<p>Alpha\n</p>"));

    // The text after typed without its blank, the page keeps the blank
    // before: so does the file.
    Fixture page(QStringLiteral("<html><body><p id=p>Alpha <b id=b>bold</b> tail</p></body></html>"));
    DOMElement *b = page.byId("b");
    const DOMNodePtr keep = b->shared_from_this();
    // This is the text after b, " tail", which is retyped below without its leading blank.
    auto *tail = static_cast<DOMText *>(b->nextSibling());
    page.byId("p")->removeChild(b);
    page.edits.noteRemoved(b, page.byId("p"));
    tail->setData(QStringLiteral("typed"));
    page.edits.noteData(tail);
    // The typed text has no blank of its own, so the blank before b is kept: "Alpha " followed by
    // "typed".
    EXPECT_EQ(page.write(), QStringLiteral("<html><body><p id=p>Alpha typed</p></body></html>"));
}

TEST(HTMLSourceWriter, WhatPageScriptsDidNeverReachesTheFile)
{
    Fixture page(s_foreign, ProjectUtil::defaultIgnoreOption());
    // A script adds a class, a node and an async script, changes a text and
    // removes a paragraph.
    page.live->body()->setAttribute(QStringLiteral("class"), QStringLiteral("page js-ready"));
    DOMElementPtr banner = page.live->createElement(QStringLiteral("div"));
    banner->setTextContent(QStringLiteral("banner"));
    page.byId("main")->insertBefore(banner, page.byId("main")->firstChild());
    DOMElementPtr tracker = page.live->createElement(QStringLiteral("script"));
    tracker->setAttribute(QStringLiteral("async"), QString());
    page.live->head()->appendChild(tracker);
    static_cast<DOMText *>(page.live->getElementsByTagName(QStringLiteral("title")).item(0)->firstChild())
        ->setData(QStringLiteral("Changed"));
    // The removal is not noted either, so the paragraph stays in the file.
    page.byId("second")->parentNode()->removeChild(page.byId("second"));
    page.refresh();
    // With nothing noted, the file's text comes out unchanged despite all those live changes.
    EXPECT_EQ(page.write(), s_foreign);

    // An edit elsewhere writes only itself.
    DOMNode *intro = page.live->querySelector(QStringLiteral(".intro"));
    static_cast<DOMElement *>(intro)->setAttribute(QStringLiteral("class"), QStringLiteral("lead"));
    // Noted with the old value "intro", so only the class inside that start tag changes.
    page.edits.noteAttribute(intro, QStringLiteral("class"), QStringLiteral("intro"));
    QString expected = s_foreign;
    expected.replace(QStringLiteral("<P class='intro'>"), QStringLiteral("<P class='lead'>"));
    EXPECT_EQ(page.write(), expected);
}

TEST(HTMLSourceWriter, ANewNodeIsWrittenAfterItsNearestSiblingInTheFile)
{
    Fixture page(s_foreign);
    DOMElement *main = page.byId("main");
    DOMElementPtr added = page.live->createElement(QStringLiteral("p"));
    added->setTextContent(QStringLiteral("New & more"));
    // The paragraph's next sibling is the blank before </DIV>, so the new node lands right after
    // the paragraph.
    main->insertBefore(added, page.byId("second")->nextSibling());
    page.edits.noteInserted(added.get());
    page.refresh();
    QString expected = s_foreign;
    // The new node is written after its sibling, on a line of its own. It takes the sibling's CRLF
    // and six-space indent, and the generator writes a lower-case tag with & escaped.
    expected.replace(QStringLiteral("<P id='second'>Second</P>"),
                     QStringLiteral("<P id='second'>Second</P>\r\n      <p>New &amp; more</p>"));
    EXPECT_EQ(page.write(), expected);
}

// #86: the unit of the page's indentation is read from its elements: the
// tab-indented lines of a script and the lines of a comment have no say.
TEST(HTMLSourceWriter, NewLinesAreIndentedAsTheElementsNotAsScriptsOrComments)
{
    // The script's lines are tab-indented and the comment's lines one space in, while the elements
    // step in by two spaces.
    const QString text = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<script>\n\tif (a) {\n\t\tb();\n\t}\n</script>\n"
                                        "</head>\n<body>\n <!--\n <p>An old version</p>\n -->\n  <div id='main'>\n"
                                        "    <p id='second'>Second</p>\n  </div>\n</body>\n</html>\n");
    Fixture page(text);
    DOMElementPtr list = page.live->createElement(QStringLiteral("ul"));
    DOMElementPtr item = page.live->createElement(QStringLiteral("li"));
    item->setTextContent(QStringLiteral("x"));
    list->appendChild(item);
    page.byId("main")->insertBefore(list, page.byId("second")->nextSibling());
    page.edits.noteInserted(list.get());
    page.refresh();
    // The new list takes its sibling's four spaces, and its item one two-space unit more. Line
    // ends stay \n, as the file has them.
    EXPECT_EQ(page.write().toStdString(),
              QString(text).replace(QStringLiteral("<p id='second'>Second</p>"),
                                    QStringLiteral("<p id='second'>Second</p>\n    <ul>\n      <li>x</li>\n    </ul>")).toStdString());
}

TEST(HTMLSourceWriter, ChangedTextKeepsTheFilesWhiteSpaceAroundIt)
{
    // The text sits on its own line, with a line break and two spaces before it and a line break
    // after.
    Fixture page(QStringLiteral("<html><body><p id=p>\n  old text\n</p></body></html>"));
    auto *text = static_cast<DOMText *>(page.byId("p")->firstChild());
    text->setData(QStringLiteral("new <text>"));
    page.edits.noteData(text);
    // The file's break and indent before the text and the break after it are kept around the new
    // words; < and > come out escaped.
    EXPECT_EQ(page.write(), QStringLiteral("<html><body><p id=p>\n  new &lt;text&gt;\n</p></body></html>"));
}

// The row shows a text without its edge blanks and the page takes what was
// typed: the file keeps a blank beside inline content only where the typed
// text has it, and its layout (a line break, the parent's edge) as it was (#97).
TEST(HTMLSourceWriter, ChangedTextBesideInlineContentTakesTheTypedTextsEdges)
{
    // The p texts "Alpha " and " tail" sit beside inline b; the q text starts with a break and
    // indent and ends with a blank before i.
    Fixture page(QStringLiteral("<html><body><p id=p>Alpha <b>bold</b> tail</p><p id=q>\n  Gamma <i>it</i>\n</p></body></html>"));
    const auto type = [&page](DOMNode *node, const char *typed) {
        static_cast<DOMText *>(node)->setData(QString::fromLatin1(typed));
        page.edits.noteData(node);
    };
    type(page.byId("p")->firstChild(), "one");
    type(page.byId("p")->lastChild(), "two ");
    type(page.byId("q")->firstChild(), "three");
    // Typed without edge blanks, the blanks beside b and i go. The trailing blank of "two " goes
    // too, since it meets the parent's end. q keeps its leading break and indent as layout.
    EXPECT_EQ(page.write(), QStringLiteral("<html><body><p id=p>one<b>bold</b>two</p><p id=q>\n  three<i>it</i>\n</p></body></html>"));
    type(page.byId("p")->firstChild(), " one ");
    type(page.byId("p")->lastChild(), " two");
    // Now the blanks that face b are kept ("one " and " two"), while the blank at p's start is
    // dropped at the parent's edge.
    EXPECT_EQ(page.write(), QStringLiteral("<html><body><p id=p>one <b>bold</b> two</p><p id=q>\n  three<i>it</i>\n</p></body></html>"));
}

TEST(HTMLSourceWriter, IgnoreMarksLeaveOutTheAuthorsElementsButNotByTheDefaultRules)
{
    // An author's rule marking #second as ignored is added to the defaults.
    Fixture page(s_foreign, ProjectUtil::defaultIgnoreOption() + QStringLiteral("\n#second{ignore:true;}"));
    // Nothing was edited, but a mark now keeps the paragraph out; the async
    // script the file holds stays.
    QString expected = s_foreign;
    // Nothing was edited, yet the ignored paragraph leaves the file with its preceding line break
    // and indent.
    expected.remove(QStringLiteral("\r\n      <P id='second'>Second</P>"));
    EXPECT_EQ(page.write(), expected);

    // The mark goes: the paragraph comes back from the file's text.
    page.settings.fileRules = HTMLSourceWriter::withoutDefaultRules(ProjectUtil::parseIgnoreOption(ProjectUtil::defaultIgnoreOption()));
    EXPECT_EQ(page.write(), s_foreign);
}

TEST(HTMLSourceWriter, RulesThatChangeAttributesOrNameASnippetRewriteThatElementOnly)
{
    // The snippet provider is static: it gives "<li>menu</li>" for the title "menu" and nothing
    // for any other title.
    PageTextGenerator::setSnippetProvider([](const QString &title) -> std::optional<QString> {
        return title == QLatin1String("menu") ? std::optional<QString>(QStringLiteral("<li>menu</li>")) : std::nullopt;
    });
    Fixture page(QStringLiteral("<html>\n<body>\n<p id=a class=x title='t'>a</p>\n<ul id=nav><li>old</li></ul>\n</body>\n</html>"),
                 QStringLiteral("#a{class:null;}\n#nav{contentName:menu;}"));
    // Only those two elements are rewritten. a keeps its other attribute with its quotes, and the
    // rest of the text stays as written.
    EXPECT_EQ(page.write(), QStringLiteral("<html>\n<body>\n<p id=a title='t'>a</p>\n<ul id=nav><li>menu</li></ul>\n</body>\n</html>"));
    // The static provider is reset so that later tests see no snippets.
    PageTextGenerator::setSnippetProvider({});
}

TEST(HTMLSourceWriter, TextThatCannotBePairedIsNotWrittenBySplicing)
{
    // An empty text gives nothing to pair against.
    Fixture empty{QString()};
    EXPECT_FALSE(empty.pairing.isPaired());
    // Without a pairing the writer returns no text at all, rather than a page built from scratch.
    EXPECT_FALSE(HTMLSourceWriter::write(empty.pairing, *empty.live, empty.edits, empty.settings).has_value());
}

TEST(HTMLSourceWriter, MisnestedTagsTheParserMovedAreCopiedAsTheFileHasThem)
{
    // The stray text and the misnested b and p are content that HTML parsing moves out of the
    // table, so the live tree's order differs from the text's.
    const QString text = QStringLiteral("<html><body><table><tr><td>1</td></tr>stray<b>bold<p>para</b> end</p></table>\n</body></html>");
    Fixture page(text);
    // Unedited, the misnested part is copied from the file as it stands.
    EXPECT_EQ(page.write(), text);
    DOMNode *cell = page.live->querySelector(QStringLiteral("td"));
    static_cast<DOMElement *>(cell)->setAttribute(QStringLiteral("id"), QStringLiteral("c"));
    page.edits.noteAttribute(cell, QStringLiteral("id"), std::nullopt);
    QString expected = text;
    expected.replace(QStringLiteral("<td>"), QStringLiteral("<td id=\"c\">"));
    // Only the cell's start tag changes, and the new attribute is written in double quotes.
    EXPECT_EQ(page.write(), expected);
}

// A pasted copy of an element, written beside its original, is equal to the
// original's text while the original carries what a script gave it: both
// pair, each with its own text, wherever the page put the copy (the tree
// appends one after the parent's closing blanks; the text has it before them).
TEST(HTMLSourcePairing, ACopyBesideAnOriginalAScriptChangedLeavesBothPaired)
{
    const QString text = QStringLiteral("<html><body><div>\n  <label>a</label>\n  <input class=\"x\">\n</div></body></html>");
    const QString copy = QStringLiteral("<input class=\"x\">");
    // The copy is placed before the original, right after it, or last, past the blank before
    // </div>.
    enum Place { Before, After, Last };
    for (const Place place : {Before, After, Last}) {
        SCOPED_TRACE(int(place));
        std::shared_ptr<DOMDocument> live = HTMLParser::parseDocument(text);
        auto *original = static_cast<DOMElement *>(live->querySelector(QStringLiteral("input")));
        // The script-added handler makes the original differ from its text, while the pasted copy
        // equals that text exactly.
        original->setAttribute(QStringLiteral("onfocus"), QStringLiteral("focused(this)"));
        DOMElementPtr pasted = live->createElement(QStringLiteral("input"));
        pasted->setAttribute(QStringLiteral("class"), QStringLiteral("x"));
        DOMNode *parent = original->parentNode();
        // A null reference node makes insertBefore append, which gives the Last placement.
        parent->insertBefore(pasted, place == Before ? original : place == After ? original->nextSibling() : nullptr);
        QString written = text;
        const qsizetype at = written.indexOf(copy);
        // In the text the copy goes before the original, or after it; for both After and Last it
        // comes before the closing blank.
        if (place == Before)
            written.insert(at, copy + QStringLiteral("\n  "));
        else
            written.insert(at + copy.size(), QStringLiteral("\n  ") + copy);

        HTMLSourcePairing pairing;
        pairing.pair(written, *live);
        ASSERT_TRUE(pairing.isPaired());
        const DOMNode *originalSource = pairing.sourceOf(original);
        const DOMNode *pastedSource = pairing.sourceOf(pasted.get());
        ASSERT_TRUE(originalSource && pastedSource);
        // Each node gets its own source, even though only the copy matches the original's text
        // exactly.
        EXPECT_NE(originalSource, pastedSource);
        const DOMNode *label = pairing.sourceOf(live->querySelector(QStringLiteral("label")));
        ASSERT_TRUE(label);
        // The label's next sibling is the blank after it, and the sibling after that is the text's
        // first input; that is the original's source unless the copy was written before it.
        EXPECT_EQ(label->nextSibling()->nextSibling() == originalSource, place != Before);
    }
}

TEST(HTMLSourcePairing, ElementsAScriptWrappedBeforeThePairingArePairedWhereTheyNowStand)
{
    // A table widget's frame around a table, a deck's canvas around its steps.
    const QString text = QStringLiteral(
        "<html><body>\n<div class=\"card\">\n  <table class=\"table\" id=\"grid\"><tr><td>1</td></tr></table>\n</div>\n"
        "<div id=\"deck\">\n  <div class=\"step\" id=\"one\"><p>One</p></div>\n  <div class=\"step\"><p>Two</p></div>\n"
        "  <div class=\"template\"></div>\n</div>\n"
        "<div id=\"show\">\n  <div class=\"slides\"><section>One</section></div>\n</div>\n"
        "<div id=\"show2\">\n  <div class=\"slides\"><section>Two</section></div>\n</div>\n</body></html>");
    Fixture page(text);
    DOMElement *table = page.byId("grid");
    // The card is the table's parent in the text.
    DOMElement *card = static_cast<DOMElement *>(table->parentNode());
    DOMElementPtr frame = page.live->createElement(QStringLiteral("div"));
    frame->setAttribute(QStringLiteral("id"), QStringLiteral("grid_wrapper"));
    DOMElementPtr row = page.live->createElement(QStringLiteral("div"));
    frame->appendChild(row);
    // The frame goes in at the table's place, and then the table moves into the frame's inner row,
    // as a widget wraps it.
    card->insertBefore(frame, table);
    row->appendChild(table->shared_from_this());
    // The script also changes the table's class and adds a role, so it no longer matches its text
    // exactly.
    table->setAttribute(QStringLiteral("class"), QStringLiteral("table grid-ready"));
    table->setAttribute(QStringLiteral("role"), QStringLiteral("grid"));
    DOMElement *deck = page.byId("deck");
    // The deck's script takes its template away, and puts the rest in a canvas.
    deck->removeChild(deck->querySelector(QStringLiteral(".template")));
    DOMElementPtr canvas = page.live->createElement(QStringLiteral("div"));
    canvas->setAttribute(QStringLiteral("style"), QStringLiteral("position: absolute"));
    // Every child moves into the canvas, the blank texts included.
    while (deck->firstChild())
        canvas->appendChild(deck->firstChild()->shared_from_this());
    deck->appendChild(canvas);
    QList<DOMElement *> steps;
    for (DOMNode *child = canvas->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement()) {
            static_cast<DOMElement *>(child)->setAttribute(QStringLiteral("class"), QStringLiteral("step future"));
            steps.append(static_cast<DOMElement *>(child));
        }
    }
    ASSERT_EQ(steps.size(), 2);
    // And decks that put their slides last, past the blanks the text has
    // after them, with their own controls where the slides stood or after
    // the blanks.
    QList<DOMElement *> decks;
    QList<DOMElementPtr> controls;
    for (const char *id : {"show", "show2"}) {
        DOMElement *show = page.byId(id);
        DOMElement *slides = static_cast<DOMElement *>(show->querySelector(QStringLiteral(".slides")));
        slides->setAttribute(QStringLiteral("style"), QStringLiteral("width: 960px"));
        DOMElementPtr control = page.live->createElement(QStringLiteral("div"));
        control->setAttribute(QStringLiteral("class"), QStringLiteral("controls"));
        // The first deck gets its controls where the slides stood, and the second gets them after
        // the blanks; both then move the slides last.
        if (decks.isEmpty())
            show->insertBefore(control, slides);
        else
            show->appendChild(control);
        show->appendChild(slides->shared_from_this());
        decks.append(slides);
        controls.append(control);
    }
    page.refresh();

    // Paired anew, as after a reload: each where the script put it.
    page.pairing.pair(text, *page.live);
    ASSERT_TRUE(page.pairing.isPaired());
    EXPECT_TRUE(page.pairing.sourceOf(table));
    EXPECT_TRUE(page.pairing.sourceOf(table->querySelector(QStringLiteral("td"))));
    // The wrappers are script-made, so they get no source.
    EXPECT_FALSE(page.pairing.sourceOf(frame.get()));
    EXPECT_FALSE(page.pairing.sourceOf(canvas.get()));
    for (DOMElement *step : steps) {
        ASSERT_TRUE(page.pairing.sourceOf(step));
        // Each step pairs with a div of the text, and its paragraph pairs too.
        EXPECT_EQ(static_cast<const DOMElement *>(page.pairing.sourceOf(step))->localName(), QStringLiteral("div"));
        EXPECT_TRUE(page.pairing.sourceOf(step->firstChild()));
    }
    // The two steps pair with different sources, not both with the first.
    EXPECT_NE(page.pairing.sourceOf(steps.at(0)), page.pairing.sourceOf(steps.at(1)));
    for (qsizetype i = 0; i < decks.size(); ++i) {
        EXPECT_TRUE(page.pairing.sourceOf(decks.at(i))) << i;
        EXPECT_TRUE(page.pairing.sourceOf(decks.at(i)->firstChild())) << i;
        EXPECT_FALSE(page.pairing.sourceOf(controls.at(i).get())) << i;
    }
    // With no edits noted, the file's text comes out unchanged.
    EXPECT_EQ(page.write(), text);

    // An edit of one of them is written at its place in the file.
    steps.at(1)->setAttribute(QStringLiteral("title"), QStringLiteral("t"));
    page.edits.noteAttribute(steps.at(1), QStringLiteral("title"), QString());
    QString expected = text;
    // The title goes into the second step's start tag at its place in the file, in the file's
    // double quotes.
    expected.replace(QStringLiteral("<div class=\"step\"><p>Two"), QStringLiteral("<div class=\"step\" title=\"t\"><p>Two"));
    EXPECT_EQ(page.write(), expected);
}

TEST(HTMLSourcePairing, RowsAScriptSortedAndPagedArePairedWithTheRowsOfTheirText)
{
    // A table widget takes every row out, leaving the blanks between them,
    // and puts back the page it shows, sorted.
    const QString text = QStringLiteral("<html><body><table><tbody>\n  <tr><td>b</td></tr>\n  <tr><td>c</td></tr>\n"
                                        "  <tr><td>a</td></tr>\n</tbody></table></body></html>");
    Fixture page(text);
    DOMNode *body = page.live->querySelector(QStringLiteral("tbody"));
    QList<DOMElement *> rows;
    for (DOMNode *child = body->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement())
            rows.append(static_cast<DOMElement *>(child));
    }
    ASSERT_EQ(rows.size(), 3);
    // Taking the rows out leaves the blanks that stood between them.
    for (DOMElement *row : rows)
        body->removeChild(row);
    rows.at(2)->setAttribute(QStringLiteral("class"), QStringLiteral("odd"));
    rows.at(0)->setAttribute(QStringLiteral("class"), QStringLiteral("even"));
    // The text's order is b, c, a. The page now shows a then b, each with a class the script gave
    // it.
    body->appendChild(rows.at(2)->shared_from_this());
    body->appendChild(rows.at(0)->shared_from_this());
    page.refresh();

    page.pairing.pair(text, *page.live);
    ASSERT_TRUE(page.pairing.isPaired());
    for (DOMElement *row : {rows.at(2), rows.at(0)}) {
        const DOMNode *source = page.pairing.sourceOf(row);
        ASSERT_TRUE(source) << row->textContent().toStdString();
        // Each row pairs with its own text, not with the row at its position in the file.
        EXPECT_EQ(source->textContent(), row->textContent());
    }
    // No edit is noted, so the file is unchanged.
    EXPECT_EQ(page.write(), text);
}

TEST(HTMLSourcePairing, APagedRowACellWasTakenOutOfIsPairedWithItsTextWrittenWithoutIt)
{
    // A table script shows two of four rows, sorted; the user takes a cell
    // out of one: its line goes from the text, while in the page the blanks
    // before and after it stay, side by side.
    const QString text = QStringLiteral("<html><body><table><tbody>\n"
                                        "  <tr>\n    <td>d</td>\n    <td>4</td>\n  </tr>\n"
                                        "  <tr>\n    <td>b</td>\n    <td>2</td>\n  </tr>\n"
                                        "  <tr>\n    <td>c</td>\n    <td>3</td>\n  </tr>\n"
                                        "  <tr>\n    <td>a</td>\n    <td>1</td>\n  </tr>\n"
                                        "</tbody></table></body></html>");
    Fixture page(text);
    DOMNode *body = page.live->querySelector(QStringLiteral("tbody"));
    QList<DOMElement *> rows;
    for (DOMNode *child = body->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement())
            rows.append(static_cast<DOMElement *>(child));
    }
    ASSERT_EQ(rows.size(), 4);
    for (DOMElement *row : rows) {
        body->removeChild(row);
        row->setAttribute(QStringLiteral("class"), QStringLiteral("odd"));
    }
    // The text's order is d, b, c, a, and the page shows the "a" row and then the "b" row.
    const QList<DOMElement *> shown{rows.at(3), rows.at(1)};
    for (DOMElement *row : shown)
        body->appendChild(row->shared_from_this());
    // The user takes the first cell out of the "b" row.
    rows.at(1)->removeChild(rows.at(1)->querySelector(QStringLiteral("td")));
    page.refresh();

    // The written text drops that cell's line, as the tree would write it.
    const QString written = QString(text).replace(QStringLiteral("    <td>b</td>\n"), QString());
    page.pairing.pair(written, *page.live);
    ASSERT_TRUE(page.pairing.isPaired());
    for (DOMElement *row : shown) {
        const DOMNode *source = page.pairing.sourceOf(row);
        ASSERT_TRUE(source) << row->textContent().toStdString();
        // The texts are compared simplified, since the live row still has the blanks before and
        // after the lost cell side by side.
        EXPECT_EQ(source->textContent().simplified(), row->textContent().simplified());
    }
}

TEST(HTMLSourcePairing, BlanksARemovalLeftSideBySideDrawNoElementFromItsText)
{
    // The tree took the first paragraph out, leaving the blanks before and
    // after it in the page, and moved a paragraph in last, after the blank
    // before the end tag; the text written has one blank between each.
    const QString text = QStringLiteral("<html><body><div id=\"msg\">\n    <p>Zero</p>\n    <p>One <b>x</b></p>\n</div>\n"
                                        "<div id=\"from\"><p>Two <b>y</b></p></div></body></html>");
    Fixture page(text);
    DOMElement *message = page.byId("msg");
    // The first paragraph goes, leaving the blanks before and after it in place.
    message->removeChild(message->querySelector(QStringLiteral("p")));
    DOMElement *moved = static_cast<DOMElement *>(page.byId("from")->firstChild());
    // The moved paragraph lands after the blank before </div>.
    message->appendChild(moved->shared_from_this());
    page.refresh();
    ASSERT_TRUE(message->firstChild()->isText() && message->firstChild()->nextSibling()->isText());

    const QString written = QStringLiteral("<html><body><div id=\"msg\">\n    <p>One <b>x</b></p>\n    <p>Two <b>y</b></p>\n</div>\n"
                                           "<div id=\"from\"></div></body></html>");
    page.pairing.pair(written, *page.live);
    ASSERT_TRUE(page.pairing.isPaired());
    for (const DOMNode *child = message->firstChild(); child; child = child->nextSibling()) {
        if (!child->isElement())
            continue;
        const DOMNode *source = page.pairing.sourceOf(child);
        ASSERT_TRUE(source) << child->textContent().toStdString();
        EXPECT_EQ(source->textContent(), child->textContent());
        // The last child is the bold element, and it also finds its source.
        EXPECT_TRUE(page.pairing.sourceOf(child->lastChild())) << child->textContent().toStdString();
    }
}

TEST(HTMLSourcePairing, RowsAScriptSortedAndPagedArePairedWithTheirOwnTextsWhereSomeKeepTheirOrder)
{
    // The script shows the first page of the rows sorted by name: some stand
    // in the order of the text, the others out of it.
    QString text = QStringLiteral("<html><body><table><tbody>\n");
    // The text's order is h, c, a, g, b, f, d, e.
    for (const char *name : {"h", "c", "a", "g", "b", "f", "d", "e"})
        text += QStringLiteral("  <tr><td>%1</td><td>1</td></tr>\n").arg(QLatin1String(name));
    text += QStringLiteral("</tbody></table></body></html>");
    Fixture page(text);
    DOMNode *body = page.live->querySelector(QStringLiteral("tbody"));
    QList<DOMElement *> rows;
    for (DOMNode *child = body->firstChild(); child; child = child->nextSibling()) {
        if (child->isElement())
            rows.append(static_cast<DOMElement *>(child));
    }
    for (DOMElement *row : rows)
        body->removeChild(row);
    // Sorted by text this gives a, b, c, d as the first four. In the text they stand at 2, 4, 1
    // and 6, so a, b and d keep their order and c does not.
    std::sort(rows.begin(), rows.end(), [](const DOMElement *a, const DOMElement *b) { return a->textContent() < b->textContent(); });
    for (qsizetype i = 0; i < 4; ++i) {
        rows.at(i)->setAttribute(QStringLiteral("class"), i % 2 ? QStringLiteral("even") : QStringLiteral("odd"));
        body->appendChild(rows.at(i)->shared_from_this());
    }
    page.refresh();

    page.pairing.pair(text, *page.live);
    ASSERT_TRUE(page.pairing.isPaired());
    for (qsizetype i = 0; i < 4; ++i) {
        const DOMNode *source = page.pairing.sourceOf(rows.at(i));
        ASSERT_TRUE(source) << rows.at(i)->textContent().toStdString();
        // Each row pairs with the text holding its own letter.
        EXPECT_EQ(source->textContent(), rows.at(i)->textContent());
    }
    // With no edits noted, the file is written as it was.
    EXPECT_EQ(page.write(), text);
}

} // namespace HTMLSourceWriterTest

namespace HTMLSourceWriterMinifiedTest {

TEST(HTMLSourceWriter, ANewNodeInAMinifiedPageIsWrittenMinified)
{
    const QString minified = QStringLiteral("<!DOCTYPE html><html><head><title>t</title></head><body><div id=main>"
                                            "<p id=second>Second</p></div></body></html>");
    // This reuses the writer tests' fixture on a page with no line breaks.
    HTMLSourceWriterTest::Fixture page(minified);
    DOMElementPtr added = page.live->createElement(QStringLiteral("p"));
    added->setTextContent(QStringLiteral("New"));
    page.byId("main")->insertBefore(added, page.byId("second")->nextSibling());
    page.edits.noteInserted(added.get());
    page.refresh();
    // The new paragraph follows its sibling with no line break or indent, since the page has none.
    EXPECT_EQ(page.write(), QString(minified).replace(QStringLiteral("<p id=second>Second</p>"),
                                                      QStringLiteral("<p id=second>Second</p><p>New</p>")));
}

} // namespace HTMLSourceWriterMinifiedTest

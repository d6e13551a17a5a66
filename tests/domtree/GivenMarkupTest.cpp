/*
 * Tests GivenMarkup, which parses pasted markup into nodes of a document and keeps each node's own
 * source text, re-indented relative to its first line. It also tests indentUnitOf, which reads a
 * page's unit of indentation from the blanks before its start tags, using the parser's source map.
 * partOf fetches a node's kept text, prefixes each later line with the given indent, and prints
 * "(none)" where no text is kept. A missing part therefore shows up as a plain string mismatch.
 */
#include "TestPrinters.h"

#include "domtree/GivenMarkup.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/html/HTMLParser.h"
#include "platform/web/html/HTMLSourceMap.h"

#include <gtest/gtest.h>

namespace GivenMarkupTest {

namespace {

// The part of the markup's node, indented for a place one level in.
std::string partOf(const GivenMarkup &markup, const DOMNode *node, const QString &indent = QStringLiteral("  "))
{
    // textOf returns null for a node the markup keeps no text for; the "(none)" string keeps that
    // case comparable instead of dereferencing null.
    const GivenText *part = markup.textOf(node);
    return part ? part->indented(indent).toStdString() : std::string("(none)");
}

} // namespace

TEST(GivenMarkup, EachNodeKeepsItsOwnTextWithItsLinesIndentedFromItsFirst)
{
    const std::shared_ptr<DOMDocument> document = DOMDocument::create();
    // Spaces in twos, single quotes, odd spacing and entities, a blank line.
    const GivenMarkup markup = GivenMarkup::parse(
        *document, QStringLiteral("\r\n    <ul  class='a'>\r\n      <li title = \"x&amp;y\">caf&eacute;</li>\r\n\r\n"
                                  "        <li>b</li>\r\n    </ul>\r\n    <p>t</p>  "));
    // The three top-level nodes are the list, the blank between it and the paragraph, and the
    // paragraph. The string's leading line break and trailing blanks yield no node of their own.
    ASSERT_EQ(markup.nodes().size(), 3);
    const DOMNode *list = markup.nodes().at(0).get();
    // Worked through: the list's first line stood at 4 spaces, and its items at 6 and 8. With a
    // unit of 2, they come back as one and two tabs after the "  " indent, and the closing tag at
    // 4 gets none. CRLF becomes \n, and the blank line gets no indent.
    EXPECT_EQ(partOf(markup, list),
              "<ul  class='a'>\n  \t<li title = \"x&amp;y\">caf&eacute;</li>\n\n  \t\t<li>b</li>\n  </ul>");
    // The list's first child is the blank text, so its next sibling is the first item; a one-line
    // part comes back with nothing prepended.
    EXPECT_EQ(partOf(markup, list->firstChild()->nextSibling()), "<li title = \"x&amp;y\">caf&eacute;</li>");
    EXPECT_EQ(partOf(markup, markup.nodes().at(2).get()), "<p>t</p>");
    // Without an indent the relative one stands alone.
    EXPECT_EQ(partOf(markup, list, QString()), "<ul  class='a'>\n\t<li title = \"x&amp;y\">caf&eacute;</li>\n\n\t\t<li>b</li>\n</ul>");
}

TEST(GivenMarkup, PreformattedTextTagsAndCommentsKeepTheirLinesAsTheyAre)
{
    const std::shared_ptr<DOMDocument> document = DOMDocument::create();
    const GivenMarkup markup = GivenMarkup::parse(
        *document, QStringLiteral("<div>\n\t<pre>\n  one\n\ttwo</pre>\n\t<a\n\t  href='x'>l</a><!--\n\tnote-->\n</div>"));
    ASSERT_EQ(markup.nodes().size(), 1);
    // "@" marks the lines that took the indent. The pre's inner lines, the second line of the a
    // tag and the comment's second line get none, and their tabs and spaces are copied as written.
    EXPECT_EQ(partOf(markup, markup.nodes().constFirst().get(), QStringLiteral("@")),
              "<div>\n@\t<pre>\n  one\n\ttwo</pre>\n@\t<a\n\t  href='x'>l</a><!--\n\tnote-->\n@</div>");
}

// #98: a page on one line, or with its line breaks in few places, has the
// unit of indentation it always had now that the reading looks back over
// the blanks before each start tag alone.
TEST(GivenMarkup, APageWithFewLineBreaksGetsTheIndentUnitItsLinesShow)
{
    // Each row names its case for the failure message and gives the page text and the unit
    // expected. Rows with no start tag beginning a line after blanks (no break, a break only at
    // the end, a lone CR, text before the tag) expect a tab.
    const struct
    {
        const char *name;
        QString text;
        QString unit;
    } rows[] = {
        {"NoLineBreakAtAll", QStringLiteral("<html><body><div><p>a</p><p>b</p></div></body></html>"), QStringLiteral("\t")},
        {"ABreakOnlyAtTheEnd", QStringLiteral("<html><body><div><p>a</p></div></body></html>\n"), QStringLiteral("\t")},
        {"ACRLFOnlyAtTheEnd", QStringLiteral("<div>  <p>a</p></div>\r\n"), QStringLiteral("\t")},
        {"Tabs", QStringLiteral("<div>\n\t\t<p>a</p>\n\t\t<p>b</p>\n</div>"), QStringLiteral("\t\t")},
        {"CRLFAndSpaces", QStringLiteral("<div>\r\n   <p>a</p>\r\n   <p>b</p>\r\n</div>\r\n"), QStringLiteral("   ")},
        {"CROnly", QStringLiteral("<div>\r  <p>a</p>\r</div>"), QStringLiteral("\t")},
        {"TextBeforeATagOnItsLine", QStringLiteral("<div>\n  x <p>a</p>\n</div>"), QStringLiteral("\t")},
        {"ATagAfterAnotherOnItsLine", QStringLiteral("<div>\n <p>a</p> <p>b</p><p>c</p>\n</div>"), QStringLiteral(" ")},
        {"AFormattedPartAfterALongLine",
         QStringLiteral("<html><body><div><p>a</p><p>b</p></div>\n<section>\n    <p>c</p>\n</section></body></html>"), QStringLiteral("    ")},
    };
    // Each row is parsed as the engine parses it, with a source map so that indentUnitOf can find
    // where each node's tags stand in the text.
    for (const auto &row : rows) {
        HTMLSourceMap map;
        const std::shared_ptr<DOMDocument> document = HTMLParser::parseDocument(row.text, Scripting::Enabled, &map);
        // The document's top-level children are the roots the unit is read under.
        QList<const DOMNode *> roots;
        for (const DOMNode *node = document->firstChild(); node; node = node->nextSibling())
            roots.append(node);
        EXPECT_EQ(GivenMarkup::indentUnitOf(row.text, roots, map).toStdString(), row.unit.toStdString()) << row.name;
    }
    // A one-line paste keeps each node's text as given.
    const std::shared_ptr<DOMDocument> document = DOMDocument::create();
    // A one-line paste has two leading blanks and a tab between the items. No line is indented
    // relative to another, so each text comes back unchanged, tab included.
    const GivenMarkup markup = GivenMarkup::parse(*document, QStringLiteral("  <ul><li>a</li>\t<li>b</li></ul>\n"));
    ASSERT_EQ(markup.nodes().size(), 1);
    const DOMNode *list = markup.nodes().constFirst().get();
    EXPECT_EQ(partOf(markup, list), "<ul><li>a</li>\t<li>b</li></ul>");
    // The ul's last child is the second item, since the tab between the items is a text node
    // before it.
    EXPECT_EQ(partOf(markup, list->lastChild()), "<li>b</li>");
}

} // namespace GivenMarkupTest

/*
 * Checks the code-assist text scanner on plain strings, with no view. It covers the word before a
 * caret for markup, CSS and values, where a name ends, and the tag around a caret. It also covers
 * how a caret position is classified into a code type, attribute name, current tag and tag text.
 * The helpers turn a string marked with "|" into a text and a caret, so each case reads as the
 * user would see it. The last test feeds in carets outside the text and a megabyte-long line, to
 * check that every function returns without reading out of range.
 */
#include "code/CodeAssistScanner.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The text with "|" at the caret.
std::pair<QString, int> caretIn(QString text)
{
    // Every marked string here holds one "|", and the caret is its index: "<div cl|></div>" gives
    // caret 7 in "<div cl></div>".
    const int caret = int(text.indexOf(u'|'));
    text.remove(caret, 1);
    return {text, caret};
}

// styleSheet defaults to false, so a caret is classified as if in a markup file unless a case asks
// for a style sheet.
int codeTypeOf(const QString &marked, bool styleSheet = false)
{
    const auto [text, caret] = caretIn(marked);
    return CodeAssistScanner::classify(text, caret, styleSheet).codeType;
}

} // namespace

TEST(CodeAssistScanner, WordsStopWhereEachKindOfWordEnds)
{
    // The markup word runs back from the caret to the blank, so caret 7 in "<div cl" gives "cl".
    EXPECT_EQ(CodeAssistScanner::word(u"<div cl", 7), QStringLiteral("cl"));
    EXPECT_EQ(CodeAssistScanner::word(u"<b>x", 4), QString()) << "a > first gives no word";
    EXPECT_EQ(CodeAssistScanner::word(u"abc", 3), QString()) << "the start of the text gives none";
    // The CSS word runs back to the brace and keeps the property, colon and blank ("color: re"),
    // while a "#" starts a word of its own, so caret 12 gives "#f0".
    EXPECT_EQ(CodeAssistScanner::cssWord(u"{ color: re", 11), QStringLiteral("color: re"));
    EXPECT_EQ(CodeAssistScanner::cssWord(u"{ color: #f0", 12), QStringLiteral("#f0"));
    // The value word starts right after the colon and keeps its blank, giving " re" rather than
    // "re".
    EXPECT_EQ(CodeAssistScanner::valueWord(u"{ color: re", 11), QStringLiteral(" re"));
}

TEST(CodeAssistScanner, ANameEndsAtABracketBlankSemicolonOrClosingQuote)
{
    // Each ended string stops on a ">", blank, tab, newline, semicolon or a value's closing quote.
    // Each going string stops inside a name, or right after an opening quote or colon, where a
    // name is still to come.
    for (const char16_t *ended : {u"<b>", u"<b ", u"<b\t", u"a\n", u"top:0;", u"<b c=\"d\"", u"<b c=\"\""})
        EXPECT_TRUE(CodeAssistScanner::endsName(ended, int(std::char_traits<char16_t>::length(ended))));
    for (const char16_t *going : {u"<b", u"<b c", u"<b c=\"", u"top:"})
        EXPECT_FALSE(CodeAssistScanner::endsName(going, int(std::char_traits<char16_t>::length(going))));
}

TEST(CodeAssistScanner, TagNamesAndTagTexts)
{
    // Caret 5 sits just after "<div" and gives its name. "a { <b" with no ">" gives none, while "{
    // <b>" at caret 4 gives "b".
    EXPECT_EQ(CodeAssistScanner::headForInsertionPoint(u"<div class=\"a\">", 5), QStringLiteral("div"));
    EXPECT_EQ(CodeAssistScanner::headForInsertionPoint(u"</div>", 3), QString()) << "a closing tag";
    EXPECT_EQ(CodeAssistScanner::headForInsertionPoint(u"a { <b", 6), QString());
    EXPECT_EQ(CodeAssistScanner::headForInsertionPoint(u"{ <b>", 4), QStringLiteral("b"));
    // Inside a tag that has a ">", the whole tag from "<" through ">" comes back. A caret past the
    // ">", or a tag never closed, gives an empty string.
    EXPECT_EQ(CodeAssistScanner::parentTagText(u"<a href=\"x\">", 4), QStringLiteral("<a href=\"x\">"));
    EXPECT_EQ(CodeAssistScanner::parentTagText(u"<a>text", 5), QString());
    EXPECT_EQ(CodeAssistScanner::parentTagText(u"<a href", 4), QString()) << "no > after it";
}

TEST(CodeAssistScanner, ClassifiesMarkupStyleSheetsAndScripts)
{
    // The expected type is 1 after a "<" at a line start and 2 after a tag's name inside it. -1
    // means no list, as for text between tags or right after an opening style or script tag.
    EXPECT_EQ(codeTypeOf(QStringLiteral("<p>\n<|")), 1);
    EXPECT_EQ(codeTypeOf(QStringLiteral("<div cl|></div>")), 2);
    EXPECT_EQ(codeTypeOf(QStringLiteral("<p>hello wor|</p>")), -1) << "text between tags";
    EXPECT_EQ(codeTypeOf(QStringLiteral("<style>|")), -1);
    EXPECT_EQ(codeTypeOf(QStringLiteral("<script>|")), -1);
    // A caret in a rule body expects 4 whether or not the file is a style sheet. Braces after "="
    // expect 6 instead, and a caret past a closed rule expects -1.
    EXPECT_EQ(codeTypeOf(QStringLiteral("a {\n\tco|\n}"), true), 4);
    EXPECT_EQ(codeTypeOf(QStringLiteral("a {\n\tco|\n}"), false), 4) << "braces outside tags";
    EXPECT_EQ(codeTypeOf(QStringLiteral("var o = {\n\ta|\n}")), 6);
    EXPECT_EQ(codeTypeOf(QStringLiteral("a {}\nb|"), true), -1);

    // The attribute name keeps its leading blank (" class"), and the tag text is the whole tag
    // with the "|" removed.
    const auto [text, caret] = caretIn(QStringLiteral("<div id=\"a\" class=\"|\"></div>"));
    const CodeAssistScanner::Classification found = CodeAssistScanner::classify(text, caret, false);
    EXPECT_EQ(found.attributeName, QStringLiteral(" class"));
    EXPECT_EQ(found.currentTag, QStringLiteral("div"));
    EXPECT_EQ(found.tagText, QStringLiteral("<div id=\"a\" class=\"\">"));
}

TEST(CodeAssistScanner, BadInputNeverReadsOutsideTheText)
{
    // Every caret of every text, the ends and beyond included.
    const QStringList texts = {
        QString(), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""), QStringLiteral("{"),
        QStringLiteral("}"), QStringLiteral("=\""), QStringLiteral("<a b=\""), QStringLiteral("</"),
        QStringLiteral("#"), QStringLiteral("\n\n"), QStringLiteral("a{=}<\"</>:;#"),
    };
    for (const QString &text : texts) {
        // Carets run from two before the start to two past the end, so negative and too-large
        // values reach every function. Their results are ignored; only returning matters.
        for (int caret = -2; caret <= text.size() + 2; ++caret) {
            CodeAssistScanner::word(text, caret);
            CodeAssistScanner::cssWord(text, caret);
            CodeAssistScanner::valueWord(text, caret);
            CodeAssistScanner::headForInsertionPoint(text, caret);
            CodeAssistScanner::parentTagText(text, caret);
            CodeAssistScanner::endsName(text, caret);
            CodeAssistScanner::classify(text, caret, false);
            CodeAssistScanner::classify(text, caret, true);
        }
    }
    // An empty text at caret 0, and caret 9 in a two-character text, both classify as -1.
    EXPECT_EQ(CodeAssistScanner::classify(QString(), 0, false).codeType, -1);
    EXPECT_EQ(CodeAssistScanner::classify(QStringLiteral("<a"), 9, false).codeType, -1);

    // A one-megabyte line with unbalanced marks, caret at both ends and in
    // the middle.
    QString line = QStringLiteral("<div class=\"x {").repeated(1) + QString(1 << 20, u'a') + QStringLiteral("\" <");
    // Carets at the start, the middle and the end of a line of more than 1,048,576 characters,
    // holding a quote and a brace that are never closed.
    for (int caret : {0, int(line.size()) / 2, int(line.size())}) {
        CodeAssistScanner::classify(line, caret, false);
        CodeAssistScanner::word(line, caret);
    }
    // At the end, the line's last "<" gives type 1, as a fresh "<" does, despite the unclosed
    // quote and brace before it.
    EXPECT_EQ(CodeAssistScanner::classify(line, int(line.size()), false).codeType, 1);
}

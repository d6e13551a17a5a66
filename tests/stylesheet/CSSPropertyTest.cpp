/*
 * Checks how CSSProperty handles property names and shorthand values, and the StringCSSValue and
 * StringVendarPrefix helpers it relies on. Two local helpers turn a parsed shorthand into text
 * that tests can compare. split lists every longhand as key=value, and side groups the longhands
 * in threes, in the order shortHandMap gives. Both return nil when valueMap gives no map, so a
 * refused value is checked by plain string equality like any other result. The last tests run
 * compactedEdit and keptEdit over tables of before, after and expected text, and each failure
 * names its row.
 */
#include "stylesheet/CSSProperty.h"
#include "stylesheet/StringCSSValue.h"
#include "stylesheet/StringVendarPrefix.h"

#include "StyleSheetTestUtil.h"

#include <gtest/gtest.h>

namespace {

// "key=value" pairs of a shorthand's longhands, in key order; "nil" when refused.
QString split(const QString &name, const QString &value)
{
    // The pairs come out in the map's own iteration order, which the expected strings show is
    // sorted by key, not the shorthand's side order.
    const std::optional<CSSValueMap> map = CSSProperty(name, value).valueMap();
    if (!map)
        return u"nil"_qs;
    QStringList pairs;
    for (auto it = map->cbegin(); it != map->cend(); ++it)
        pairs.append(it.key() + u'=' + it.value());
    return pairs.join(u' ');
}

// The three longhands of a side shorthand as "style width color"; of
// "border", those of each side, which must agree.
QString side(const QString &name, const QString &value)
{
    const std::optional<CSSValueMap> map = CSSProperty(name, value).valueMap();
    if (!map)
        return u"nil"_qs;
    // The key list decides the grouping: each run of three keys is one side, read as style, width
    // and color. A side shorthand gives one group and border gives four.
    const QStringList keys = CSSProperty::shortHandMap().value(name);
    QStringList sides;
    for (qsizetype first = 0; first < keys.size(); first += 3) {
        QStringList values;
        for (const QString &key : keys.mid(first, 3))
            values.append(map->value(key));
        sides.append(values.join(u' '));
    }
    // For border, four equal groups collapse to one and that group is returned. For example, "1px
    // solid red" gives "solid 1px red" four times, which becomes one. Any side that differs gives
    // the marker instead.
    sides.removeDuplicates();
    return sides.size() == 1 ? sides.first() : u"sides differ"_qs;
}

} // namespace

TEST(CSSProperty, KnowsItsShorthandsAndTheirParsers)
{
    EXPECT_TRUE(CSSProperty(u"margin"_qs, {}).isShartHand());
    EXPECT_FALSE(CSSProperty(u"font"_qs, {}).isShartHand());
    EXPECT_FALSE(CSSProperty(u"margin-top"_qs, {}).isShartHand());
    // "border" sets the four sides: it lists the longhands of each (#72).
    EXPECT_EQ(CSSProperty::shortHandMap().value(u"border"_qs),
              CSSProperty::shortHandMap().value(u"border-top"_qs) + CSSProperty::shortHandMap().value(u"border-right"_qs)
                  + CSSProperty::shortHandMap().value(u"border-bottom"_qs) + CSSProperty::shortHandMap().value(u"border-left"_qs));
    // Parser lookup is case-sensitive, so "Margin" finds none.
    EXPECT_EQ(CSSProperty::getValueParser(u"Margin"_qs), nullptr);
    EXPECT_NE(CSSProperty::getValueParser(u"font"_qs), nullptr);
    // color has no longhands, so it yields no map at all rather than an empty one.
    EXPECT_EQ(CSSProperty(u"color"_qs, u"red"_qs).valueMap(), std::nullopt);
    // description joins the name and the value with ": " and keeps "!important" as written.
    EXPECT_EQ(CSSProperty(u"font-size"_qs, u"12px !important"_qs).description(),
              u"font-size: 12px !important"_qs);
}

TEST(CSSProperty, NamesSplitIntoPrefixAndShorthand)
{
    EXPECT_EQ(CSSProperty(u"-webkit-transition"_qs, {}).prefix(), QString());
    // An empty prefix and no prefix are different results: color has none (nullopt), while the
    // vendor-prefixed name gives an empty string.
    EXPECT_EQ(CSSProperty(u"border-top-width"_qs, {}).prefix(), u"border"_qs);
    EXPECT_EQ(CSSProperty(u"color"_qs, {}).prefix(), std::nullopt);
    EXPECT_EQ(CSSProperty(u"margin-top"_qs, {}).shortHandName(), u"margin"_qs);
    EXPECT_EQ(CSSProperty(u"border-top-width"_qs, {}).shortHandName(), u"border"_qs);
    EXPECT_EQ(CSSProperty(u"border-left-color"_qs, {}).shortHandName(), u"border"_qs);
    EXPECT_FALSE(CSSProperty(u"border-top-left-radius"_qs, {}).hasShartHand());
    EXPECT_EQ(CSSProperty(u"-moz-box-shadow"_qs, {}).formalName(), u"box-shadow"_qs);
}

TEST(CSSProperty, BoxShorthandsFillTheSidesByWordCount)
{
    // With two words, top and bottom take the first word and left and right take the second.
    EXPECT_EQ(split(u"margin"_qs, u"1px 2px"_qs),
              u"margin-bottom=1px margin-left=2px margin-right=2px margin-top=1px"_qs);
    EXPECT_EQ(split(u"margin"_qs, u"1px 2px !important"_qs), split(u"margin"_qs, u"1px 2px"_qs));
    // margin uses the first four words and drops the fifth, yet padding refuses the same five
    // words.
    EXPECT_EQ(split(u"margin"_qs, u"1px 2px 3px 4px 5px"_qs),
              u"margin-bottom=3px margin-left=4px margin-right=2px margin-top=1px"_qs);
    EXPECT_EQ(split(u"padding"_qs, u"1px 2px 3px 4px 5px"_qs), u"nil"_qs);
    // A bare "!important" leaves no word once it is stripped, so the value is refused.
    EXPECT_EQ(split(u"margin"_qs, u"!important"_qs), u"nil"_qs);
    // With three words, top-left takes 1px, top-right and bottom-left take 2px, and bottom-right
    // takes 3px.
    EXPECT_EQ(split(u"border-radius"_qs, u"1px 2px 3px"_qs),
              u"border-bottom-left-radius=2px border-bottom-right-radius=3px "
              "border-top-left-radius=1px border-top-right-radius=2px"_qs);
}

// #77: values were split at single blanks, so "calc(0.25rem - 1px) 0" gave
// four words and two blanks an empty one: the rules panel showed longhands
// with empty or broken values. A value that does not split gives none.
TEST(CSSProperty, ShorthandsSplitAsCSSDoesOrNotAtAll)
{
    // Any run of blanks, tabs or newlines separates words, so extra whitespace changes nothing.
    EXPECT_EQ(split(u"margin"_qs, u"1px  2px"_qs), split(u"margin"_qs, u"1px 2px"_qs));
    EXPECT_EQ(split(u"padding"_qs, u"1px\n\t2px"_qs), split(u"padding"_qs, u"1px 2px"_qs));
    // A parenthesised group is one word even when it holds blanks, so calc(...) fills a single
    // side.
    EXPECT_EQ(split(u"border-radius"_qs, u"calc(0.25rem - 1px) calc(0.25rem - 1px) 0 0"_qs),
              u"border-bottom-left-radius=0 border-bottom-right-radius=0 "
              "border-top-left-radius=calc(0.25rem - 1px) border-top-right-radius=calc(0.25rem - 1px)"_qs);
    // "!important" written straight after the last word is still removed.
    EXPECT_EQ(split(u"margin"_qs, u"calc(-0.5 * (1rem + 2px)) auto!important"_qs),
              u"margin-bottom=calc(-0.5 * (1rem + 2px)) margin-left=auto margin-right=auto "
              "margin-top=calc(-0.5 * (1rem + 2px))"_qs);
    // Each of these is refused as a whole: var() whose word count is unknown, a slash in
    // border-radius, six words, and a value of blanks only.
    for (const auto &[name, value] : {std::pair{u"padding"_qs, u"var(--y) var(--x)"_qs},
                                      std::pair{u"margin"_qs, u"var(--gap)"_qs},
                                      std::pair{u"border-radius"_qs, u"10px / 5px"_qs},
                                      std::pair{u"border-radius"_qs, u"10px/5px 2px"_qs},
                                      std::pair{u"margin"_qs, u"1px 2px 3px 4px 5px 6px"_qs},
                                      std::pair{u"margin"_qs, u" "_qs}})
        EXPECT_EQ(split(name, value), u"nil"_qs) << name.toStdString() << ": " << value.toStdString();
    // var() can stand for any kind of word, so a side shorthand that holds one is refused.
    EXPECT_EQ(side(u"border-top"_qs, u"var(--w) solid var(--c)"_qs), u"nil"_qs);
    // The commas and blanks inside rgba() stay in the color word, and the four sides agree.
    EXPECT_EQ(side(u"border"_qs, u"1px solid rgba(0, 0, 0, 0.125)"_qs), u"solid 1px rgba(0, 0, 0, 0.125)"_qs);
    // The blank inside the quoted url stays inside the group. The missing marker type is filled
    // with disc.
    EXPECT_EQ(side(u"list-style"_qs, u"url(\"a b.png\")  inside"_qs), u"disc inside url(\"a b.png\")"_qs);
}

// The side shorthands used to assign words by position, so "1px solid red"
// gave the style "1px".
TEST(CSSProperty, SideShorthandsAssignWordsByKindInAnyOrder)
{
    // Each word is placed by its kind, not its position, and the output is always style, width,
    // color.
    EXPECT_EQ(side(u"border-top"_qs, u"solid 1px red"_qs), u"solid 1px red"_qs);
    EXPECT_EQ(side(u"border"_qs, u"1px solid red"_qs), u"solid 1px red"_qs);
    EXPECT_EQ(side(u"border-left"_qs, u"#fff dashed thick"_qs), u"dashed thick #fff"_qs);
    EXPECT_EQ(side(u"border-bottom"_qs, u"2px solid rgb(0, 0, 0) !important"_qs),
              u"solid 2px rgb(0, 0, 0)"_qs);
    // A lone "0" is a width. The style then defaults to none and the color to currentcolor.
    EXPECT_EQ(side(u"border-right"_qs, u"0"_qs), u"none 0 currentcolor"_qs);
    // A lone "none" is the style, and the width defaults to medium.
    EXPECT_EQ(side(u"border"_qs, u"none"_qs), u"none medium currentcolor"_qs);
    // inherit is copied to all three longhands.
    EXPECT_EQ(side(u"border"_qs, u"inherit"_qs), u"inherit inherit inherit"_qs);
    EXPECT_EQ(side(u"outline"_qs, u"Highlight auto 3px"_qs), u"auto 3px Highlight"_qs);
    EXPECT_EQ(side(u"border"_qs, u"auto 3px blue"_qs), u"nil"_qs);
    // More than three words, two of one kind, or a word of no kind refuse the value.
    EXPECT_EQ(side(u"border-top"_qs, u"solid 1px red green"_qs), u"nil"_qs);
    // Two words of one kind refuse the value.
    EXPECT_EQ(side(u"border-top"_qs, u"1px 2px"_qs), u"nil"_qs);
    EXPECT_EQ(side(u"border-top"_qs, u"var(--w) solid"_qs), u"nil"_qs);
}

TEST(CSSProperty, ListStyleAssignsWordsByKind)
{
    // The output order is type, position, image, and a missing position defaults to outside.
    EXPECT_EQ(side(u"list-style"_qs, u"inside square"_qs), u"square inside none"_qs);
    EXPECT_EQ(side(u"list-style"_qs, u"url(a.png) outside"_qs), u"disc outside url(a.png)"_qs);
    // A lone none sets both the type and the image to none.
    EXPECT_EQ(side(u"list-style"_qs, u"none"_qs), u"none outside none"_qs);
    EXPECT_EQ(side(u"list-style"_qs, u"none url(a.png)"_qs), u"none outside url(a.png)"_qs);
    EXPECT_EQ(side(u"list-style"_qs, u"square none"_qs), u"square outside none"_qs);
    // none has no free slot left beside both a type and an image, so the value is refused.
    EXPECT_EQ(side(u"list-style"_qs, u"square none url(a.png)"_qs), u"nil"_qs);
    EXPECT_EQ(side(u"list-style"_qs, u"inside outside"_qs), u"nil"_qs);
}

TEST(CSSProperty, FontAndBackgroundFillTheirKeysByCountOnly)
{
    EXPECT_EQ(
        split(u"font"_qs, u"italic bold 12px arial"_qs),
        u"font-family=italic font-size=arial font-style=italic font-valiant=bold font-weight=12px "
        "line-height=italic"_qs);
    EXPECT_EQ(split(u"font"_qs, u"a b c d e"_qs), u"nil"_qs);
    const std::optional<CSSValueMap> background
        = CSSProperty(u"background"_qs, u"red"_qs).valueMap();
    ASSERT_TRUE(background.has_value());
    // A single word fills all ten background longhands.
    EXPECT_EQ(background->size(), 10);
    EXPECT_EQ(background->value(u"background-positionY"_qs), u"red"_qs);
    EXPECT_EQ(split(u"background"_qs, u"a b c d e"_qs), u"nil"_qs);
}

TEST(CSSProperty, ValueWordsKeepParenthesisedGroupsTogether)
{
    using StringCSSValue::getValues;
    EXPECT_EQ(getValues(u"1px solid rgb(0, 0, 0)"_qs),
              (QStringList{u"1px"_qs, u"solid"_qs, u"rgb(0, 0, 0)"_qs}));
    EXPECT_EQ(getValues(u"rgb(0, 0, 0) 1px solid"_qs),
              (QStringList{u"rgb(0, 0, 0)"_qs, u"1px"_qs, u"solid"_qs}));
    // A group with no closing parenthesis is dropped, leaving only the words before it.
    EXPECT_EQ(getValues(u"a rgb(0,"_qs), QStringList{u"a"_qs});
}

TEST(CSSProperty, AnEditForAMinifiedSheetLosesTheOptionalBlanksOfWhatItChangedOnly)
{
    using StringCSSValue::compactedEdit;
    struct Row
    {
        const char *before;
        const char *after;
        const char *compact;
    };
    // Each row gives the value before the edit, the edited value and the expected result. Blanks
    // inside a changed part are dropped only where the sheet wrote that part without them.
    for (const Row &row :
         {Row{"#fff", "rgb(250, 235, 215)", "rgb(250,235,215)"},
          Row{"linear-gradient(180deg,#4e73df 10%,#224abe 100%)",
              "linear-gradient(180deg,rgba(0, 0, 255, 0.50) 10%,#224abe 100%)",
              "linear-gradient(180deg,rgba(0,0,255,0.50) 10%,#224abe 100%)"},
          // What was not changed keeps its blanks; the blanks CSS needs stay.
          Row{"0 1px rgba(0, 0, 0, .5), 0 0 2px red", "0 2px rgba(0, 0, 0, .5), 0 0 2px red", "0 2px rgba(0, 0, 0, .5), 0 0 2px red"},
          Row{"", "calc(1px + 2px) url( \"a, b\" )", "calc(1px + 2px) url(\"a, b\")"},
          Row{"red", "red", "red"},
          // "!important" follows the value without a blank, as the sheet wrote it (#72).
          Row{"#5a5c69!important", "#aabbcc !important", "#aabbcc!important"},
          Row{"0 .15rem 1.75rem 0 rgba(58,59,69,.15)!important", "0 .15rem 2rem 0 rgba(58,59,69,.15) !important",
              "0 .15rem 2rem 0 rgba(58,59,69,.15)!important"},
          Row{"1px", "1px !important", "1px!important"},
          Row{"red !important", "blue !important", "blue !important"}}) {
        // The !important rows show the rule: the blank before it is kept only when the before
        // value had that blank, as in "red !important". Otherwise it is removed, even when before
        // had no !important.
        EXPECT_EQ(compactedEdit(QString::fromLatin1(row.before), QString::fromLatin1(row.after)), QString::fromLatin1(row.compact))
            << row.after;
    }
}

// An editor's value over the value it was given: what it did not change keeps its bytes (#99).
TEST(CSSProperty, AnEditKeepsTheTextOfEveryMemberPartAndSeparatorItLeftAlone)
{
    using StringCSSValue::keptEdit;
    struct Row
    {
        const char *name;
        const char *before;
        const char *after;
        const char *kept;
    };
    // Each row names its case. Members and parts that compare equal without regard to case or
    // optional blanks keep the before text. For example, "16PX RGBA(0,0,0,.5)" survives the
    // editor's lower-cased form.
    for (const Row &row : {
             Row{"one layer of two", "0 1px 3px rgba(0, 0, 0, 0.24), 0  8px 16PX RGBA(0,0,0,.5)",
                 "0 1px 5px rgba(0, 0, 0, 0.24),0 8px 16px rgba(0,0,0,0.5)",
                 "0 1px 5px rgba(0, 0, 0, 0.24), 0  8px 16PX RGBA(0,0,0,.5)"},
             Row{"an argument of a function", "Rotate( 10DEG ) scale(1.50)", "rotate(12deg) scale(1.5)",
                 "Rotate( 12deg ) scale(1.50)"},
             Row{"a stop", "linear-gradient(To Right,#FFF 0%,\n  red 50% , BLUE)", "linear-gradient(to right, #fff 0%, green 50%, blue)",
                 "linear-gradient(To Right,#FFF 0%,\n  green 50% , BLUE)"},
             Row{"a member added", "opacity 1S EASE,\n    color .5s", "opacity 1s ease, color 0.5s, top 2s",
                 "opacity 1S EASE,\n    color .5s,\n    top 2s"},
             Row{"a member added to one", "1px 1px RED", "1px 1px red,2px 2px 2px #000000", "1px 1px RED, 2px 2px 2px #000000"},
             Row{"a member taken out", "a 1s, b 2s , c 3s", "a 1s,c 3s", "a 1s, c 3s"},
             Row{"a part added", "0 0 2px Red", "0 0 2px red inset", "0 0 2px Red inset"},
             Row{"a part taken out", "inset 0  0 2px Red", "0 0 2px red", "0  0 2px Red"},
             Row{"parts written together", "12PX/1.5 Arial", "14px/1.5 arial", "14px/1.5 Arial"},
             Row{"comments and quotes", "\"Helvetica Neue\" /* x */, Arial,SANS-SERIF", "'Helvetica Neue', Georgia, sans-serif",
                 "\"Helvetica Neue\" /* x */, Georgia,SANS-SERIF"},
             Row{"a url's case is its own", "url(A.png), url(b.png)", "url(a.png), url(b.png)", "url(a.png), url(b.png)"},
             Row{"quoted text's case is its own", "\"A\"", "\"a\"", "\"a\""},
             Row{"nothing before", "", "1px 1px red", "1px 1px red"},
             Row{"nothing in common", "none", "1px 1px red,2px 2px blue", "1px 1px red,2px 2px blue"},
             Row{"unchanged", "BLUR( 2PX )", "blur(2px)", "BLUR( 2PX )"},
         }) {
        // Added members take the separator used before, such as ",\n    ". A url or quoted text
        // whose case differs counts as changed and takes the new text.
        EXPECT_EQ(keptEdit(QString::fromLatin1(row.before), QString::fromLatin1(row.after)), QString::fromLatin1(row.kept))
            << row.name;
    }
}

TEST(CSSProperty, VendorPrefixesAreADashAWordAndADash)
{
    using namespace StringVendarPrefix;
    EXPECT_EQ(formalPropertyName(u"color"_qs), u"color"_qs);
    EXPECT_EQ(prefix(u"color"_qs), QString());
    EXPECT_EQ(formalPropertyName(u"-webkit-box-shadow"_qs), u"box-shadow"_qs);
    EXPECT_EQ(prefix(u"-moz-transition"_qs), u"-moz-"_qs);
    EXPECT_EQ(formalPropertyName(u"-webkit-transform 1s"_qs), u"transform 1s"_qs);
    // "-webkit" has no closing dash, and the expected formal name is empty.
    EXPECT_EQ(formalPropertyName(u"-webkit"_qs), QString());
    // A custom property's double dash and a negative number like "-1px" are not taken as prefixes.
    EXPECT_EQ(formalPropertyName(u"--main-color"_qs), u"--main-color"_qs);
    EXPECT_EQ(formalPropertyName(u"-1px"_qs), u"-1px"_qs);
    EXPECT_EQ(prefix(u"--x"_qs), QString());
}

/*
 * Tests that the sheet writer gives new text the layout of the sheet it goes into, and that
 * StyleSheetLayout::of reads that layout from the items near an offset. The first namespace lays
 * one template sheet out in five ways, runs each edit from creations() on it through writtenAfter,
 * and compares the result with the expected text laid out the same way. It also checks a sheet
 * made of two layouts, an empty sheet, and sheets with few line breaks, using the one-line form
 * from described. The second namespace reads framework excerpts from data/layout, checks their
 * layout at the start, middle and end, and edits uikit.css expecting its bytes back. Every layout
 * read needs the model read from the text first, then a StyleSheetSource built from that same text
 * and the model's list.
 */
#include "WriterTestUtil.h"

#include "cssrules/StyleSheetLayout.h"
#include "cssrules/StyleSheetSource.h"
#include "cssrules/StyleSheetWriter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace StyleSheetLayoutTest {

using namespace WriterTestUtil;

// A sheet in one layout: formatted ones from a template where "U" stands
// for one level of indentation, minified ones as they are.
struct SheetLayout
{
    // Used by PrintTo and by the instantiation's name lambda, so it must be a valid test name.
    const char *name;
    // Text that replaces each "U" of a template, for example "  " or "\t".
    const char *unit; // null for the minified sheet
    // When set, every LF of the laid-out template becomes CRLF, blank-line gaps included.
    bool crlf = false;
};

// gtest finds this by argument-dependent lookup and prints only the name in failure messages,
// instead of the raw bytes of the struct.
void PrintTo(const SheetLayout &layout, std::ostream *out)
{
    *out << layout.name;
}

// The text of the template in the layout.
QString laidOut(const SheetLayout &layout, QString formatted, const QString &minified)
{
    // A minified sheet has no template form, so the minified text is returned unchanged and crlf
    // is ignored.
    if (!layout.unit)
        return minified;
    // Every capital U is taken as indentation, so templates must hold no other capital U; "UUtop"
    // with unit "  " becomes "    top".
    formatted.replace(u'U', QString::fromLatin1(layout.unit));
    // This runs after the units are put in, and no unit contains a line break, so the order of the
    // two replacements does not change the result.
    if (layout.crlf)
        formatted.replace(u'\n', QStringLiteral("\r\n"));
    return formatted;
}

// Rules are separated by one blank line and the text ends in a single LF, with a media block, a
// keyframes block and an empty rule last.
const QString kFormatted = QStringLiteral(".a {\nUcolor: red;\nUtop: 0;\n}\n\n"
                                          "@media (min-width: 1px) {\nU.m {\nUUtop: 0;\nU}\n}\n\n"
                                          "@keyframes k {\nU0% {\nUUopacity: 0;\nU}\nU100% {\nUUopacity: 1;\nU}\n}\n\n"
                                          ".empty {\n}\n");
// The same rules with no blanks, no last semicolons and a single trailing LF.
const QString kMinified = QStringLiteral(".a{color:red;top:0}@media (min-width:1px){.m{top:0}}"
                                         "@keyframes k{0%{opacity:0}100%{opacity:1}}.empty{}\n");

// One kind of text an edit creates: the edit of the model, and the sheet
// it leaves (template and minified, as the sheets above).
struct Creation
{
    const char *name;
    // Applied to a model read from the laid-out template before the write.
    std::function<void(SheetModel &)> edit;
    // Template of the whole sheet after the edit, laid out by laidOut just like kFormatted.
    QString formatted;
    QString minified;
};

// An item put into the model's list right after another.
StyleDeclarationPtr addAfter(SheetModel &model, const QString &after, int type, const QString &selector,
                             const QList<std::pair<QString, QString>> &properties, int childIndex)
{
    // The new item is taken off the end of the list and put back right after the item whose
    // selector is after, so in the list it stands inside the same block as that item.
    const StyleDeclarationPtr item = model.add(type, selector, properties, true);
    // Position among the block's children: .n after .m in the media block is 1, and 50% after 0%
    // in the keyframes block is 1.
    item->setChildIndex(childIndex);
    model.list.removeLast();
    model.list.insert(model.list.indexOf(model.withSelector(after)) + 1, item);
    // The file is given the reordered list so that it and model.list agree before the write.
    model.file.setStyleDeclarations(model.list);
    return item;
}

void addDeclaration(SheetModel &model, const QString &selector, const QString &name, const QString &value)
{
    // The new declaration is appended after the rule's existing ones. Marking the rule modified is
    // what makes the writer rewrite it.
    const StyleDeclarationPtr rule = model.withSelector(selector);
    const CSSPropertyPtr property = std::make_shared<CSSProperty>(name, value);
    property->setEnabled(true);
    rule->properties().append(property);
    rule->setModified(true);
}

// Each expected text is the template with a single replace at the place the new text goes, so the
// rest of the sheet must come out byte for byte.
QList<Creation> creations()
{
    return {
        {"ARuleAtTheTopLevel",
         [](SheetModel &model) {
             // A top-level rule goes after .empty, the last item, separated from it by the sheet's
             // rule gap.
             model.add(RuleType::Style, QStringLiteral(".n"),
                       {{QStringLiteral("margin"), QStringLiteral("0")}, {QStringLiteral("padding"), QStringLiteral("1px")}});
         },
         QString(kFormatted).replace(QStringLiteral(".empty {\n}"), QStringLiteral(".empty {\n}\n\n.n {\nUmargin: 0;\nUpadding: 1px;\n}")),
         QString(kMinified).replace(QStringLiteral(".empty{}"), QStringLiteral(".empty{}.n{margin:0;padding:1px}"))},
        {"ARuleInsideAMediaBlock",
         [](SheetModel &model) {
             // .n is placed after .m inside the media block and must take one level of indentation
             // more than a top-level rule.
             addAfter(model, QStringLiteral(".m"), RuleType::Style, QStringLiteral(".n"), {{QStringLiteral("left"), QStringLiteral("0")}}, 1);
         },
         QString(kFormatted).replace(QStringLiteral("UUtop: 0;\nU}\n}"), QStringLiteral("UUtop: 0;\nU}\nU.n {\nUUleft: 0;\nU}\n}")),
         QString(kMinified).replace(QStringLiteral(".m{top:0}"), QStringLiteral(".m{top:0}.n{left:0}"))},
        {"AKeyframe",
         [](SheetModel &model) {
             // The new keyframe lands between 0% and 100%, written at the keyframe's nesting
             // level.
             addAfter(model, QStringLiteral("0%"), RuleType::Keyframe, QStringLiteral("50%"),
                      {{QStringLiteral("opacity"), QStringLiteral(".5")}}, 1);
         },
         QString(kFormatted).replace(QStringLiteral("UUopacity: 0;\nU}"), QStringLiteral("UUopacity: 0;\nU}\nU50% {\nUUopacity: .5;\nU}")),
         QString(kMinified).replace(QStringLiteral("0%{opacity:0}"), QStringLiteral("0%{opacity:0}50%{opacity:.5}"))},
        {"ADeclarationOfAnEmptyRule",
         [](SheetModel &model) { addDeclaration(model, QStringLiteral(".empty"), QStringLiteral("top"), QStringLiteral("1px")); },
         QString(kFormatted).replace(QStringLiteral(".empty {\n}"), QStringLiteral(".empty {\nUtop: 1px;\n}")),
         QString(kMinified).replace(QStringLiteral(".empty{}"), QStringLiteral(".empty{top:1px}"))},
        {"ADeclarationAfterTheOthers",
         [](SheetModel &model) { addDeclaration(model, QStringLiteral(".a"), QStringLiteral("left"), QStringLiteral("2px")); },
         QString(kFormatted).replace(QStringLiteral("Utop: 0;\n}"), QStringLiteral("Utop: 0;\nUleft: 2px;\n}")),
         QString(kMinified).replace(QStringLiteral(".a{color:red;top:0}"), QStringLiteral(".a{color:red;top:0;left:2px}"))},
        {"AMediaBlock",
         [](SheetModel &model) {
             // The block is added first and the rule right after it, so the rule is expected
             // inside the block.
             model.add(RuleType::Media, QStringLiteral("@media print"));
             model.add(RuleType::Style, QStringLiteral(".p"), {{QStringLiteral("top"), QStringLiteral("0")}}, true);
         },
         kFormatted + QStringLiteral("\n@media print {\nU.p {\nUUtop: 0;\nU}\n}\n"),
         QString(kMinified).replace(QStringLiteral(".empty{}"), QStringLiteral(".empty{}@media print{.p{top:0}}"))},
        {"AKeyframesBlock",
         [](SheetModel &model) {
             model.add(RuleType::Keyframes, QStringLiteral("@keyframes n"));
             model.add(RuleType::Keyframe, QStringLiteral("0%"), {{QStringLiteral("opacity"), QStringLiteral("0")}}, true);
             // An empty keyframe is expected as "100% {\nU}" formatted and "100%{}" minified.
             model.add(RuleType::Keyframe, QStringLiteral("100%"), {}, true)->setChildIndex(1);
         },
         kFormatted + QStringLiteral("\n@keyframes n {\nU0% {\nUUopacity: 0;\nU}\nU100% {\nU}\n}\n"),
         QString(kMinified).replace(QStringLiteral(".empty{}"), QStringLiteral(".empty{}@keyframes n{0%{opacity:0}100%{}}"))},
        {"AKeyframesBlockWithItsPrefixedCopy",
         [](SheetModel &model) {
             // Only the prefixed block is added; the expected texts also hold an unprefixed
             // "@keyframes w" copy after it, which ties to the -webkit prefix in the settings at
             // 145.
             model.add(RuleType::Keyframes, QStringLiteral("@-webkit-keyframes w"));
             model.add(RuleType::Keyframe, QStringLiteral("0%"), {{QStringLiteral("opacity"), QStringLiteral("0")}}, true);
         },
         kFormatted + QStringLiteral("\n@-webkit-keyframes w {\nU0% {\nUUopacity: 0;\nU}\n}\n\n@keyframes w {\nU0% {\nUUopacity: 0;\nU}\n}\n"),
         QString(kMinified).replace(QStringLiteral(".empty{}"),
                                    QStringLiteral(".empty{}@-webkit-keyframes w{0%{opacity:0}}@keyframes w{0%{opacity:0}}"))},
    };
}

class CreatedText : public ::testing::TestWithParam<SheetLayout>
{
};

// Every kind of text an edit creates is written as the sheet around it
// writes its own: minified in a minified sheet, with the formatted sheet's
// blanks, indentation and line breaks (#77).
TEST_P(CreatedText, TakesTheLayoutOfTheSheet)
{
    // The -webkit prefix here is the one the last creation's expected text pairs with its
    // unprefixed copy.
    const StyleSheetWriterSettings each = settings(false, {QStringLiteral("-webkit")}, {});
    // Built once per layout; each creation starts again from this text, not from the previous
    // creation's result.
    const QString text = laidOut(GetParam(), kFormatted, kMinified);
    for (const Creation &creation : creations()) {
        const QString written = writtenAfter(text, each, creation.edit);
        // The name streamed after the check tells which creation failed inside the single test.
        EXPECT_EQ(written.toStdString(), laidOut(GetParam(), creation.formatted, creation.minified).toStdString())
            << creation.name;
    }
}

// The lambda turns each layout's name into the test name, e.g. .../TwoSpacesWithCRLF.
INSTANTIATE_TEST_SUITE_P(Layouts, CreatedText,
                         ::testing::Values(SheetLayout{"Minified", nullptr}, SheetLayout{"TwoSpaces", "  "},
                                           SheetLayout{"FourSpaces", "    "}, SheetLayout{"Tabs", "\t"},
                                           SheetLayout{"TwoSpacesWithCRLF", "  ", true}),
                         [](const ::testing::TestParamInfo<SheetLayout> &info) { return std::string(info.param.name); });

// A sheet that joins two layouts (a minified sheet pasted after a formatted
// one) gives each part its own.
TEST(StyleSheetLayout, IsReadFromTheItemsNearestThePlace)
{
    // Forty formatted rules, one per line, followed by forty minified rules on one line with no
    // break after it. Offset 0 falls in the first part and text.size() at the end of the second.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(".f%1 { top: 0; }\n").arg(i);
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral(".m%1{top:0}").arg(i);
    SheetModel model;
    model.read(text, settings(false, {}, {}));
    const auto source = StyleSheetSource::read(text, model.list);
    // The third argument is the unit used when no indented line is found, as the check of
    // last.indent shows.
    const StyleSheetLayout first = StyleSheetLayout::of(*source, 0, QStringLiteral("\t"));
    EXPECT_EQ(first.colon, QStringLiteral(": "));
    EXPECT_EQ(first.beforeBrace, QStringLiteral(" "));
    EXPECT_TRUE(first.lastSemicolon);
    // Formatted rules here follow each other with one line break and no blank line.
    EXPECT_EQ(first.ruleGap, QStringLiteral("\n"));
    const StyleSheetLayout last = StyleSheetLayout::of(*source, text.size(), QStringLiteral("\t"));
    EXPECT_EQ(last.colon, QStringLiteral(":"));
    EXPECT_EQ(last.beforeBrace, QString());
    EXPECT_FALSE(last.lastSemicolon);
    // No indented line: the unit given.
    EXPECT_EQ(last.indent, QStringLiteral("\t"));
}

TEST(StyleSheetLayout, ASheetWithoutItemsIsWrittenAsTheGeneratorsWriteIt)
{
    // An empty sheet has no items to read a layout from, so the written rule shows the writer's
    // own default layout.
    const QString written = writtenAfter(QString(), settings(false, {}, {}), [](SheetModel &model) {
        model.add(RuleType::Style, QStringLiteral(".b"), {{QStringLiteral("top"), QStringLiteral("0")}});
    });
    // Four-space indent, a colon with no blank after it, and a trailing blank line: this is
    // exactly what is expected, not the layout of kFormatted.
    EXPECT_EQ(written, QStringLiteral(".b {\n    top:0;\n}\n\n")) << written.toStdString();
}

// The layout as one line of text, its blanks and line breaks written out.
std::string described(const StyleSheetLayout &layout)
{
    // Escapes tab, CR and LF so the result stays on one line; "\r\n" becomes the four characters
    // \r\n. The colon and brace text are not escaped.
    const auto shown = [](QString text) {
        return text.replace(u'\t', QStringLiteral("\\t")).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
    };
    // For example "formatted indent<  > break<\n> colon<: > brace< > last; gap<\n\n>".
    return QStringLiteral("%1 indent<%2> break<%3> colon<%4> brace<%5> %6 gap<%7>")
        .arg(layout.minified ? QStringLiteral("minified") : QStringLiteral("formatted"), shown(layout.indent),
             shown(layout.lineBreak), layout.colon, layout.beforeBrace,
             layout.lastSemicolon ? QStringLiteral("last;") : QStringLiteral("no-last;"), shown(layout.ruleGap))
        .toStdString();
}

// #98: a sheet on one line, or with its line breaks in few places, has the
// layout it always had now that the reading looks back over blanks alone
// and stops once the answer is known: the unit, line breaks and the rest.
TEST(StyleSheetLayout, ASheetWithFewLineBreaksGetsTheLayoutItsLinesShow)
{
    // Three hundred long minified rules on a single line, so the CRLF lines added after them lie
    // far from offset 0.
    QString minifiedPart;
    for (int i = 0; i < 300; ++i)
        minifiedPart += QStringLiteral(".m%1{margin:0 auto;padding:1px 2px 3px 4px;background-color:rgba(0,0,0,.5)}").arg(i);
    QString formattedCRLF;
    for (int i = 0; i < 16; ++i)
        formattedCRLF += QStringLiteral(".f%1 {\r\n  top: 0;\r\n}\r\n").arg(i);
    // In the expected strings, indent<*> means no indented line was found and the fallback "*"
    // passed below was returned.
    const struct
    {
        const char *name;
        QString text;
        std::string expected;
    } rows[] = {
        {"NoLineBreakAtAll", QStringLiteral(".a{color:red;top:0}.b{left:0}@media print{.c{top:0}}"),
         "minified indent<*> break<\\n> colon<:> brace<> no-last; gap<\\n\\n>"},
        {"ABreakOnlyAtTheEnd", QStringLiteral(".a { color: red; } .b { top: 0; }\n"),
         "formatted indent<*> break<\\n> colon<: > brace< > last; gap<\\n\\n>"},
        {"ACRLFOnlyAtTheEnd", QStringLiteral(".a { color: red; } .b { top: 0; }\r\n"),
         "formatted indent<*> break<\\r\\n> colon<: > brace< > last; gap<\\n\\n>"},
        {"BreaksOnlyInTheLicenceBefore", QStringLiteral("/*!\r\n * licence\r\n */.a{color:red;top:0}.b{left:0}"),
         "minified indent<*> break<\\r\\n> colon<:> brace<> no-last; gap<\\n\\n>"},
        {"Tabs", QStringLiteral("@media print {\n\t.a {\n\t\tcolor: red;\n\t}\n}\n.b {\n\ttop: 0;\n}\n"),
         "formatted indent<\\t> break<\\n> colon<: > brace< > last; gap<\\n\\n>"},
        {"CROnly", QStringLiteral(".a {\r  top: 0;\r}\r.b {\r  left: 0;\r}\r"),
         "formatted indent<  > break<\\n> colon<: > brace< > last; gap<\\n\\n>"},
        {"ADeclarationAfterTextOnItsLine", QStringLiteral(".a { top: 0;\n    left: 1px; }\n.b { top: 0; }\n"),
         "formatted indent<    > break<\\n> colon<: > brace< > last; gap<\\n>"},
        // Minified, its only CRLF lines far from the place, after a licence
        // written with LF.
        {"MinifiedWithItsIndentedLinesFarAway", QStringLiteral("/*!\n * licence\n */") + minifiedPart + formattedCRLF,
         "minified indent<*> break<\\r\\n> colon<:> brace<> no-last; gap<\\n>"},
    };
    for (const auto &row : rows) {
        SheetModel model;
        model.read(row.text, settings(false, {}, {}));
        const auto source = StyleSheetSource::read(row.text, model.list);
        // Every row is read at offset 0; the row name tells which one failed.
        EXPECT_EQ(described(StyleSheetLayout::of(*source, 0, QStringLiteral("*"))), row.expected) << row.name;
    }
}

} // namespace StyleSheetLayoutTest

namespace StyleSheetLayoutRealSheets {

using namespace WriterTestUtil;

// A real framework sheet (an excerpt in data/layout, its source named in
// its first line) and its layout as a person reading it says it is.
struct RealSheet
{
    const char *name;
    bool minified;
    // Checked only when set, so minified sheets skip the indent check.
    const char *indent; // null for a minified sheet
    const char *colon;
    const char *beforeBrace;
    bool lastSemicolon;
    // ruleGap is checked only when this is non-null.
    const char *ruleGap; // null where the sheet writes both
};

// Prints only the file name in gtest failure messages.
void PrintTo(const RealSheet &sheet, std::ostream *out)
{
    *out << sheet.name;
}

class RealSheetLayout : public ::testing::TestWithParam<RealSheet>
{
};

// #86: read from the rules and declarations, never from the comments (the
// licence at the top of a minified sheet, the "=====" lines of a formatted
// one indented by one blank).
TEST_P(RealSheetLayout, IsWhatAPersonReadingItSays)
{
    const RealSheet &sheet = GetParam();
    // The excerpt is read from the test data by file name under layout/.
    const QString text = readData(QStringLiteral("layout/") + QLatin1String(sheet.name));
    // Stops this parameter at once if the excerpt reads as empty, rather than checking a layout
    // read from nothing.
    ASSERT_FALSE(text.isEmpty());
    SheetModel model;
    model.read(text, settings(false, {}, {}));
    const auto source = StyleSheetSource::read(text, model.list);
    // Start, middle and end of the text: the whole excerpt must read as one layout wherever it is
    // asked.
    for (const qsizetype near : {qsizetype(0), text.size() / 2, text.size()}) {
        const StyleSheetLayout layout = StyleSheetLayout::of(*source, near, QStringLiteral("\t"));
        EXPECT_EQ(layout.minified, sheet.minified) << near;
        if (sheet.indent) {
            EXPECT_EQ(layout.indent, QLatin1String(sheet.indent)) << near;
        }
        EXPECT_EQ(layout.colon, QLatin1String(sheet.colon)) << near;
        EXPECT_EQ(layout.beforeBrace, QLatin1String(sheet.beforeBrace)) << near;
        EXPECT_EQ(layout.lastSemicolon, sheet.lastSemicolon) << near;
        if (sheet.ruleGap) {
            EXPECT_EQ(layout.ruleGap, QLatin1String(sheet.ruleGap)) << near;
        }
        // Every excerpt is expected to use LF line breaks.
        EXPECT_EQ(layout.lineBreak, QStringLiteral("\n")) << near;
    }
}

// Ten excerpts: five formatted with a two- or four-blank indent and five minified.
INSTANTIATE_TEST_SUITE_P(
    FrameworkSheets, RealSheetLayout,
    ::testing::Values(RealSheet{"uikit.css", false, "  ", ": ", " ", true, "\n"},
                      RealSheet{"bootstrap.css", false, "  ", ": ", " ", true, "\n\n"},
                      RealSheet{"bootstrap.min.css", true, nullptr, ":", "", false, nullptr},
                      RealSheet{"sb-admin-2.min.css", true, nullptr, ":", "", false, nullptr},
                      RealSheet{"adminlte.css", false, "  ", ": ", " ", true, "\n\n"},
                      RealSheet{"adminlte.min.css", true, nullptr, ":", "", false, nullptr},
                      RealSheet{"material-dashboard.css", false, "  ", ": ", " ", true, "\n\n"},
                      RealSheet{"reveal-reset.css", true, nullptr, ":", "", false, nullptr},
                      RealSheet{"reveal.css", true, nullptr, ":", "", false, nullptr},
                      RealSheet{"impress-demo.css", false, "    ", ": ", " ", true, nullptr}),
    [](const ::testing::TestParamInfo<RealSheet> &info) {
        // gtest test names take only letters, digits and underscores, so "bootstrap.min.css"
        // becomes "bootstrapmincss".
        return QString::fromLatin1(info.param.name).remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]"))).toStdString();
    });

// #86: in uikit.css a rule's only declaration switched off and on again
// comes back as it stood, and a new rule is indented as the sheet's rules.
TEST(UikitSheet, NewTextFollowsItsTwoBlankIndentation)
{
    const QString text = readData(QStringLiteral("layout/uikit.css"));
    {
        SheetModel model;
        model.read(text, settings(false, {}, {}));
        const auto source = StyleSheetSource::read(text, model.list);
        StyleDeclarationPtr rule;
        // If several rules have the selector body, the last one is kept.
        for (const StyleDeclarationPtr &item : std::as_const(model.list)) {
            if (item->selector() == QLatin1String("body"))
                rule = item;
        }
        // Prints -1 when no body rule exists, otherwise the number of declarations it has.
        ASSERT_TRUE(rule && rule->properties().size() == 1) << (rule ? rule->properties().size() : -1);
        // Switching off the only declaration, then writing, must change how it stands in the text.
        rule->properties().constFirst()->setEnabled(false);
        rule->setModified(true);
        const StyleSheetWriter::Result off = StyleSheetWriter(settings(false, {}, {})).write(model.list, source.get());
        ASSERT_TRUE(off.ok);
        ASSERT_FALSE(off.text.contains(QLatin1String("body {\n  margin: 0;"))) << off.text.toStdString();
        rule->properties().constFirst()->setEnabled(true);
        rule->setModified(true);
        // The second write starts from off.source, the source of the first write's output, not
        // from the source read from the file.
        const StyleSheetWriter::Result on = StyleSheetWriter(settings(false, {}, {})).write(model.list, off.source.get());
        ASSERT_TRUE(on.ok);
        // The round trip must give back the file exactly; lineDiff shows which lines differ.
        EXPECT_EQ(on.text.toStdString(), text.toStdString()) << lineDiff(text, on.text).toStdString();
    }
    const QString added = writtenAfter(text, settings(false, {}, {}), [](SheetModel &model) {
        model.add(RuleType::Style, QStringLiteral(".n"), {{QStringLiteral("top"), QStringLiteral("0")}});
    });
    // uikit.css separates rules by one LF, so the new rule follows the last brace with no blank
    // line and is indented by two blanks.
    EXPECT_TRUE(added.endsWith(QStringLiteral("}\n.n {\n  top: 0;\n}\n"))) << lineDiff(text, added).toStdString();
}

} // namespace StyleSheetLayoutRealSheets

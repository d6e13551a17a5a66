/*
 * Checks that the program's mirror of the page's style sheets stays equal to the engine's
 * document.styleSheets, whichever side changes them. Each test loads a page through a
 * WebTestFixture on the shared view. It then changes rules either through the mirror's API or by
 * running script in the page's world, and calls settle() so queued commands and the page's answers
 * are exchanged. Most tests end by comparing the mirror's debugDump() with the same listing built
 * by s_dumpScript inside the page. The helpers build the standard two-sheet page and find sheets
 * and rules by its layout, so tests that use them depend on s_page and s_siteCss keeping their
 * rule order.
 */
#include "TestUtil.h"
#include "WebTestFixture.h"
#include "WebTestUtil.h"

#include "foundation/InspectUndoManager.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "platform/web/cssom/DOMCSSStyleSheet.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebBridge.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "platform/web/engine/WebView.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace WebLiveStyleSheetTest {

namespace {

// The linked sheet comes first, then a style element with id "inline" holding three top-level
// rules: a style rule, a media block with one nested rule and a keyframes block. Tests index into
// that order; for example, the inline sheet's item(0) is .a. The div matches .a and .c, and a
// later test matches it by #box.
const QByteArray s_page = R"(<!DOCTYPE html>
<html><head><link rel="stylesheet" href="css/site.css">
<style id="inline">
.a { color: red; }
@media screen and (min-width: 10px) { .c { margin: 0px 1px; } }
@keyframes spin { from { opacity: 0; } to { opacity: 1; } }
</style></head>
<body><div class="a c" id="box">box</div></body></html>)";

// Eight top-level rules in this order: the @import of parts.css, body, the selector list,
// @font-face, @supports, @page, @counter-style and .after-counter. Tests hold rules by these
// positions, so item(1) is body and item(5) is @page. The @import stays first because CSS drops an
// @import that follows other rules.
const QByteArray s_siteCss = R"(@import url("parts.css") screen;
body { margin: 0; font: 12px/1.5 serif; }
.card, .panel > p { border: 1px solid #ccc; }
@font-face { font-family: "Local"; src: url(font.woff); }
@supports (display: grid) { .grid { display: grid; } }
@page :first { margin: 1in; }
@counter-style thumbs { system: cyclic; symbols: "*"; suffix: " "; }
.after-counter { color: green; }
)";

// The page's rules in the form of DOMStyleSheetList::debugDump().
const char s_dumpScript[] = R"JS((function () {
    const lines = [];
    for (const sheet of document.styleSheets) {
        lines.push('sheet ' + (sheet.href || '(inline)'));
        for (const rule of sheet.cssRules)
            lines.push('  ' + rule.cssText);
    }
    return lines.join('\n');
})())JS";

// Every declaration of every rule, imported and nested ones too, as
// "id-less selector or key: name=value!priority ...", one line a rule.
const char s_declarationsScript[] = R"JS((function () {
    const lines = [];
    function walk(rules) {
        for (const rule of rules) {
            if (rule.style) {
                let line = (rule.selectorText || rule.keyText || rule.type) + ':';
                for (let i = 0; i < rule.style.length; ++i) {
                    const name = rule.style[i];
                    line += ' ' + name + '=' + rule.style.getPropertyValue(name) + '!' + rule.style.getPropertyPriority(name);
                }
                lines.push(line);
            }
            if (rule.styleSheet)
                walk(rule.styleSheet.cssRules);
            if (rule.cssRules)
                walk(rule.cssRules);
        }
    }
    for (const sheet of document.styleSheets)
        walk(sheet.cssRules);
    return lines.join('\n');
})())JS";

// Builds the same lines as s_declarationsScript, from the mirror, so the two texts can be compared
// for equality. Rules are visited depth first, as in the script's walk(): a rule's own line, then
// the rules of the sheet it imports, then its nested rules.
void appendDeclarations(const DOMCSSRuleList &rules, QStringList &lines)
{
    for (int i = 0; i < rules.length(); ++i) {
        const DOMCSSRulePtr rule = rules.item(i);
        // Rules without a declaration block add no line of their own, matching the script's test
        // of rule.style; blocks like @media and @keyframes contribute only through the recursion
        // below.
        if (const DOMCSSStyleDeclarationPtr style = rule->style()) {
            // Same fallback as the script's ||, where an empty selector text is falsy. A keyframe
            // is labelled by its key, such as "to", and a rule with neither selector nor key by
            // its numeric type, printed as the script prints rule.type.
            QString line = !rule->selectorText().isEmpty() ? rule->selectorText()
                           : !rule->keyText().isEmpty()    ? rule->keyText()
                                                           : QString::number(rule->type());
            line += QLatin1Char(':');
            // Items are longhands, so a shorthand written in the source shows here as its parts,
            // as it does in the page.
            for (int j = 0; j < style->length(); ++j) {
                const QString name = style->item(j);
                // Every entry ends with '!' and the priority, which is empty when not important.
                // The inline ".a { color: red; }" gives ".a: color=red!", while ".imp { padding:
                // 1px 2px !important }" gives "padding-top=1px!important" among its entries.
                line += QLatin1Char(' ') + name + QLatin1Char('=') + style->getPropertyValue(name) + QLatin1Char('!')
                        + style->getPropertyPriority(name);
            }
            lines.append(line);
        }
        // The imported sheet's rules follow the import rule's own place, before the next rule of
        // the importing sheet, in the same order as the script.
        if (const DOMCSSStyleSheetPtr imported = rule->styleSheet())
            appendDeclarations(imported->cssRules(), lines);
        // Nested rules of media, supports and keyframes blocks come after the rule's own entry and
        // its imported sheet.
        appendDeclarations(rule->cssRules(), lines);
    }
}

// Writes the standard page, site.css and the parts.css it imports into the fixture's files, then
// loads the page. It returns the fixture once the mirror lists both sheets, or nullptr on any
// failure so callers can ASSERT_TRUE on the result.
std::unique_ptr<WebTestFixture> loadedFixture()
{
    auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("css/site.css"), s_siteCss);
    fixture->writeFile(QStringLiteral("css/parts.css"), ".part { color: green; }\n");
    fixture->writeFile(QStringLiteral("index.html"), s_page);
    if (!fixture->loadPage(QStringLiteral("index.html")))
        return nullptr;
    // Linked sheets may come in after the document.
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    // Two means site.css and the inline sheet; parts.css is not counted, since an imported sheet
    // hangs on its import rule rather than in the document's list.
    if (!TestUtil::waitUntil([&] { return sheets.length() == 2; }))
        return nullptr;
    return fixture;
}

// Finds the inline sheet as the first listed sheet with an empty href rather than by index, since
// the linked sheet is listed first. Returns nullptr when no such sheet is listed.
DOMCSSStyleSheetPtr inlineSheet(WebTestFixture &fixture)
{
    DOMStyleSheetList &sheets = fixture.mainFrame().document()->styleSheets();
    for (int i = 0; i < sheets.length(); ++i) {
        if (sheets.item(i)->href().isEmpty())
            return sheets.item(i);
    }
    return nullptr;
}

// Searches only the sheet's top-level rules and returns the first match, so in the inline sheet it
// finds the media block itself, never a rule nested in it.
DOMCSSRulePtr ruleOfType(const DOMCSSStyleSheet &sheet, int type)
{
    for (int i = 0; i < sheet.cssRules().length(); ++i) {
        if (sheet.cssRules().item(i)->type() == type)
            return sheet.cssRules().item(i);
    }
    return nullptr;
}

} // namespace

TEST(WebLiveStyleSheet, MirrorEqualsThePageRulesAfterLoad)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    // debugDump() and s_dumpScript write the same format, so equal text means the same sheets
    // holding the same rules in the same order and serialisation.
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // Index 0 is the link's sheet because the link comes before the style element in the head.
    const DOMCSSStyleSheetPtr site = sheets.item(0);
    ASSERT_TRUE(site->href().endsWith(QLatin1String("css/site.css")));
    EXPECT_EQ(site->ownerNode(), fixture->mainFrame().document()->querySelector(QStringLiteral("link")));
    // The imported sheet hangs on its rule.
    const DOMCSSRulePtr import = site->cssRules().item(0);
    ASSERT_EQ(import->type(), DOMCSSRule::IMPORT_RULE);
    ASSERT_TRUE(import->styleSheet());
    EXPECT_EQ(import->styleSheet()->cssRules().item(0)->selectorText(), QStringLiteral(".part"));
    EXPECT_EQ(import->styleSheet()->ownerRule(), import);
    // The media list comes from the "screen" after url("parts.css").
    EXPECT_EQ(import->media()->mediaText(), QStringLiteral("screen"));
    // Shorthands read back as the engine folds them; items are longhands.
    const DOMCSSRulePtr body = site->cssRules().item(1);
    // "margin: 0" is read back in the engine's serialisation, "0px".
    EXPECT_EQ(body->style()->getPropertyValue(QStringLiteral("margin")), QStringLiteral("0px"));
    EXPECT_EQ(body->style()->getPropertyValue(QStringLiteral("margin-left")), QStringLiteral("0px"));
    // margin alone gives four longhands, so a count above four shows the font shorthand's
    // longhands are listed as items too.
    EXPECT_GT(body->style()->length(), 4);
    // ruleForId maps the rule's id back to the very same mirror object.
    EXPECT_EQ(sheets.ruleForId(body->ruleId()), body);
}

// The page gets an extra rule mixing important and plain declarations, some of them shorthands,
// plus an !important rule inside a new print media block. All of these must reach the mirror with
// their priorities.
TEST(WebLiveStyleSheet, MirrorHasThePagesDeclarationsWithTheirPrioritiesAfterLoad)
{
    const auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("css/site.css"), s_siteCss);
    fixture->writeFile(QStringLiteral("css/parts.css"), ".part { color: green; }\n");
    // s_page has a single "</style>", so the two rules are appended once, at the end of the inline
    // sheet, after the keyframes block.
    fixture->writeFile(QStringLiteral("index.html"), QByteArray(s_page).replace(
        "</style>", ".imp { padding: 1px 2px !important; color: blue; border: 1px solid; margin: 0 !important; }\n"
                    "@media print { .p { inset: 0 !important; } }\n</style>"));
    ASSERT_TRUE(fixture->loadPage(QStringLiteral("index.html")));
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    // The same wait as in loadedFixture, which can't be used here because the page differs.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 2; }));
    QStringList lines;
    for (int i = 0; i < sheets.length(); ++i)
        appendDeclarations(sheets.item(i)->cssRules(), lines);
    EXPECT_EQ(lines.join(QLatin1Char('\n')), fixture->evaluate(QString::fromLatin1(s_declarationsScript)).toString());
    // Item 3 of the inline sheet is .imp, after .a, the media block and the keyframes block.
    const DOMCSSStyleDeclarationPtr important = inlineSheet(*fixture)->cssRules().item(3)->style();
    // A priority carries from a shorthand to each of its longhands: padding was written
    // !important, so padding-left is too, while the plain border gives its longhands an empty
    // priority.
    EXPECT_EQ(important->getPropertyPriority(QStringLiteral("padding-left")), QStringLiteral("important"));
    EXPECT_EQ(important->getPropertyPriority(QStringLiteral("border-top-width")), QString());
}

TEST(WebLiveStyleSheet, MirrorFollowsTheProgramsWritesLikeThePage)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    // Index 1 puts .new right after .a. It stays there through every later write, so item(1) below
    // and the page's cssRules[1] are both .new.
    ASSERT_TRUE(sheet->insertRule(QStringLiteral(".new { color: blue; margin: 0 }"), 1));
    // An index equal to the length appends, here after the keyframes block.
    ASSERT_TRUE(sheet->insertRule(QStringLiteral("@media print { .p { padding: 1px } }"), sheet->cssRules().length()));
    // The first media rule is the original screen block, now at index 2; the print block just
    // appended comes later and is not returned.
    const DOMCSSRulePtr media = ruleOfType(*sheet, DOMCSSRule::MEDIA_RULE);
    ASSERT_TRUE(media);
    ASSERT_TRUE(media->insertRule(QStringLiteral(".inner { color: green }"), 0));
    const DOMCSSRulePtr added = sheet->cssRules().item(1);
    // A write with "important" whose priority must survive the engine's answer, checked after
    // settle.
    added->style()->setProperty(QStringLiteral("background-color"), QStringLiteral("#ABC"), QStringLiteral("important"));
    // Until the engine answers, the value reads as written.
    EXPECT_EQ(added->style()->getPropertyValue(QStringLiteral("background-color")), QStringLiteral("#ABC"));
    added->style()->removeProperty(QStringLiteral("color"));
    // Item 0 is .a. Setting the shorthand and then removing one of its longhands leaves the other
    // three margins, which the page must show the same way.
    sheet->cssRules().item(0)->style()->setProperty(QStringLiteral("margin"), QStringLiteral("1px 2px"));
    sheet->cssRules().item(0)->style()->removeProperty(QStringLiteral("margin-top"));
    const DOMCSSRulePtr keyframes = ruleOfType(*sheet, DOMCSSRule::KEYFRAMES_RULE);
    ASSERT_TRUE(keyframes);
    // The keyframes block changes three ways: a new 50% keyframe, the "from" keyframe removed by
    // its key and the "to" keyframe's value replaced.
    keyframes->appendRule(QStringLiteral("50% { opacity: 0.5 }"));
    keyframes->deleteRuleWithKey(QStringLiteral("from"));
    keyframes->findRule(QStringLiteral("to"))->style()->setProperty(QStringLiteral("opacity"), QStringLiteral("0.75"));
    sheet->cssRules().item(0)->setSelectorText(QStringLiteral("div.a"));
    // The media block, which now also holds .inner, is deleted by its current index, so the page
    // receives both the nested insertion and the deletion of its block.
    ASSERT_TRUE(sheet->deleteRule(sheet->indexOfRule(media)));

    ASSERT_TRUE(fixture->settle());
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // The engine's serialisation replaced the written value.
    EXPECT_EQ(added->style()->getPropertyValue(QStringLiteral("background-color")), QStringLiteral("rgb(170, 187, 204)"));
    EXPECT_EQ(added->style()->getPropertyPriority(QStringLiteral("background-color")), QStringLiteral("important"));
    // Rules the program made are known to the page by their ids.
    EXPECT_EQ(sheets.ruleForId(added->ruleId()), added);
    // A write after settle to a rule the program created must reach the page's rule at index 1,
    // which shows the page ties that rule to the mirror's object.
    added->style()->setProperty(QStringLiteral("width"), QStringLiteral("10px"));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->evaluate(QStringLiteral("document.getElementById('inline').sheet.cssRules[1].style.width")).toString(),
              QStringLiteral("10px"));
}

TEST(WebLiveStyleSheet, AShorthandIsRemovedWithItsPartsHoweverTheEngineWritesIt)
{
    // The engine writes "border: none" as "border-width: medium; border-style:
    // none; ...", "border-top: none" as its three longhands, and a shorthand
    // with one side set apart as parts of both.
    auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("index.html"),
                       "<!DOCTYPE html><style>.icon { margin: 0; border: none; border-radius: 0; }\n"
                       "hr { border-top: none; height: 1px; }\n"
                       "p { border: 1px solid; border-left-color: red; color: red; }</style><hr><p>x</p>");
    ASSERT_TRUE(fixture->loadPage(QStringLiteral("index.html")));
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    const DOMCSSStyleDeclarationPtr icon = sheet->cssRules().item(0)->style();
    const DOMCSSStyleDeclarationPtr hr = sheet->cssRules().item(1)->style();
    const DOMCSSStyleDeclarationPtr p = sheet->cssRules().item(2)->style();
    // The engine has already rewritten "border: none" into longhands, so removing "border" can't
    // work by finding that name in the text. The mirror must take out every longhand the shorthand
    // covers.
    ASSERT_FALSE(icon->cssText().contains(QLatin1String("border:")));
    icon->removeProperty(QStringLiteral("border"));
    hr->removeProperty(QStringLiteral("border-top"));
    p->removeProperty(QStringLiteral("border"));
    // The mirror at once, the page once it has the commands.
    const QString wanted = QStringLiteral("margin: 0px; border-radius: 0px; | height: 1px; | color: red;");
    const auto mirror = [&] { return QStringList{icon->cssText(), hr->cssText(), p->cssText()}.join(QLatin1String(" | ")); };
    EXPECT_EQ(mirror(), wanted);
    // Only color is left in p; every border longhand has gone, border-left-color included.
    EXPECT_EQ(p->length(), 1);
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->evaluate(QStringLiteral("[...document.styleSheets[0].cssRules].map(r => r.style.cssText).join(' | ')"))
                  .toString(),
              wanted);
    // The page's answer must not bring back any removed part.
    EXPECT_EQ(mirror(), wanted);
}

TEST(WebLiveStyleSheet, InvalidRuleIsRefusedAtOnceAndChangesNeitherSide)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    // Snapshot of the mirror before the attempts, compared with both sides afterwards.
    const QString before = fixture->mainFrame().document()->styleSheets().debugDump();
    // Each case holds a rule text, the index it is inserted at and the expected DOMException
    // legacy code: 12 is SyntaxError, 3 HierarchyRequestError and 1 IndexSizeError.
    const struct
    {
        const char *text;
        int index;
        int code;
    } cases[] = {
        {".x { color: red } .y { }", 0, 12},
        {"p::-moz-selection { color: red }", 0, 12},
        {"@charset \"utf-8\";", 0, 12},
        {"", 0, 12},
        {"50% { top: 0 }", 0, 12},
        {"@import url(x.css);", 1, 3},
        {".z { }", 99, 1},
    };
    // Two rules in one text, an empty text and a bare keyframe selector give 12. An @import at
    // index 1 would follow .a, so it gives 3. Index 99 is past the three rules, so it gives 1.
    for (const auto &row : cases) {
        const DOMCSSInsertion result = sheet->insertRule(QString::fromUtf8(row.text), row.index);
        EXPECT_EQ(result.exceptionCode, row.code) << row.text;
    }
    const DOMCSSRulePtr media = ruleOfType(*sheet, DOMCSSRule::MEDIA_RULE);
    // An @import can't go inside a media block either.
    EXPECT_EQ(media->insertRule(QStringLiteral("@import url(x.css);"), 0).exceptionCode, 3);
    // Refused insertions are answered at once from the mirror's own checks, so nothing is queued
    // for the page.
    EXPECT_FALSE(fixture->view().bridge().hasPendingCommands());
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->mainFrame().document()->styleSheets().debugDump(), before);
    EXPECT_EQ(fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString(), before);
}

// The same texts and places, put to the engine in a scratch sheet of the
// page: the mirror refuses what the engine refuses, with the same code.
TEST(WebLiveStyleSheet, InsertionChecksAgreeWithTheEngine)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    // The texts cover selectors the engine accepts and rejects, at-rules of several kinds,
    // unclosed text, a comment alone or after a rule, extra spaces, and an @import, which is only
    // allowed before other rules.
    const QStringList texts = {
        QStringLiteral("p {"), QStringLiteral("a:hover > b ~ i + u { color: red }"), QStringLiteral("div:not(.a, #b) {}"),
        QStringLiteral("::selection { color: red }"), QStringLiteral("p:unknown-class {}"), QStringLiteral("p[ {}"),
        QStringLiteral("@media screen { .a {} }"), QStringLiteral("@supports (display: grid) { .g {} }"),
        QStringLiteral("@keyframes k { 0% { top: 0 } }"), QStringLiteral("@-webkit-keyframes k { to { top: 0 } }"),
        QStringLiteral("@font-face { font-family: X; }"), QStringLiteral("@page { margin: 1in }"),
        QStringLiteral("@namespace svg url(http://www.w3.org/2000/svg);"), QStringLiteral("@unknown {}"),
        QStringLiteral("@media screen"), QStringLiteral("p { } /* trailing */"), QStringLiteral("/* only */"),
        QStringLiteral("@import url(a.css);"), QStringLiteral("  .spaced  >  p  { color : red ; }"),
    };
    // Ask the engine in one script: the code of each insertion into a copy of the inline sheet.
    QString script = QStringLiteral("(function(){ const s = document.createElement('style'); s.textContent = "
                                    "document.getElementById('inline').textContent; document.head.appendChild(s); "
                                    "const out = []; const texts = %1; for (const t of texts) for (const i of [0, 1, 3, 9]) {"
                                    " try { s.sheet.insertRule(t, i); s.sheet.deleteRule(i); out.push(0); }"
                                    " catch (e) { out.push(e.code); } } s.remove(); return out; })()");
    // Each text becomes a JavaScript string literal: it is wrapped in double quotes with its inner
    // double quotes escaped. In the script, each successful insert is undone with deleteRule(i),
    // so every attempt starts from the copy's original three rules. A success is recorded as 0, a
    // failure as e.code.
    QStringList quoted;
    for (const QString &text : texts)
        quoted.append(QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"'));
    const QVariantList codes = fixture->evaluate(script.arg(QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']'))).toList();
    // Four indices per text: 0 and 1 fall within the three rules, 3 is the end (an append) and 9
    // is past the end.
    ASSERT_EQ(codes.size(), texts.size() * 4);
    // Walks the engine's codes in the order the script pushed them: text by text and, within each
    // text, index by index.
    int at = 0;
    for (const QString &text : texts) {
        for (const int index : {0, 1, 3, 9}) {
            // Checks against the inline sheet's rules without inserting anything; the scratch copy
            // has the same text, so both sides judge the same rules at the same place.
            const DOMCSSInsertion mirrored = DOMCSSStyleSheet::checkInsertion(sheet->cssRules(), text, index, false, nullptr);
            EXPECT_EQ(mirrored.exceptionCode, codes.at(at).toInt()) << qPrintable(text) << " at " << index;
            ++at;
        }
    }
}

TEST(WebLiveStyleSheet, PrefixedNameTheEngineDoesNotKnowIsWrittenUnprefixed)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    const DOMCSSRulePtr rule = sheet->cssRules().item(0);
    // The engine doesn't know this prefixed name. The mirror stores it under the unprefixed name
    // at once, and the page receives it unprefixed too, as the next checks show.
    rule->style()->setProperty(QStringLiteral("-webkit-grid-template-columns"), QStringLiteral("1fr 2fr"));
    // This prefixed name is one the engine knows, so the mirror takes the engine's report of it
    // after settle.
    rule->style()->setProperty(QStringLiteral("-webkit-transform"), QStringLiteral("rotate(1deg)"));
    EXPECT_EQ(rule->style()->getPropertyValue(QStringLiteral("grid-template-columns")), QStringLiteral("1fr 2fr"));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->evaluate(QStringLiteral("document.getElementById('inline').sheet.cssRules[0].style.gridTemplateColumns")).toString(),
              QStringLiteral("1fr 2fr"));
    // The engine knows the prefixed transform and reports it unprefixed.
    EXPECT_EQ(rule->style()->getPropertyValue(QStringLiteral("transform")), QStringLiteral("rotate(1deg)"));
    EXPECT_EQ(fixture->mainFrame().document()->styleSheets().debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
}

TEST(WebLiveStyleSheet, StyleElementsAddedByEitherSideBringTheirSheets)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    DOMStyleSheetList &sheets = document->styleSheets();
    // A style element made by the program through the mirror's DOM reaches the page, and its sheet
    // comes back listed after the two existing ones.
    DOMElementPtr style = document->createElement(QStringLiteral("style"));
    style->setTextContent(QStringLiteral(".mine { color: blue; }"));
    document->head()->appendChild(style);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 3; }));
    // The listed sheet's owner is the very element object the program created.
    EXPECT_EQ(sheets.item(2)->ownerNode(), style.get());
    EXPECT_EQ(sheets.item(2)->cssRules().item(0)->selectorText(), QStringLiteral(".mine"));

    // In the page's own world, the page adds a style element and removes the inline one, so the
    // list keeps three sheets but with different contents.
    fixture->evaluate(QStringLiteral("var s = document.createElement('style'); s.textContent = '.theirs { top: 0 }';"
                                     "document.head.appendChild(s); document.getElementById('inline').remove();"),
                      WebTestFixture::World::Page);
    // Three sheets with a new owner at index 2 means both the addition and the removal have
    // arrived.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 3 && sheets.item(2)->ownerNode() != style.get(); }));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // Removing the inline sheet moves the program's sheet from index 2 to index 1.
    EXPECT_EQ(sheets.item(1)->ownerNode(), style.get());
}

TEST(WebLiveStyleSheet, RulesThePageScriptInsertsReachTheMirror)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    // Held to check that the page's insertion keeps the existing rule objects instead of
    // rebuilding the sheet.
    const DOMCSSRulePtr first = sheet->cssRules().item(0);
    fixture->evaluate(QStringLiteral("document.getElementById('inline').sheet.insertRule('.late { color: red }', 1)"),
                      WebTestFixture::World::Page);
    // The next exchange with the page brings the change.
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->mainFrame().document()->styleSheets().debugDump(),
              fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // Still the same sheet object, not a new one built from the page's report.
    EXPECT_EQ(inlineSheet(*fixture), sheet);
    EXPECT_EQ(sheet->cssRules().item(0), first);
    EXPECT_EQ(sheet->cssRules().item(1)->selectorText(), QStringLiteral(".late"));
    // The program's own insertions are not sent back.
    const int before = sheet->cssRules().length();
    ASSERT_TRUE(sheet->insertRule(QStringLiteral(".mine { top: 0 }"), 0));
    ASSERT_TRUE(fixture->settle());
    // Exactly one more rule: the page's report of the program's own insertion is not applied as a
    // second copy.
    EXPECT_EQ(sheet->cssRules().length(), before + 1);
    // .mine went to index 0, so the held first rule moves to 1.
    EXPECT_EQ(sheet->cssRules().item(1), first);
}

// A sheet's new text (typed into its code view) reaches the page's copy as
// a load would read it; the rules it keeps stay the same objects, changed in
// place, in the mirror as in the page (#84).
TEST(WebLiveStyleSheet, SheetFollowsANewTextKeepingTheRulesThatStay)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    const DOMCSSStyleSheetPtr site = sheets.item(0);
    // Pointers to the eight rules held before the new text, to see afterwards which objects were
    // kept.
    QList<DOMCSSRulePtr> held;
    for (int i = 0; i < site->cssRules().length(); ++i)
        held.append(site->cssRules().item(i));
    ASSERT_EQ(held.size(), 8);
    // A value changed, a rule added, one taken out, a block's rules changed
    // and added to, and a keyframes block at the end.
    const QByteArray text = QByteArray(s_siteCss)
                                .replace("margin: 0;", "margin: 2px;")
                                .replace(".panel > p { border: 1px solid #ccc; }", ".panel > p { border: 1px solid #ccc; }\n.added { color: red; }")
                                .replace("@page :first { margin: 1in; }\n", "")
                                .replace(".grid { display: grid; }", ".grid { display: grid; gap: 1px; } .more { color: blue; }")
                            + "@keyframes spin { to { opacity: 1; } }\n";
    // Given faster than the page reads them, the texts end with the last.
    for (int i = 3; i < 9; ++i)
        ASSERT_TRUE(site->followText(QString::fromUtf8(QByteArray(text).replace("2px", QByteArray::number(i) + "px"))));
    // The earlier texts put 3px to 8px wherever the final text has "2px", including inside font's
    // "12px". Only this last text must be in effect at the end.
    ASSERT_TRUE(site->followText(QString::fromUtf8(text)));
    ASSERT_TRUE(fixture->settle());
    // The new text has nine top-level rules: .added and the trailing @keyframes come in and @page
    // goes, so 8 + 2 - 1 = 9.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return site->cssRules().length() == 9; }));
    const QString dump = fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString();
    EXPECT_EQ(sheets.debugDump(), dump);
    QStringList mirrored;
    appendDeclarations(site->cssRules(), mirrored);
    // The inline sheet's lines come after site.css's, because s_declarationsScript walks the
    // document's sheets in that order.
    appendDeclarations(inlineSheet(*fixture)->cssRules(), mirrored);
    EXPECT_EQ(mirrored.join(u'\n'), fixture->evaluate(QString::fromLatin1(s_declarationsScript)).toString());
    // Expected places in the new list. With @page (held[5]) gone and .added in front of them,
    // font-face and supports each move down one place, while counter-style and after-counter keep
    // theirs. The nullptr slots are .added and the new @keyframes, which have no old object.
    const QList<DOMCSSRulePtr> kept{held[0], held[1], held[2], nullptr, held[3], held[4], held[6], held[7], nullptr};
    for (int i = 0; i < kept.size(); ++i) {
        if (kept[i]) {
            EXPECT_EQ(site->cssRules().item(i), kept[i]) << i;
        }
    }
    // The rule taken out is detached from the sheet.
    EXPECT_EQ(held[5]->parentStyleSheet(), nullptr);
    // The @supports block was changed in place: it is the same object, now holding .grid and
    // .more.
    EXPECT_EQ(held[4]->cssRules().length(), 2);

    // The page took the text as a load of it reads.
    fixture->writeFile(QStringLiteral("css/next.css"), text);
    fixture->writeFile(QStringLiteral("next.html"), QByteArray(s_page).replace("css/site.css", "css/next.css"));
    ASSERT_TRUE(fixture->loadPage(QStringLiteral("next.html")));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return fixture->mainFrame().document()->styleSheets().length() == 2; }));
    const QString loaded = fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString();
    EXPECT_EQ(QString(dump).replace(QStringLiteral("css/site.css"), QStringLiteral("css/next.css")), loaded);
}

// A rule whose shorthand is written with var() beside another longhand of
// it: the engine's text of it gives those longhands no value, so the page's
// rule, changed in place or inserted, takes its declarations as the new text
// has them. It took the engine's text and lost the shorthand's values.
TEST(WebLiveStyleSheet, ARuleWhoseShorthandUsesAVariableFollowsTheTextWithItsValues)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    const DOMCSSStyleSheetPtr site = fixture->mainFrame().document()->styleSheets().item(0);
    const DOMCSSRulePtr body = site->cssRules().item(1);
    ASSERT_EQ(body->selectorText(), QStringLiteral("body"));
    // Body's margin uses var() in the shorthand with margin-left set beside it. A new #box rule
    // does the same with padding and has a comment inside the value.
    const QByteArray text = QByteArray(s_siteCss)
                                .replace("body { margin: 0;", "body { --gap: 7px; margin: var(--gap) 0; margin-left: 8px;")
                                .replace(".after-counter { color: green; }",
                                         ".after-counter { color: green; }\n#box { padding: /* top */ var(--gap) 0; padding-left: 3px; }");
    ASSERT_TRUE(site->followText(QString::fromUtf8(text)));
    ASSERT_TRUE(fixture->settle());
    // Computed values of both elements: with --gap at 7px the shorthands give 7px top and bottom,
    // and the longhands written after them give left 8px and 3px.
    const QString probe = QStringLiteral(
        "(function(){var b=getComputedStyle(document.body),x=getComputedStyle(document.getElementById('box'));"
        "return [b.marginTop,b.marginBottom,b.marginLeft,x.paddingTop,x.paddingBottom,x.paddingLeft].join(' ');})()");
    EXPECT_EQ(fixture->evaluate(probe).toString(), QStringLiteral("7px 7px 8px 7px 7px 3px"));
    // body is the same rule object, changed in place.
    EXPECT_EQ(site->cssRules().item(1), body);
}

// The undo of a deletion puts the same rule object back, with its id, in the
// mirror and in the page; the rules inside it keep theirs too (#15).
TEST(WebLiveStyleSheet, DeletedRuleComesBackWithItsIdsOnUndo)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    const DOMCSSRulePtr media = ruleOfType(*sheet, DOMCSSRule::MEDIA_RULE);
    ASSERT_TRUE(media);
    const DOMCSSRulePtr inner = media->cssRules().item(0);
    // Ids taken before the deletion, compared after the undo.
    const qint64 mediaId = media->ruleId();
    const qint64 innerId = inner->ruleId();
    const QString text = media->cssText();
    const int index = sheet->indexOfRule(media);

    InspectUndoManager undo;
    ASSERT_TRUE(sheet->deleteRule(index));
    // The undo action holds the sheet only weakly, so it does nothing if the sheet is gone by
    // then. It keeps the deleted rule object itself and puts it back at its old index.
    undo.prepareWithInvocationTarget(sheet, [target = std::weak_ptr<DOMCSSStyleSheet>(sheet), media, index] {
        if (const DOMCSSStyleSheetPtr held = target.lock())
            held->insertRule(media, index);
    });
    undo.loopEnd();
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // A deleted rule keeps its text and reports no parent sheet.
    EXPECT_EQ(media->cssText(), text);
    EXPECT_EQ(media->parentStyleSheet(), nullptr);

    undo.undo();
    // A write inside the rule in the same turn reaches the page's copy.
    inner->style()->setProperty(QStringLiteral("padding-top"), QStringLiteral("3px"));
    // The mirror shows the rule back at once, before the page answers.
    EXPECT_EQ(sheet->cssRules().item(index), media);
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    EXPECT_EQ(media->ruleId(), mediaId);
    EXPECT_EQ(inner->ruleId(), innerId);
    EXPECT_EQ(sheets.ruleForId(mediaId), media);
    EXPECT_EQ(sheets.ruleForId(innerId), inner);
    // The page's rule at the same index, used to read its nested rule and its media text.
    const QString pageRule = QStringLiteral("document.getElementById('inline').sheet.cssRules[%1]").arg(index);
    EXPECT_EQ(fixture->evaluate(pageRule + QStringLiteral(".cssRules[0].style.paddingTop")).toString(), QStringLiteral("3px"));
    // The page knows the rule by its id again.
    media->media()->setMediaText(QStringLiteral("screen and (min-width: 20px)"));
    ASSERT_TRUE(fixture->settle());
    EXPECT_EQ(fixture->evaluate(pageRule + QStringLiteral(".media.mediaText")).toString(),
              QStringLiteral("screen and (min-width: 20px)"));
}

// The page's answer to a write of a block, coming after the program changed
// the rules inside it, put back what the program had taken out (a quick Undo
// after another): the mirror then held a rule the page no longer had (#77).
TEST(WebLiveStyleSheet, TheAnswerToAnEarlierWriteLeavesALaterChangeInsideTheBlockAlone)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    const DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    const DOMCSSRulePtr media = ruleOfType(*sheet, DOMCSSRule::MEDIA_RULE);
    ASSERT_TRUE(media && media->cssRules().length() == 1);
    const int index = sheet->indexOfRule(media);
    // The block is deleted and the deletion settled, so the page no longer has it.
    ASSERT_TRUE(sheet->deleteRule(index));
    ASSERT_TRUE(fixture->settle());

    // The block back, sent; before the page answers, the rule inside it goes.
    ASSERT_TRUE(sheet->insertRule(media, index));
    TestUtil::spin(0);
    ASSERT_TRUE(media->deleteRule(0));
    ASSERT_TRUE(fixture->settle());
    // The page's answer to the re-insertion, made while the inner rule was still there, must not
    // put that rule back.
    EXPECT_EQ(media->cssRules().length(), 0);
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());

    // And one added to it in the same way stays, known by its id.
    ASSERT_TRUE(sheet->deleteRule(index));
    ASSERT_TRUE(fixture->settle());
    ASSERT_TRUE(sheet->insertRule(media, index));
    TestUtil::spin(0);
    ASSERT_TRUE(media->insertRule(QStringLiteral(".x { top: 1px; }"), 0));
    const DOMCSSRulePtr added = media->cssRules().item(0);
    ASSERT_TRUE(fixture->settle());
    // The inserted rule keeps its mirror object and its id through the page's answer to the
    // earlier write.
    EXPECT_EQ(media->cssRules().item(0), added);
    EXPECT_EQ(sheets.ruleForId(added->ruleId()), added);
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
}

// The rules panel may hold the sheet of a style element that goes away.
TEST(WebLiveStyleSheet, SheetOfARemovedStyleElementStaysReadableWhileHeld)
{
    const auto fixture = loadedFixture();
    ASSERT_TRUE(fixture);
    DOMDocument *document = fixture->mainFrame().document();
    DOMStyleSheetList &sheets = document->styleSheets();
    DOMCSSStyleSheetPtr sheet = inlineSheet(*fixture);
    ASSERT_TRUE(sheet);
    const QString dump = sheet->cssRules().item(0)->cssText();
    const DOMCSSRulePtr rule = sheet->cssRules().item(0);

    // The style element is removed through the mirror's DOM, not by page script.
    document->getElementById(QStringLiteral("inline"))->parentNode()->removeChild(document->getElementById(QStringLiteral("inline")));
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 1; }));
    ASSERT_TRUE(fixture->settle());
    // The held sheet still lists its three rules after the page drops it.
    EXPECT_EQ(sheet->cssRules().length(), 3);
    EXPECT_EQ(rule->cssText(), dump);
    EXPECT_EQ(rule->parentStyleSheet(), sheet);
    // It has no owner node and no longer belongs to the document's list, so the list can't find
    // its rules by id.
    EXPECT_EQ(sheet->ownerNode(), nullptr);
    EXPECT_EQ(sheets.ruleForId(rule->ruleId()), nullptr);
    // Writes to it change the held copy and nothing in the page.
    rule->style()->setProperty(QStringLiteral("color"), QStringLiteral("blue"));
    // The sheet is no longer in the page, so the write queues no command and the page stays as it
    // was.
    EXPECT_FALSE(fixture->view().bridge().hasPendingCommands());
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // Letting the sheet go while the rule is held leaves the rule whole.
    sheet.reset();
    // With the test's pointer to the sheet released, the held rule reports no parent but keeps the
    // value written above.
    EXPECT_EQ(rule->parentStyleSheet(), nullptr);
    EXPECT_EQ(rule->style()->getPropertyValue(QStringLiteral("color")), QStringLiteral("blue"));
}

// Sheets whose text is longer than one message part reach the mirror whole:
// those the page has at DOMContentLoaded with the document, later ones when
// they come.
TEST(WebLiveStyleSheet, LongSheetsArriveWholeWithTheDocumentAndLater)
{
    // Builds 2000 style rules, each with a string value containing a semicolon and an escaped
    // quote. A media block with an !important rule is added at i = 0, 500, 1000 and 1500, giving
    // 2004 top-level rules.
    const auto rules = [](const char *prefix) {
        QByteArray text;
        for (int i = 0; i < 2000; ++i) {
            text += "." + QByteArray(prefix) + QByteArray::number(i)
                + " { margin: 0 " + QByteArray::number(i) + "px; content: \"a;b\\\"c\"; }\n";
            if (i % 500 == 0)
                text += "@media print { .p" + QByteArray::number(i) + " { color: red !important; } }\n";
        }
        return text;
    };
    const auto fixture = std::make_unique<WebTestFixture>(WebTestFixture::sharedView());
    fixture->writeFile(QStringLiteral("index.html"),
                       "<!DOCTYPE html><html><head><style>" + rules("early") + "</style></head><body></body></html>");
    ASSERT_TRUE(fixture->loadPage(QStringLiteral("index.html")));
    DOMStyleSheetList &sheets = fixture->mainFrame().document()->styleSheets();
    // No wait here: per the test's own comment, a sheet the page has at DOMContentLoaded comes
    // with the document.
    ASSERT_EQ(sheets.length(), 1);
    EXPECT_EQ(sheets.item(0)->cssRules().length(), 2004);
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());

    // The late text becomes a JavaScript string literal by encoding it as a one-element JSON array
    // and cutting off the brackets, which escapes its quotes, backslashes and newlines.
    fixture->evaluate(QStringLiteral("var s = document.createElement('style'); s.textContent = %1;"
                                     "document.head.appendChild(s);")
                          .arg(QString::fromLatin1(QJsonDocument(QJsonArray{QString::fromLatin1(rules("late"))})
                                                       .toJson(QJsonDocument::Compact)
                                                       .sliced(1)
                                                       .chopped(1))),
                      WebTestFixture::World::Page);
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 2; }));
    EXPECT_EQ(sheets.debugDump(), fixture->evaluate(QString::fromLatin1(s_dumpScript)).toString());
    // Comparing declarations of both sheets checks every value and priority of the long texts, the
    // quoted strings included.
    QStringList lines;
    for (int i = 0; i < sheets.length(); ++i)
        appendDeclarations(sheets.item(i)->cssRules(), lines);
    EXPECT_EQ(lines.join(QLatin1Char('\n')), fixture->evaluate(QString::fromLatin1(s_declarationsScript)).toString());
}

} // namespace WebLiveStyleSheetTest

// A sheet nested deeper than any page needs (here 6,000 @media blocks) is
// read down to a sane depth: its other rules reach the mirror, the matched
// rules are found, and one log line names the sheet (#65).
TEST(WebLiveStyleSheet, DeeplyNestedRulesLeaveTheRestOfTheSheetReadable)
{
    WebTestFixture fixture(WebTestFixture::sharedView());
    const int levels = 6000;
    // One rule, then 6000 nested media blocks, p.deepest in the innermost, and one rule after them
    // all.
    QByteArray css = "p.before { color: red; }\n";
    for (int i = 0; i < levels; ++i)
        css += i == 1 ? "@media screen { .shallow { color: green; }\n" : "@media screen {\n";
    css += "p.deepest { color: blue; }";
    // One closing brace per level closes every block, so span.after is top-level again.
    css += QByteArray(levels, '}');
    css += "\nspan.after { color: green; }\n";
    fixture.writeFile(QStringLiteral("deep.css"), css);
    fixture.writeFile(QStringLiteral("index.html"),
                      "<!DOCTYPE html><link rel=stylesheet href=deep.css><p id=p class='before shallow deepest'>p</p>");
    // Captures standard error from the load onward; it is checked at the end.
    StandardErrorCapture log;
    ASSERT_TRUE(fixture.loadPage(QStringLiteral("index.html")));
    DOMDocument *document = fixture.mainFrame().document();
    DOMStyleSheetList &sheets = document->styleSheets();
    ASSERT_TRUE(TestUtil::waitUntil([&] { return sheets.length() == 1; }));
    const DOMCSSRuleList rules = sheets.item(0)->cssRules();
    // p.before, the outer media block and span.after: the rule after the deep block is still read.
    ASSERT_EQ(rules.length(), 3);
    EXPECT_EQ(rules.item(0)->selectorText(), QStringLiteral("p.before"));
    EXPECT_EQ(rules.item(2)->selectorText(), QStringLiteral("span.after"));
    // The nesting goes down as far as the mirror keeps it, the shallow rule in it.
    int depth = 1;
    DOMCSSRulePtr media = rules.item(1);
    ASSERT_EQ(media->type(), DOMCSSRule::MEDIA_RULE);
    // The outer block's first rule is the second block, whose first rule is .shallow.
    EXPECT_EQ(media->cssRules().item(0)->cssRules().item(0)->selectorText(), QStringLiteral(".shallow"));
    // Follows the last rule at each level downward, counting the levels the mirror kept.
    while (media->cssRules().length() > 0) {
        media = media->cssRules().item(media->cssRules().length() - 1);
        ++depth;
    }
    // At least 32 levels are kept, but fewer than all 6000.
    EXPECT_GE(depth, 32);
    EXPECT_LT(depth, levels);

    DOMElement *p = document->getElementById(QStringLiteral("p"));
    QStringList matched;
    // The first word of a matched rule's cssText is its selector. The element's classes match
    // p.before, .shallow and p.deepest, and the first two must be found.
    for (const DOMMatchedRule &rule : document->getMatchedCSSRules(p, QString(), true))
        matched.append(rule.cssText.section(QLatin1Char(' '), 0, 0));
    EXPECT_TRUE(matched.contains(QStringLiteral("p.before"))) << qPrintable(matched.join(u' '));
    EXPECT_TRUE(matched.contains(QStringLiteral(".shallow"))) << qPrintable(matched.join(u' '));
    // A rule the page's script adds sends the sheet again, the same way.
    fixture.evaluate(QStringLiteral("document.styleSheets[0].insertRule('.late { color: red }', 3)"),
                     WebTestFixture::World::Page);
    ASSERT_TRUE(fixture.settle());
    // Index 3 is the end, after span.after, so the sheet has four rules with .late last.
    ASSERT_EQ(sheets.item(0)->cssRules().length(), 4);
    EXPECT_EQ(sheets.item(0)->cssRules().item(3)->selectorText(), QStringLiteral(".late"));

    // Nodes nested as deep as the page's script makes them reach the mirror too.
    fixture.evaluate(QStringLiteral("let e = document.body; for (let i = 0; i < 2000; ++i) "
                                    "e = e.appendChild(document.createElement('i')); e.id = 'bottom';"),
                     WebTestFixture::World::Page);
    // Waits until the mirror's document has the innermost element by its id.
    ASSERT_TRUE(TestUtil::waitUntil([&] { return document->getElementById(QStringLiteral("bottom")); }));
    const QString text = log.text();
    // The sheet was read at load and again after the page's insertion, yet its name appears once
    // in the log, and no call stack is printed for the deep DOM.
    EXPECT_EQ(text.count(QLatin1String("deep.css")), 1) << qPrintable(text);
    EXPECT_FALSE(text.contains(QLatin1String("call stack"))) << qPrintable(text);
}

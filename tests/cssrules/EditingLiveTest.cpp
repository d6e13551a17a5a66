/*
 * Checks how edits made in the CSS rules panel reach the live page, the stylesheet file and the
 * undo stack. Keystrokes, posted as cssValueChanged notifications for the selected row, only
 * change what the page computes. A commit (Return in the value field, commitCSSValueChange or
 * commitStyleEnabled) writes the file and leaves an undo step. Each test loads a sheet and a page,
 * selects an element, finds a row by rule and property name, acts on it, and compares computed
 * values, row text and file text. Later tests cover prefixed copies of a property, values the page
 * refuses, and a sheet read again after an edit made outside the panel.
 */
#include "LivePanel.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace EditingLiveTest {

namespace {

// kSite gives t three rules. .card has a plain color and a four-value margin, and #t outranks it.
// A media block whose condition the page meets holds a second .card and an .inner rule.
const QByteArray kSite = R"(.card {
    color: black;
    margin: 1px 2px 3px 4px;
}

#t {
    padding: 1px;
}

@media (min-width: 1px) {
    .inner { border-top-width: 1px; border-top-style: solid; }
    .card { letter-spacing: 1px; }
}
)";

// t has both classes, so both rules of the media block apply to it.
const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t class='card inner'>x</p>";

// Types the value into the selected row, as each keystroke does.
void type(const QString &value)
{
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("cssValueChanged"), nullptr,
                                                             {{QStringLiteral("value"), value}});
}

} // namespace

TEST(RulesEditing, EachKeystrokeReachesThePageAndLeavesTheFileAlone)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    // The file text is taken before any keystroke and compared at the end.
    const QString before = *live.file(QStringLiteral("site.css"))->currentContent();
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color && live.selectRow(color)) << live.dump().toStdString();
    // A partial "r" comes first, and the page must end on the last value typed.
    for (const QString &value : {QStringLiteral("r"), QStringLiteral("rgb(1, 2, 3)")})
        type(value);
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_EQ(color->valueName(), QStringLiteral("rgb(1, 2, 3)"));

    // "!important" becomes the priority: the value beats the id's.
    const CSSRulePtr padding = LivePanel::declaration(live.ruleRow(QStringLiteral("#t")), QStringLiteral("padding"));
    ASSERT_TRUE(padding);
    live.selectRow(LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("margin")));
    type(QStringLiteral("5px !important"));
    // The margin-top of 5px shows that the shorthand reached the page with its priority.
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("margin-top")), QStringLiteral("5px"));

    // Nothing is written, and nothing waits to be.
    live.settleWrites();
    EXPECT_EQ(*live.file(QStringLiteral("site.css"))->currentContent(), before);
    // Keystrokes are no commit, so they leave no undo step.
    EXPECT_FALSE(live.undo.canUndo());
}

TEST(RulesEditing, TypingIntoTheValueFieldKeepsEveryCharacterAndReturnCommits)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color && live.selectRow(color));
    OutlineViewEx *outline = live.panel.outline();
    // The view is shown so the in-place editor can be created and take key clicks.
    live.panel.view()->show();
    // This opens the editor on the row's first column; the field found next is that editor, by its
    // object name.
    ASSERT_TRUE(outline->editColumn(0, outline->rowForItem(color.get()), true));
    auto *field = outline->findChild<QLineEdit *>(QStringLiteral("valueNameDisplay"));
    ASSERT_TRUE(field);
    // Each keystroke reaches the page; the row's refresh leaves the text typed so far.
    QTest::keyClicks(field, QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_EQ(field->text(), QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(1, 2, 3)"));
    // Return commits: once writes settle, the property holds the value, the file has the
    // declaration text and there is an undo step.
    QTest::keyClick(field, Qt::Key_Return);
    live.settleWrites();
    EXPECT_EQ(color->property()->value(), QStringLiteral("rgb(1, 2, 3)"));
    EXPECT_TRUE(live.file(QStringLiteral("site.css"))->currentContent()->contains(QStringLiteral("color: rgb(1, 2, 3);")));
    EXPECT_TRUE(live.undo.canUndo());
}

TEST(RulesEditing, ALonghandEditRebuildsItsShorthand)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const CSSRulePtr margin = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("margin"));
    ASSERT_TRUE(margin);
    const QList<CSSRulePtr> longhands = margin->children();
    // margin: 1px 2px 3px 4px expands to four longhands in top, right, bottom, left order, so the
    // last is margin-left.
    ASSERT_EQ(longhands.size(), 4);
    EXPECT_EQ(longhands.last()->propName(), QStringLiteral("margin-left"));
    // The shorthand is expanded so its longhand rows are in the outline and can be selected.
    live.panel.outline()->expandItem(margin.get());
    ASSERT_TRUE(live.selectRow(longhands.last()));
    type(QStringLiteral("9px"));
    // Only the left value is replaced, so 1px 2px 3px 4px becomes 1px 2px 3px 9px; margin-top
    // staying 1px shows the other sides are untouched.
    EXPECT_EQ(margin->valueName(), QStringLiteral("1px 2px 3px 9px"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("margin-left")), QStringLiteral("9px"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("margin-top")), QStringLiteral("1px"));
}

TEST(RulesEditing, AKeystrokeInAMediaRuleChangesThatRuleOnly)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    // The media block is a row of its own with its rules as children; the .card among them is the
    // one with letter-spacing.
    const CSSRulePtr media = live.ruleRow(QStringLiteral("@media (min-width: 1px)"));
    ASSERT_TRUE(media) << live.dump().toStdString();
    CSSRulePtr card;
    for (const CSSRulePtr &rule : media->children()) {
        if (rule->displayName() == QLatin1String(".card"))
            card = rule;
    }
    ASSERT_TRUE(card);
    const CSSRulePtr spacing = LivePanel::declaration(card, QStringLiteral("letter-spacing"));
    ASSERT_TRUE(spacing && live.selectRow(spacing));
    type(QStringLiteral("3px"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("letter-spacing")), QStringLiteral("3px"));
    // The other rule of the block keeps its own declarations only.
    live.fixture->settle();
    // cssRules[2] is the media block, after .card and #t, and its first rule .inner must keep its
    // exact text.
    EXPECT_EQ(live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules[2].cssRules[0].cssText")).toString(),
              QStringLiteral(".inner { border-top-width: 1px; border-top-style: solid; }"));
}

TEST(RulesEditing, AnAbandonedEditPutsTheCommittedValueBackInThePage)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color && live.selectRow(color));
    type(QStringLiteral("rgb(9, 9, 9)"));
    // Abandoning after a keystroke puts the row back to the committed black and the page back to
    // rgb(0, 0, 0).
    live.panel.abandonValueEdit(color);
    EXPECT_EQ(color->valueName(), QStringLiteral("black"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(0, 0, 0)"));
}

TEST(RulesEditing, AValueThatWouldBreakTheRuleIsRefused)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const QString before = *live.file(QStringLiteral("site.css"))->currentContent();
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color && live.selectRow(color));
    // Each value would close the rule, add a second declaration or leave a string open. Committed,
    // each must be refused: the property keeps black, the file is unchanged and there is no undo
    // step.
    for (const QString &value : {QStringLiteral("red; } p { color: blue"), QStringLiteral("red;top:0"), QStringLiteral("\"open")})
        live.panel.commitCSSValueChange(color, value, true);
    live.settleWrites();
    EXPECT_EQ(color->property()->value(), QStringLiteral("black"));
    EXPECT_EQ(*live.file(QStringLiteral("site.css"))->currentContent(), before);
    EXPECT_FALSE(live.undo.canUndo());
}

// The page lists "-webkit-transition" as "transition": switching it off, or
// giving it a value the engine refuses, must reach the page all the same.
TEST(RulesEditing, APropertyWrittenWithItsPrefixedCopyIsSwitchedOffAndRefusedOnThePage)
{
    LivePanel live;
    // .a pairs transition with color so switching transition off can be seen to leave color red.
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), QByteArrayLiteral(".a{transition:opacity 1s;color:red}\n"
                                                                          ".b{transition:none;user-select:none}\n")},
                           {QStringLiteral("index.html"),
                            QByteArrayLiteral("<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t class=a>x</p><p id=u class=b>y</p>")}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    live.panel.commitStyleEnabled(LivePanel::declaration(live.ruleRow(QStringLiteral(".a")), QStringLiteral("transition")), false);
    // With transition off, t has no transition duration, so it falls to 0s.
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("transition-duration")), QStringLiteral("0s"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(255, 0, 0)"));
    // Undo switches it back on, giving 1s again.
    live.undo.undo();
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("transition-duration")), QStringLiteral("1s"));

    // u is selected so the panel lists .b.
    ASSERT_TRUE(live.select(live.element(QStringLiteral("u"))));
    // "0" is no time: the file's declaration is dropped, as the page's must be.
    live.panel.commitCSSValueChange(LivePanel::declaration(live.ruleRow(QStringLiteral(".b")), QStringLiteral("transition")),
                                    QStringLiteral("0"), true);
    // all is transition-property's initial value, which shows the declaration was dropped on the
    // page too.
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("u"), QStringLiteral("transition-property")), QStringLiteral("all"));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("u"))));
    live.panel.commitStyleEnabled(LivePanel::declaration(live.ruleRow(QStringLiteral(".b")), QStringLiteral("user-select")), false);
    // auto is user-select's initial value, so the switched-off declaration is gone from the page.
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("u"), QStringLiteral("user-select")), QStringLiteral("auto"));
}

// The page takes "-webkit-box-sizing" as "box-sizing" and drops
// "-moz-box-sizing": with the unprefixed copy switched off, an edit of
// either prefixed one leaves the page as a load of the file gives it (#97).
TEST(RulesEditing, AnotherVendorsPrefixedCopyNeverReachesThePageUnderTheUnprefixedName)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"),
                            QByteArrayLiteral(":after,:before{-webkit-box-sizing:border-box;-moz-box-sizing:border-box;"
                                              "box-sizing:border-box}\n")},
                           {QStringLiteral("index.html"),
                            QByteArrayLiteral("<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t>x</p>")}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    // text reads the file's current content; row finds a declaration in the rule the panel shows
    // as "::after, ::before", the form the page gives :after,:before.
    const auto text = [&] { return *live.file(QStringLiteral("site.css"))->currentContent(); };
    const auto row = [&](const QString &name) { return LivePanel::declaration(live.ruleRow(QStringLiteral("::after, ::before")), name); };
    ASSERT_TRUE(row(QStringLiteral("box-sizing")) && row(QStringLiteral("-moz-box-sizing")) && row(QStringLiteral("-webkit-box-sizing")))
        << qPrintable(live.dump());
    live.panel.commitStyleEnabled(row(QStringLiteral("box-sizing")), false);
    live.settleWrites();
    // The test takes an empty result from pageSheetAgainstText to mean the page's sheet matches a
    // load of the file text.
    EXPECT_EQ(pageSheetAgainstText(*live.fixture, text()), QString()) << "switched off";

    // With box-sizing still off, each prefixed copy is then edited in turn: initial on -moz-,
    // unset on -webkit-.
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    live.panel.commitCSSValueChange(row(QStringLiteral("-moz-box-sizing")), QStringLiteral("initial"), true);
    live.settleWrites();
    EXPECT_EQ(pageSheetAgainstText(*live.fixture, text()), QString()) << "-moz- edited";

    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    live.panel.commitCSSValueChange(row(QStringLiteral("-webkit-box-sizing")), QStringLiteral("unset"), true);
    live.settleWrites();
    EXPECT_EQ(pageSheetAgainstText(*live.fixture, text()), QString()) << "-webkit- edited";
}

// A value the page refuses is no declaration: it neither takes away the
// value before it of the same property nor, "!important", holds back a
// later one (an alias's included). An edit of the rule keeps the page as a
// load of the file gives it.
TEST(RulesEditing, AValueThePageRefusesNeitherClearsNorHoldsBackAnotherOfItsProperty)
{
    LivePanel live;
    // Each refused value is paired with a valid one: a valid color before nonsense, an !important
    // nonsense background-color before a valid one, and user-select: 0 !important before its alias
    // -webkit-user-select: text.
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"),
                            QByteArrayLiteral(".a {\n    color: rgb(0, 0, 255);\n    color: nonsense;\n"
                                              "    background-color: nonsense !important;\n    background-color: rgb(0, 128, 0);\n"
                                              "    user-select: 0 !important;\n    -webkit-user-select: text;\n"
                                              "    margin-top: 1px;\n}\n")},
                           {QStringLiteral("index.html"),
                            QByteArrayLiteral("<!DOCTYPE html><link rel=stylesheet href=site.css><div id=t class=a>x</div>")}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    // A load of the file gives blue, green and text, with each refused value ignored.
    const auto pageShowsTheFile = [&] {
        EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(0, 0, 255)"));
        EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("background-color")), QStringLiteral("rgb(0, 128, 0)"));
        EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("user-select")), QStringLiteral("text"));
    };
    pageShowsTheFile();
    const CSSRulePtr margin = LivePanel::declaration(live.ruleRow(QStringLiteral(".a")), QStringLiteral("margin-top"));
    ASSERT_TRUE(margin && live.selectRow(margin));
    // A keystroke and then a switch-off on margin-top, a declaration unrelated to the three, must
    // leave those three as the load gave them.
    type(QStringLiteral("3px"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("margin-top")), QStringLiteral("3px"));
    pageShowsTheFile();
    live.panel.commitStyleEnabled(margin, false);
    // Switched off, margin-top falls to its initial 0px.
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("margin-top")), QStringLiteral("0px"));
    pageShowsTheFile();
}

// A sheet typed into elsewhere (the code view) is read again by whoever asks
// for its rules next; the panel's rows then stand for the new model, and
// a value edited in them reaches the file once the typing is undone (#78).
TEST(RulesEditing, TheRowsFollowASheetReadAgainAfterAnEditOutsideThePanel)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    File *sheet = live.file(QStringLiteral("site.css"));
    // This is true once the #t row's declaration is one the file now holds, so the rows stand for
    // the file's current model.
    const auto listsTheModel = [&] {
        const CSSRulePtr row = live.ruleRow(QStringLiteral("#t"));
        return row && sheet->styleDeclarations() && sheet->styleDeclarations()->contains(row->styleDeclaration());
    };
    ASSERT_TRUE(listsTheModel());

    // An x is appended at the end of the file, as typing in the code view would do.
    sheet->editContent(sheet->currentContent()->size(), 0, QStringLiteral("x"));
    live.undo.loopEnd();
    // Asking for the declarations makes the panel read the edited sheet, and the undo that follows
    // changes it again.
    live.panel.styleDeclarationsOf(sheet);
    live.undo.undo();
    // The check is polled until the rows list the model read after the undo.
    EXPECT_TRUE(TestUtil::waitUntil(listsTheModel)) << live.dump().toStdString();

    live.panel.commitCSSValueChange(LivePanel::declaration(live.ruleRow(QStringLiteral("#t")), QStringLiteral("padding")),
                                    QStringLiteral("2px"), true);
    live.settleWrites();
    // Only padding changes in the file, and all other text of kSite, spacing included, is kept.
    QString expected = QString::fromUtf8(kSite);
    expected.replace(QStringLiteral("padding: 1px"), QStringLiteral("padding: 2px"));
    EXPECT_EQ(sheet->currentContent(), expected);
}

// A rule shown alone (chosen in the style-sheet manager) is shown again
// from a sheet read again, found where it stood: the second ".card", the
// media block's, whatever another rule was given (#78).
TEST(RulesEditing, ARuleShownAloneIsShownAgainFromASheetReadAgain)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSite}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    File *sheet = live.file(QStringLiteral("site.css"));
    QList<StyleDeclarationPtr> cards;
    for (const StyleDeclarationPtr &declaration : live.panel.styleDeclarationsOf(sheet)) {
        if (declaration->selector() == QLatin1String(".card"))
            cards.append(declaration);
    }
    // The first .card is the top-level rule; the second is the media block's.
    ASSERT_EQ(cards.size(), 2);
    // Only the media block's .card is shown, so its letter-spacing appears once in the dump.
    live.panel.updateRulesByStyleDeclaration(cards[1]);
    ASSERT_EQ(live.dump().count(QStringLiteral("letter-spacing")), 1) << live.dump().toStdString();

    // An x inserted before #t changes another rule's selector, so the sheet is read again into new
    // declaration objects.
    sheet->editContent(sheet->currentContent()->indexOf(QStringLiteral("#t")), 0, QStringLiteral("x"));
    live.panel.styleDeclarationsOf(sheet);
    // declarationReadAgain must return a different object, one that the file's new list holds.
    const StyleDeclarationPtr now = live.panel.declarationReadAgain(cards[1]);
    ASSERT_TRUE(now && now != cards[1]);
    EXPECT_TRUE(sheet->styleDeclarations()->contains(now));
    // The shown rows must switch to it: the first top-level row is the media block, and its first
    // child must be the rule read again. This is polled until it holds.
    EXPECT_TRUE(TestUtil::waitUntil([&] {
        const CSSRulePtr media = live.panel.rules().value(0);
        return media && !media->children().isEmpty() && media->children().first()->styleDeclaration() == now;
    })) << live.dump().toStdString();
    EXPECT_EQ(live.dump().count(QStringLiteral("letter-spacing")), 1) << live.dump().toStdString();
}

} // namespace EditingLiveTest

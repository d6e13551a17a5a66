/*
 * Drives the CSS rules panel through a LivePanel fixture loaded with a stylesheet and a page, and
 * checks what its declaration rows do. The cases are a check-box click on a selected row, the
 * longhand children of a border shorthand, adding !important in a minified sheet, and the rows of
 * a keyframes block. Each test loads the files and selects element t so the panel lists its rules.
 * It then finds a row by rule and property name, acts on it, and checks the row, the page's
 * computed style, the undo action name or the file text.
 */
#include "LivePanel.h"

#include "platform/foundation/NotificationCenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace DeclarationRowsLiveTest {

namespace {

// .card matches t by class. Its color gives a visible change when switched off, and border is a
// shorthand whose longhands the second test lists.
const QByteArray kSheet = R"(.card {
    color: rgb(200, 0, 0);
    border: 1px solid #e3e6f0;
}
)";

// The link's href must match the name the sheet is loaded under for the page to use it; t is the
// only element and every test selects it.
const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t class=card>x</p>";

} // namespace

TEST(DeclarationRows, AClickOnTheCheckBoxOfASelectedRowSwitchesTheDeclarationOff)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSheet}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    // The view is shown so the outline has real geometry for visualRect and the mouse click lands
    // on a laid-out widget.
    live.panel.view()->show();
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color && live.selectRow(color));
    OutlineViewEx *outline = live.panel.outline();
    // The cell rect comes from the row's item through its row index, so the click point follows
    // wherever the row is drawn.
    const QRect cell = outline->visualRect(outline->indexForRow(outline->rowForItem(color.get())));
    // The check box is taken to lie seven pixels in from the cell's left edge, at the cell's
    // vertical centre.
    const QPoint box(cell.left() + 7, cell.center().y());
    // Each click switches once, and opens no value editor (the view's
    // delayed edit of a click on a selected row waits a double-click interval).
    const auto clickAndSettle = [&] {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, box);
        TestUtil::spin(QApplication::doubleClickInterval() + 200);
    };
    clickAndSettle();
    // After one click the declaration is off and no editor opened. t falls back to black, rgb(0,
    // 0, 0), since nothing else sets its color, and the toggle is one undo step.
    EXPECT_FALSE(color->property()->isEnabled());
    EXPECT_EQ(outline->findChild<QLineEdit *>(QStringLiteral("valueNameDisplay")), nullptr);
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(0, 0, 0)"));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Change Style Enabled"));

    // The row is fetched and selected afresh before the second click, which switches it back on
    // and restores rgb(200, 0, 0).
    const CSSRulePtr again = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(again && live.selectRow(again));
    clickAndSettle();
    EXPECT_TRUE(again->property()->isEnabled());
    EXPECT_EQ(outline->findChild<QLineEdit *>(QStringLiteral("valueNameDisplay")), nullptr);
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("color")), QStringLiteral("rgb(200, 0, 0)"));
}

TEST(DeclarationRows, ABorderListsTheLonghandsOfEverySideAndALonghandEditWritesTheBorderFromItsSide)
{
    LivePanel live;
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kSheet}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const CSSRulePtr border = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("border"));
    ASSERT_TRUE(border);
    // Each child of the border row is a longhand; name and value are joined so the whole list
    // compares in order.
    QStringList rows;
    for (const CSSRulePtr &longhand : border->children())
        rows.append(longhand->propName() + QStringLiteral(": ") + longhand->valueName());
    QStringList expected;
    // The expected order is side by side (top, right, bottom, left) and, within a side, style,
    // width, color, each with the shorthand's solid, 1px and #e3e6f0.
    for (const char *side : {"top", "right", "bottom", "left"}) {
        expected << QStringLiteral("border-%1-style: solid").arg(QLatin1String(side))
                 << QStringLiteral("border-%1-width: 1px").arg(QLatin1String(side))
                 << QStringLiteral("border-%1-color: #e3e6f0").arg(QLatin1String(side));
    }
    EXPECT_EQ(rows, expected);

    // "border" says one side for all: the edited side's longhands make it.
    live.panel.outline()->expandItem(border.get());
    // With three longhands per side, index 4 is the second of the right side: border-right-width.
    const CSSRulePtr rightWidth = border->children().at(4);
    ASSERT_TRUE(live.selectRow(rightWidth));
    // Posting cssValueChanged with a value is what a keystroke in the selected row's editor does.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("cssValueChanged"), nullptr,
                                                             {{QStringLiteral("value"), QStringLiteral("3px")}});
    // The border is rebuilt from the right side's style, width and color, so the new 3px sits
    // between solid and #e3e6f0.
    EXPECT_EQ(border->valueName(), QStringLiteral("solid 3px #e3e6f0"));
    EXPECT_EQ(computedValue(*live.fixture, QStringLiteral("t"), QStringLiteral("border-right-width")), QStringLiteral("3px"));
}

TEST(DeclarationRows, AddImportantWritesItIntoAMinifiedSheetWithoutABlank)
{
    LivePanel live;
    // The sheet has no blanks and no final semicolon, and a second rule follows, so the text must
    // change inside .card only.
    const QByteArray sheet = ".card{color:rgb(200, 0, 0)}.b{top:0}";
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), sheet}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    const CSSRulePtr color = LivePanel::declaration(live.ruleRow(QStringLiteral(".card")), QStringLiteral("color"));
    ASSERT_TRUE(color);
    live.panel.addImportant(color);
    // Pending writes to the file finish before its text is read.
    live.settleWrites();
    // !important goes straight after the value, before the brace, with no space.
    EXPECT_EQ(*live.file(QStringLiteral("site.css"))->currentContent(), QStringLiteral(".card{color:rgb(200, 0, 0)!important}.b{top:0}"));
}

// The engine reports a prefixed name it knows under the standard one: both
// declarations of the file were listed under it (#72). Each value is the
// file's, not the engine's reordered one, which the popovers would write.
TEST(DeclarationRows, AKeyframeListsEachOfItsDeclarationsOnceAsTheFileHasIt)
{
    LivePanel live;
    // The from block holds a prefixed and an unprefixed mask-position with different values, so a
    // row listed twice or under the standard name shows in the dump.
    const QByteArray sheet = "@keyframes shine{from{-webkit-mask-position:0 0;mask-position:1px 0}to{-webkit-mask-position:100% 0;"
                             "mask-position:100% 0;opacity:0.5;box-shadow:1px 1px 1px rgba(0,0,0,0.8)}}";
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), sheet}, {QStringLiteral("index.html"), kPage}}));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    File *file = live.file(QStringLiteral("site.css"));
    StyleDeclarationPtr block;
    // The keyframes block is picked by its selector from the declarations the panel reads from the
    // file.
    for (const StyleDeclarationPtr &declaration : live.panel.styleDeclarationsOf(file)) {
        if (declaration->selector() == QLatin1String("@keyframes shine"))
            block = declaration;
    }
    ASSERT_TRUE(block);
    // The panel is made to show that block alone; the second argument is null.
    live.panel.updateRulesByKeyframes(block, nullptr);
    // from and to are dumped as 0% and 100%, and each declaration appears once, in file order and
    // with the file's text, e.g. rgba(0,0,0,0.8) without spaces.
    EXPECT_EQ(live.dump(), QStringLiteral("@keyframes shine [site.css:1]\n"
                                          "  0% [site.css:1]\n"
                                          "    -webkit-mask-position: 0 0\n"
                                          "    mask-position: 1px 0\n"
                                          "  100% [site.css:1]\n"
                                          "    -webkit-mask-position: 100% 0\n"
                                          "    mask-position: 100% 0\n"
                                          "    opacity: 0.5\n"
                                          "    box-shadow: 1px 1px 1px rgba(0,0,0,0.8)\n"));
}

} // namespace DeclarationRowsLiveTest

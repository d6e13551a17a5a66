/*
 * Tests the background-image popover editor by opening it on a gradient value, driving its slider,
 * fields and selectors directly, and reading what it sends from a Posts object, whose last() is
 * the newest value. Stops with no position are spread evenly. A change rewrites only the stop,
 * colour or direction it touches, and the rest of the text keeps its spelling and spacing. Number
 * fields refuse other text, non-percent positions make the editor read-only, and any text loads
 * without a crash.
 */
#include "PopoverTestSupport.h"
#include "TestPrinters.h"

#include "editors/ColorTextEditor.h"
#include "editors/FieldMark.h"
#include "editors/HexColorTextInput.h"
#include "editors/StepNumberTextField.h"
#include "editors/popover/BackgrouImageEditor.h"
#include "editors/popover/DropShadowView.h"
#include "editors/popover/GradientSlider.h"
#include "editors/popover/StyleEditorViewController.h"
#include "platform/kit/ButtonMatrix.h"
#include "platform/kit/PopUpButton.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Opens the editor for the background-image property on the given text. Tests that need a second
// value assign a new editor to the same pointer, so the old editor is dropped.
std::unique_ptr<BackgrouImageEditor> gradient(const QString &value)
{
    return opened<BackgrouImageEditor>(QStringLiteral("background-image"), value);
}

// Lists the slider's stop ratios in slider order as fractions from 0 to 1, so 10% reads as 0.1f.
// Callers compare the list exactly with float literals.
QList<float> ratios(const BackgrouImageEditor &editor)
{
    QList<float> list;
    for (const RatioColorPtr &stop : editor.gradientSlider()->ratioColors())
        list.append(stop->ratio());
    return list;
}

} // namespace

TEST(BackgrouImageEditor, StopsWithoutPositionSpreadAndAChangedStopAloneIsWrittenAnew)
{
    // The property name maps to the backgroundImage editor type.
    EXPECT_EQ(StyleEditorViewController().typeByProp(QStringLiteral("background-image")), QStringLiteral("backgroundImage"));
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(#ff0000 0%, #00ff00, #0000ff 100%)"));
    // The stops are at 0%, no position and 100%, so the middle one is placed halfway. Opening the
    // editor posts nothing.
    EXPECT_EQ(ratios(*editor), (QList<float>{0, 0.5f, 1}));
    EXPECT_TRUE(posts.values.isEmpty());
    // A notation the stop has already changes nothing.
    editor->unitChange(0);
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(#ff0000 0%, #00ff00, #0000ff 100%)"));

    editor = gradient(QStringLiteral("linear-gradient(red, blue 20%, lime, yellow, rgba(0, 0, 0, 0.5))"));
    EXPECT_EQ(ratios(*editor).size(), 5);
    // Blue sits at 20% and the unpositioned last stop at 100%, and lime and yellow split the 0.8
    // between them into three equal gaps. Lime is at index 2, so it lands at 0.2 + 0.8/3, about
    // 0.467.
    EXPECT_FLOAT_EQ(ratios(*editor).at(2), 0.2f + 0.8f / 3);
    // A stop moved gets its position; a name written over in another notation.
    editor->gradientSlider()->selectRatioColor(editor->gradientSlider()->ratioColors().at(2));
    // The text is set and the change handler is called by hand. 50 is written as 50% into the
    // selected lime stop only.
    editor->ratioInput()->setText(QStringLiteral("50"));
    editor->controlTextDidChange(editor->ratioInput());
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(red, blue 20%, lime 50%, yellow, rgba(0, 0, 0, 0.5))"));
    // Notation 1 rewrites the selected stop's colour as rgb(): lime becomes rgb(0, 255, 0) and
    // keeps its new 50%.
    editor->unitChange(1);
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(red, blue 20%, rgb(0, 255, 0) 50%, yellow, rgba(0, 0, 0, 0.5))"));

    // One colour alone is no gradient to edit.
    editor = gradient(QStringLiteral("linear-gradient(red)"));
    EXPECT_TRUE(editor->gradientSlider()->ratioColors().isEmpty());
}

// A framework's gradients, as minified sheets write them (#66).
TEST(BackgrouImageEditor, OneStopsColourChangesOnlyThatStopAndTheOtherLayersStay)
{
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(180deg,#4E73DF 10%,#224abe 100%)"));
    // 10% reads as 0.1f, and the leading 180deg is not taken as a stop.
    ASSERT_EQ(ratios(*editor), (QList<float>{0.1f, 1}));
    editor->gradientSlider()->selectRatioColor(editor->gradientSlider()->ratioColors().at(0));
    // Only the selected first stop is rewritten, as lowercase six-digit hex, and the blank-free
    // commas of the minified text stay.
    editor->colorDidChange(RGBAColor{1, 0, 0, 1});
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(180deg,#ff0000 10%,#224abe 100%)"));
    // A colour typed as a name is written as typed.
    editor->colorTextEditor()->commitColorText(QStringLiteral("antiquewhite"), RGBAColor{250 / 255.0, 235 / 255.0, 215 / 255.0, 1},
                                               nullptr);
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(180deg,antiquewhite 10%,#224abe 100%)"));

    editor = gradient(QStringLiteral("linear-gradient(to right, rgba(255,255,255,.15) 0%, rgba(255,255,255,0) 25%, "
                                     "rgba(0,0,0,.1) 75%, rgba(0,0,0,.2) 100%), url(bg.png)"));
    // The gradient is the first of two layers, and the url(bg.png) layer must come through
    // untouched.
    ASSERT_EQ(ratios(*editor).size(), 4);
    editor->gradientSlider()->selectRatioColor(editor->gradientSlider()->ratioColors().at(3));
    // Alpha 0.5 is written with two decimals, as rgba(0,0,255,0.50), while the other stops keep
    // their .15 shorthand.
    editor->colorDidChange(RGBAColor{0, 0, 1, 0.5});
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(to right, rgba(255,255,255,.15) 0%, rgba(255,255,255,0) 25%, "
                                           "rgba(0,0,0,.1) 75%, rgba(0,0,255,0.50) 100%), url(bg.png)"));
    // The direction changed: that part alone is written anew.
    editor->hAngleDescribe()->setTitle(QStringLiteral("left"));
    // The handler reads the horizontal selector's title, which the test sets directly.
    editor->angleDescribeChange();
    EXPECT_TRUE(posts.last().startsWith(QStringLiteral("linear-gradient(to left, rgba(255,255,255,.15) 0%,")))
        << posts.last().toStdString();
}

// "36b9cc" typed into the gradient's hex field became "3366bb" at its
// third digit: the field a colour is typed in keeps what is typed (#77).
TEST(BackgrouImageEditor, TheHexFieldsOfTheGradientAndShadowEditorsTakeWhatIsTyped)
{
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(to bottom, #0a5cc4, #042951)"));
    auto shadow = opened<DropShadowView>(QStringLiteral("box-shadow"), QStringLiteral("1px 1px 2px #000000"));
    // The same typing is checked in the gradient's hex field and in the shadow editor's. Both post
    // to the same collector, so after the loop the last post is the shadow's value.
    for (QLineEdit *hex : {editor->colorTextEditor()->hexInput()->hexTextInput(), shadow->colorTextEditor()->hexInput()->hexTextInput()}) {
        typeInto(hex, QStringLiteral("36b9cc"));
        EXPECT_EQ(hex->text(), QStringLiteral("36b9cc"));
        EXPECT_TRUE(posts.last().contains(QStringLiteral("#36b9cc"))) << posts.last().toStdString();
    }
    EXPECT_EQ(posts.last(), QStringLiteral("1px 1px 2px #36b9cc"));
    // A colour picked elsewhere shows in the field.
    editor->swatch()->cellWithTag(0)->click();
    EXPECT_NE(editor->colorTextEditor()->hexInput()->hexTextInput()->text(), QStringLiteral("36b9cc"));
}

TEST(BackgrouImageEditor, NumberFieldsTakeDecimalsAndUnitsAndRefuseOtherText)
{
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(45deg, red 10%, blue)"));
    typeInto(editor->degreeInput(), QStringLiteral("-22.5"));
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(-22.5deg, red 10%, blue)"));
    typeInto(editor->degreeInput(), QStringLiteral("90deg"));
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(90deg, red 10%, blue)"));
    // The post count is kept so that the refused text, even after Return, can be shown to send
    // nothing.
    const qsizetype sent = posts.values.size();
    typeInto(editor->degreeInput(), QStringLiteral("abc"));
    QTest::keyClick(editor->degreeInput(), Qt::Key_Return);
    EXPECT_EQ(posts.values.size(), sent);
    EXPECT_TRUE(FieldMark::isRefused(editor->degreeInput()));
    // The ratio field takes a unit too: 12.5% goes into red, the first stop.
    typeInto(editor->ratioInput(), QStringLiteral("12.5%"));
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(90deg, red 12.5%, blue)"));
}

TEST(BackgrouImageEditor, ReadsAndWritesDirectionsAnglesAndRadialPositions)
{
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(to bottom, red, blue)"));
    // A "to" keyword direction selects tag 0 and shows its side in the horizontal selector. An
    // angle selects tag 1.
    EXPECT_EQ(editor->angleDescribe()->selectedTag(), 0);
    EXPECT_EQ(editor->hAngleDescribe()->titleOfSelectedItem(), QStringLiteral("bottom"));
    // Calling the handler with nothing changed writes the same text back.
    editor->angleDescribeChange();
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(to bottom, red, blue)"));

    editor = gradient(QStringLiteral("linear-gradient(90deg, red, blue)"));
    EXPECT_EQ(editor->angleDescribe()->selectedTag(), 1);
    // The degree field shows one decimal, and the horizontal selector is disabled in degree mode.
    EXPECT_EQ(editor->degreeInput()->text(), QStringLiteral("90.0"));
    EXPECT_FALSE(editor->hAngleDescribe()->isEnabled());
    editor->angleDescribeChange();
    EXPECT_EQ(posts.last(), QStringLiteral("linear-gradient(90deg, red, blue)"));

    editor = gradient(QStringLiteral("radial-gradient(circle at center, red, blue)"));
    EXPECT_TRUE(editor->shapeSelector()->isEnabled());
    EXPECT_EQ(editor->hAngleDescribe()->titleOfSelectedItem(), QString());
    editor->angleDescribeChange();
    // "at center" is dropped on writing, so "circle at center" comes back as "circle".
    EXPECT_EQ(posts.last(), QStringLiteral("radial-gradient(circle, red, blue)"));
    // An empty shape empties the size, and the direction part goes.
    editor->sizeSelector()->setTitle(QStringLiteral("cover"));
    editor->shapeSelector()->setTitle(QString());
    editor->gradientShapeSizeChanged();
    EXPECT_EQ(posts.last(), QStringLiteral("radial-gradient(red, blue)"));
}

TEST(BackgrouImageEditor, PositionsInOtherUnitsThanPercentAreShownButNeverRewritten)
{
    Posts posts;
    auto editor = gradient(QStringLiteral("linear-gradient(red 20px, blue 80px)"));
    // Pixel positions make the whole editor read-only with the slider disabled. The unit and
    // background-type handlers then post nothing.
    EXPECT_TRUE(editor->isReadOnly());
    EXPECT_FALSE(editor->gradientSlider()->isEnabled());
    editor->unitChange(1);
    editor->backgroundTypeChange();
    EXPECT_TRUE(posts.values.isEmpty());
}

TEST(BackgrouImageEditor, AnyTextLoadsWithoutACrash)
{
    Posts posts;
    // Each generated value is tried both inside linear-gradient( ) and bare, with
    // backgroundTypeChange called on each. The test passes as long as nothing crashes.
    for (const QString &value : awkwardValues(QStringLiteral("lineargradient(),% #0123456789abcdefredtoatcircle"),
                                              QStringLiteral("red %1%,"), 8)) {
        auto editor = gradient(QStringLiteral("linear-gradient(") + value + QLatin1Char(')'));
        editor->backgroundTypeChange();
        editor = gradient(value);
        editor->backgroundTypeChange();
    }
}

/*
 * Tests for TransformValue, which reads a CSS transform list, exposes its functions as editable
 * fields and writes the list back. The rewrite helper runs each edit as read, change, write. The
 * cases check four things: an edited function is written again in its own form with at least one
 * decimal, functions without a field keep their exact text and place, new functions appear in a
 * fixed order, and what is written reads back to the same text. That last rule is checked on
 * malformed and randomly glued input, which is also fed to FilterValue.
 */
#include "TestPrinters.h"

#include "editors/FilterValue.h"
#include "editors/TransformValue.h"

#include <gtest/gtest.h>

#include <functional>

namespace TransformValueTest {

namespace {

using T = TransformValue;

// Reads the text, lets the user change the fields, answers what is written.
QString rewrite(const QString &in, const std::function<void(T &)> &change = {}, T::Options options = T::panelOptions())
{
    // Options go to the constructor. The popover test below shows they matter: with
    // popoverOptions, inputXYZ answers "0" for a missing argument, where a default-built value
    // answers empty text.
    T value(options);
    value.read(in);
    // An empty change leaves the value exactly as read, so cases with {} check that reading and
    // writing alone keep the text byte for byte.
    if (change)
        change(value);
    return value.write();
}

// One table row. The name is streamed into the failure message, and change may be empty.
struct Case
{
    const char *name;
    const char *in;
    std::function<void(T &)> change;
    const char *out;
};

} // namespace

// The edited function is written in full, so its untouched arguments are reformatted too:
// translate(5px, 6px) with X set to 1 gives translate(1.0px, 6.0px). Its name and unit stay as
// read. For a unit-less zero, the read translatex(0) stays and the new Y arrives as
// translateY(2.0px) beside it.
TEST(TransformValue, WritesAnEditedFunctionInItsOwnForm)
{
    const QList<Case> cases{
        {"translate3d takes all three axes", "rotate(45deg) translate3d(10px, 0px, 0px)",
         [](T &v) { v.setField(T::Z, "1"); }, "rotate(45deg) translate3d(10.0px, 0.0px, 1.0px)"},
        {"translateX stays in em", "translateX(2em)", [](T &v) { v.setField(T::X, "3"); }, "translateX(3.0em)"},
        {"a plain translate", "translate(5px, 6px)", [](T &v) { v.setField(T::X, "1"); }, "translate(1.0px, 6.0px)"},
        {"single axes keep their own units", "translatey(5%) rotate(10deg) translatex(3em)",
         [](T &v) { v.setField(T::X, "4"); }, "translatey(5%) rotate(10deg) translatex(4.0em)"},
        {"a unit-less zero", "translatex(0)", [](T &v) { v.setField(T::Y, "2"); }, "translatex(0) translateY(2.0px)"},
        {"scale with one factor", "scale(2)", [](T &v) { v.setField(T::ScaleX, "3"); }, "scale(3.0)"},
        {"scale with two", "scale(2, 3)", [](T &v) { v.setField(T::ScaleY, "4"); }, "scale(2.0, 4.0)"},
        {"skewX alone", "skewx(10deg)", [](T &v) { v.setField(T::SkewX, "11"); }, "skewx(11.0deg)"},
        {"skewX then skewY stay two functions", "skewX(10deg) rotate(5deg) skewY(20deg)",
         [](T &v) { v.setField(T::SkewY, "21"); }, "skewX(10deg) rotate(5deg) skewY(21.0deg)"},
        {"skew keeps both angles", "skew(3deg, 4deg)", [](T &v) { v.setField(T::SkewX, "5"); }, "skew(5.0deg, 4.0deg)"},
        {"skew of one angle takes the second", "skew(3deg)", [](T &v) { v.setField(T::SkewY, "2"); },
         "skew(3.0deg, 2.0deg)"},
        {"other angle units", "rotate(0.5turn) rotateZ(45DEG)", [](T &v) { v.setField(T::Rotate, "1"); },
         "rotate(1.0turn) rotateZ(45DEG)"},
        {"decimals kept, one at least", "rotate(12.345deg)", [](T &v) { v.setField(T::Rotate, "12.5"); },
         "rotate(12.5deg)"},
        {"perspective keeps its number", "perspective(500px)", [](T &v) { v.setField(T::Perspective, "600"); },
         "perspective(600px)"},
        {"nothing known", "", {}, ""},
    };
    // The name is streamed so a failure shows which row broke, and the loop goes on to the rest.
    for (const Case &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.in), c.change), QString::fromUtf8(c.out)) << c.name;
}

// matrix, rotate3d, calc arguments and a repeated function have no field to show, so they are
// written back verbatim where they stood. "none" is kept only while no field is set; setting one
// replaces it.
TEST(TransformValue, KeepsFunctionsWithoutAFieldVerbatimInPlace)
{
    const QList<Case> cases{
        {"matrix survives an edit of rotate", "matrix(1, 0, 0, 1, 5, 5) rotate(10deg)",
         [](T &v) { v.setField(T::Rotate, "20"); }, "matrix(1, 0, 0, 1, 5, 5) rotate(20.0deg)"},
        {"rotate3d stays where it was", "rotate(10deg) rotate3d(1, 1, 0, 45deg) scale(2)", {},
         "rotate(10deg) rotate3d(1, 1, 0, 45deg) scale(2)"},
        {"calc arguments stay", "translateX(calc(10px + 5px)) rotate(5deg)", {},
         "translateX(calc(10px + 5px)) rotate(5deg)"},
        {"a second occurrence stays", "rotate(5deg) scale(2) rotate(10deg)", {},
         "rotate(5deg) scale(2) rotate(10deg)"},
        {"an unread translate stays beside the group", "translatex(5px) translate(1px, 2px)", {},
         "translatex(5px) translate(1px, 2px)"},
        {"an axis given twice keeps the later as written", "translate3d(1px, 2px, 3px) translatex(5px)", {},
         "translate3d(1px, 2px, 3px) translatex(5px)"},
        {"none stands alone", "none", {}, "none"},
        {"none gives way to a function", "none", [](T &v) { v.setField(T::Rotate, "5"); }, "rotate(5.0deg)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.in), c.change), QString::fromUtf8(c.out)) << c.name;
}

// An edit of one function writes that function only: the others, of its
// group too, keep their bytes, and a field no function read comes as a
// function of its own beside them (#99).
TEST(TransformValue, AnEditOfOneFunctionKeepsEveryOtherAsRead)
{
    // A field that no read function held becomes a new function placed next to its group. Setting
    // Z after translateX inserts translateZ(4.0px) before rotate. Setting a field to empty text
    // removes its function.
    const QList<Case> cases{
        {"nothing changed", "translateX(2PX) Rotate( 10DEG ) scaleY(2)", {}, "translateX(2PX) Rotate( 10DEG ) scaleY(2)"},
        {"another group", "translateX(10px) rotate(5deg)", [](T &v) { v.setField(T::Rotate, "6"); },
         "translateX(10px) rotate(6.0deg)"},
        {"another function of the group", "translateX(10px) translateY( 2em )", [](T &v) { v.setField(T::Y, "3"); },
         "translateX(10px) translateY(3.0em)"},
        {"a function of two fields keeps its own form", "translate(5px, 6px) skewX(5DEG)",
         [](T &v) { v.setField(T::Y, "7"); }, "translate(5.0px, 7.0px) skewX(5DEG)"},
        {"the name keeps its case", "TranslateX(1px) scale(1.50)", [](T &v) { v.setField(T::X, "2"); },
         "TranslateX(2.0px) scale(1.50)"},
        {"a field no function read", "translateX(10px) rotate(5deg)", [](T &v) { v.setField(T::Z, "4"); },
         "translateX(10px) translateZ(4.0px) rotate(5deg)"},
        {"scale of one factor stays one", "scale(1.50) rotate(1deg)", [](T &v) { v.setField(T::ScaleX, "2"); },
         "scale(2.0) rotate(1deg)"},
        {"a function emptied goes", "rotateX(1deg) rotateY(2deg)", [](T &v) { v.setField(T::RotateX, ""); },
         "rotateY(2deg)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewrite(QString::fromUtf8(c.in), c.change), QString::fromUtf8(c.out)) << c.name;
}

TEST(TransformValue, NewGroupsFollowTheReadOnesInListOrder)
{
    // With no translation read, X set to 4 appends a translate3d that carries all three axes and
    // fills Y and Z with 0.0px.
    EXPECT_EQ(rewrite("rotate(10deg)", [](T &v) { v.setField(T::X, "4"); }),
              "rotate(10deg) translate3d(4.0px, 0.0px, 0.0px)");
    EXPECT_EQ(rewrite("rotate(10deg)",
                      [](T &v) {
                          v.setField(T::X, "4");
                          v.setField(T::Perspective, "100");
                      }),
              "rotate(10deg) perspective(100px) translate3d(4.0px, 0.0px, 0.0px)");
    // A member of a read group stands with it.
    EXPECT_EQ(rewrite("rotateX(5deg) scale(2)", [](T &v) { v.setField(T::RotateZ, "7"); }),
              "rotateX(5deg) rotateZ(7.0deg) scale(2)");
    // The fields are set as skew, rotate, perspective, but the output runs perspective, rotate,
    // skew. Output order follows a fixed list, not the order of the calls.
    EXPECT_EQ(rewrite("", [](T &v) {
                  v.setField(T::SkewY, "3");
                  v.setField(T::Rotate, "1");
                  v.setField(T::Perspective, "9");
              }),
              "perspective(9px) rotate(1.0deg) skew(0.0deg, 3.0deg)");
}

TEST(TransformValue, CompletesScaleAndTranslationFieldsAsWritten)
{
    // No read at all. A lone ScaleY completes ScaleX as 1, which field() then reports. A lone
    // ScaleZ gives scale3d with every factor 2. A lone SkewY gives SkewX 0. clearScale between the
    // parts makes each start without scale fields.
    T value;
    value.setField(T::ScaleY, "3");
    EXPECT_EQ(value.write(), "scale(1.0, 3.0)");
    EXPECT_EQ(value.field(T::ScaleX), "1");

    value.clearScale();
    value.setField(T::ScaleZ, "2");
    EXPECT_EQ(value.write(), "scale3d(2.0, 2.0, 2.0)");
    EXPECT_EQ(value.field(T::ScaleY), "2");

    value.clearScale();
    value.setField(T::SkewY, "4");
    EXPECT_EQ(value.write(), "skew(0.0deg, 4.0deg)");
    EXPECT_EQ(value.field(T::SkewX), "0");
}

TEST(TransformValue, AUnitChosenForTheTranslationAppliesToAllThreeAxes)
{
    // The unit replaces em, % and the unit-less zero alike, and the numbers are kept as they are,
    // not converted.
    EXPECT_EQ(rewrite("translate3d(1em, 2%, 0)", [](T &v) { v.setTranslateUnit("rem"); }),
              "translate3d(1.0rem, 2.0rem, 0.0rem)");
}

TEST(TransformValue, ClearRotateKeepsThePlaneRotation)
{
    // clearRotate drops rotateX and rotateY but keeps the plane rotate. Clearing translate and
    // skew from a text that holds only those leaves nothing to write.
    EXPECT_EQ(rewrite("rotate(1deg) rotateX(2deg) rotateY(3deg)", [](T &v) { v.clearRotate(); }), "rotate(1deg)");
    EXPECT_EQ(rewrite("translate(1px) skew(2deg)",
                      [](T &v) {
                          v.clearTranslate();
                          v.clearSkew();
                      }),
              "");
}

TEST(TransformValue, FillRangesGivesAbsentMembersTheFirstFoundPlace)
{
    // Each NotFound entry takes the first found value in the list, not the nearest one. So {none,
    // 7, 3, none} becomes {7, 7, 3, 7}, and a list with no found entry stays as it is.
    const qsizetype none = T::NotFound;
    EXPECT_EQ(T::fillRanges({none, 7, 3, none}), (QList<qsizetype>{7, 7, 3, 7}));
    EXPECT_EQ(T::fillRanges({none, none}), (QList<qsizetype>{none, none}));
}

TEST(TransformValue, ThePopoverShowsZeroForAMissingArgument)
{
    const T popover(T::popoverOptions());
    // The list holds one argument, and index 2 asks for the missing third.
    EXPECT_EQ(popover.inputXYZ({"1"}, 2), "0");
    EXPECT_EQ(T().inputXYZ({"1"}, 2), "");
}

TEST(TransformValue, WhatIsWrittenReadsBackToTheSameState)
{
    // Inputs include an unclosed "rotate(", too many skew arguments, a length unit on scale,
    // unbalanced parentheses and repeated functions. The check is only that the second write
    // equals the first, not that either equals the input.
    for (const char *in : {"rotate(45deg) translate3d(10px, 0px, 0px)", "matrix(1,0,0,1,0,0) scale(2) none",
                           "translatey(5%) rotate(10deg) translatex(3em)", "rotate(", "skew(1deg, 2deg, 3deg)",
                           "scale(2px)", ")))(((", "perspective(1e3px)", "skewX(20deg) skewX(20deg)",
                           "skewX(20deg) skewY(10deg)", "skew(1deg) skewY(2deg) skewY(3deg)"}) {
        T first;
        first.read(QString::fromUtf8(in));
        const QString written = first.write();
        T second;
        second.read(written);
        EXPECT_EQ(second.write(), written) << in;
    }
}

TEST(TransformValue, AnyTextIsReadAndWhatIsWrittenIsAFixedPoint)
{
    // Pieces of transform and filter lists, glued at random.
    const QStringList pieces{"rotate(", "translate(", "scale3d(", "skew(", "blur(", "contrast(", "hue-rotate(",
                             "matrix(", ")", "(", ",", " ", "1", "-2.5", ".5", "e3", "px", "%", "deg", "turn",
                             "calc(", "none", "X", "Y", "z", "0", "1e400", "var(--a)"};
    // A linear congruential generator with a fixed seed makes all 3000 rounds the same on every
    // run. next() keeps 15 bits, from 0 to 32767.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // count runs from 0 to 11, so the empty text is among the inputs.
        const int count = int(next() % 12);
        for (int i = 0; i < count; ++i)
            text += pieces[int(next() % pieces.size())];
        T transform;
        transform.read(text);
        const QString written = transform.write();
        T again;
        again.read(written);
        // ASSERT stops at the first failing round and prints the text that caused it.
        ASSERT_EQ(again.write(), written) << text.toStdString();
        // FilterValue gets the same glued text and is held only to the fixed-point rule, since
        // most pieces are not filter functions.
        FilterValue filter;
        filter.read(text);
        FilterValue filterAgain;
        filterAgain.read(filter.write());
        ASSERT_EQ(filterAgain.write(), filter.write()) << text.toStdString();
    }
}

} // namespace TransformValueTest

/*
 * Tests FilterValue, which reads a CSS filter list into one value per slider function and writes
 * it back. Functions read keep their place and spelling while their value is unchanged, and
 * functions set anew follow in the editor's order. Neutral values are dropped, text no slider
 * holds is kept, and a written value read again gives the same state.
 */
#include "TestPrinters.h"

#include "editors/FilterValue.h"

#include <gtest/gtest.h>

namespace FilterValueTest {

namespace {

using F = FilterValue;

// Reads and writes in one step, with the panel options unless others are given.
QString rewrite(const QString &in, F::Options options = F::panelOptions())
{
    F value(options);
    value.read(in);
    return value.write();
}

} // namespace

// The functions read stay where they were, as written while their value
// stays (#99); one set anew follows them in the editor's order.
TEST(FilterValue, ReadsEachSliderAndWritesWhatWasReadWhereItWas)
{
    F value;
    value.read("blur(3px) saturate(50%)");
    EXPECT_EQ(value.value(F::Blur), 3);
    EXPECT_EQ(value.value(F::Saturate), 50);
    EXPECT_EQ(value.value(F::Contrast), 100);
    // write ends each function with a blank, so the text always has a trailing space.
    EXPECT_EQ(value.write(), "blur(3px) saturate(50%) ");
    value.setValue(F::Sepia, 20);
    value.setValue(F::Hue, 90);
    value.setValue(F::Blur, 4);
    // Blur changes in place. Hue-rotate and sepia come after it in the editor's order, hue first,
    // though sepia was set first.
    EXPECT_EQ(value.write(), "blur(4px) saturate(50%) hue-rotate(90deg) sepia(20%) ");
    EXPECT_EQ(rewrite("saturate(50%) blur(3px)", F::popoverOptions()), "saturate(50%) blur(3px) ");
    EXPECT_EQ(rewrite(""), "");
}

TEST(FilterValue, BrightnessAndContrastAreNeutralAtOneHundred)
{
    EXPECT_EQ(rewrite("brightness(100%) contrast(100%)"), "");
    EXPECT_EQ(rewrite("brightness(0%)"), "brightness(0%) ");
    F value;
    value.read("contrast(20%)");
    // reset brings brightness and contrast back to 100, so nothing is written.
    value.reset();
    EXPECT_EQ(value.value(F::Brightness), 100);
    EXPECT_EQ(value.value(F::Contrast), 100);
    EXPECT_EQ(value.write(), "");
}

TEST(FilterValue, ReadsUnitLessFactorsAsFractionsAndAnglesInDegrees)
{
    // Checks first that unchanged text writes back exactly, plus the trailing blank. It then
    // changes one function, and only that function is rewritten in the slider's unit.
    const auto changed = [](const QString &in, F::Function function, double value) {
        F read;
        read.read(in);
        EXPECT_EQ(read.write(), in + u' ');
        read.setValue(function, value);
        return read.write();
    };
    // contrast(1.5) reads as 150, and set to 160 it is written as 160%.
    EXPECT_EQ(changed("contrast(1.5)", F::Contrast, 160), "contrast(160%) ");
    EXPECT_EQ(changed("contrast(1.1) sepia(0.07)", F::Sepia, 8), "contrast(1.1) sepia(8%) ");
    EXPECT_EQ(changed("grayscale(1)", F::Grayscale, 90), "grayscale(90%) ");
    // 0.5turn reads as 180 degrees, and set to 181 it is written in deg.
    EXPECT_EQ(changed("hue-rotate(0.5turn)", F::Hue, 181), "hue-rotate(181deg) ");
    EXPECT_EQ(rewrite("blur(0)"), "");
}

TEST(FilterValue, KeepsDecimalsAndWhatNoSliderHolds)
{
    EXPECT_EQ(rewrite("blur(0.5px)"), "blur(0.5px) ");
    // Only the first blur is the slider's. It is written ahead of the other functions, which keep
    // their read order and text.
    EXPECT_EQ(rewrite("drop-shadow(1px 1px red) blur(2px) blur(4px) url(#f)"),
              "blur(2px) drop-shadow(1px 1px red) blur(4px) url(#f) ");
    EXPECT_EQ(rewrite("blur(1em) opacity(50%)"), "blur(1em) opacity(50%) ");
    EXPECT_EQ(rewrite("none"), "none");
    F value;
    value.read("none");
    // Reading none and then setting a slider replaces none with that function.
    value.setValue(F::Sepia, 20);
    EXPECT_EQ(value.write(), "sepia(20%) ");
}

TEST(FilterValue, WhatIsWrittenReadsBackToTheSameState)
{
    // The inputs include a cut-off function, an overflowing percentage, negative zero and repeated
    // functions. debugDump compares the whole state, not just the written text.
    for (const char *in : {"blur(3px) saturate(50%)", "contrast(1.5) url(x)", "hue-rotate(2rad)", "blur(", "none",
                           "sepia(1e400%)", "brightness(-0)", "blur(0px) blur(1px)", "hue-rotate(0turn) hue-rotate(0deg)"}) {
        F first;
        first.read(QString::fromUtf8(in));
        F second;
        second.read(first.write());
        EXPECT_EQ(second.debugDump(), first.debugDump()) << in;
    }
}

} // namespace FilterValueTest

/*
 * Tests the shadow layer model, its reader and the two shadow list editors. DropShadowProp builds
 * its text from lengths, a number unit and a colour notation. ShadowLayerReader splits a value
 * into layers and keeps the text each layer was read with, so a rebuild without changes gives that
 * text back and a change rewrites only the part touched. The editors rebuild only the layer being
 * edited. Undo and redo through the InspectUndoManager installed by UndoHarness post the restored
 * value, and leave an editor alone once it has been replaced.
 */
#include "PopoverTestSupport.h"
#include "TestPrinters.h"

#include "editors/ColorTextEditor.h"
#include "editors/FieldMark.h"
#include "editors/HexColorTextInput.h"
#include "editors/StepNumberTextField.h"
#include "editors/popover/DropShadowView.h"
#include "editors/popover/StyleEditorViewController.h"
#include "editors/popover/TextShadowView.h"
#include "foundation/InspectUndoManager.h"
#include "platform/kit/ButtonMatrix.h"
#include "platform/kit/PopUpButton.h"
#include "workspace/File.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace ShadowListViewTest {

namespace {

// notation selects the colour form: the tests below show 0 writing hex, 1 writing rgb() and 2
// writing rgba().
DropShadowProp layer(float h, float v, float b, const QString &unit, const RGBAColor &color, int notation)
{
    DropShadowProp prop;
    prop.setH(h);
    prop.setV(v);
    prop.setB(b);
    prop.setNumberUnit(unit);
    prop.setColor(color);
    prop.setUnit(notation);
    return prop;
}

// The list rows' texts, in row order.
QStringList rows(const ShadowListView &editor)
{
    QStringList texts;
    for (int i = 0; i < editor.list()->count(); ++i)
        texts.append(editor.list()->item(i)->text());
    return texts;
}

// The shared undo manager of a test.
struct UndoHarness
{
    // Points File at this manager and clears the provider on destruction, so no File reaches the
    // manager after it is gone.
    UndoHarness() { File::setUndoManagerProvider([this] { return &undo; }); }
    ~UndoHarness() { File::setUndoManagerProvider({}); }
    InspectUndoManager undo;
};

} // namespace

TEST(DropShadowProp, WritesZerosBareNumbersInFixedNotationAndTheColourInItsNotation)
{
    const RGBAColor black{0, 0, 0, 1};
    DropShadowProp prop = layer(2, 2, 2, QStringLiteral("px"), black, 0);
    // The text-shadow form leaves out the spread. A zero spread in the full form is written as a
    // bare 0.
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("2px 2px 2px #000000"));
    prop.createCSSValueStrng();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("2px 2px 2px 0 #000000"));
    prop.setInset(true);
    prop.createCSSValueStrng();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("2px 2px 2px 0 #000000 inset"));
    // The text-shadow form ignores spread and inset.
    prop.setS(5);
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("2px 2px 2px #000000"));

    prop = layer(1.5, -3, 0, QStringLiteral("em"), RGBAColor{1, 0, 0, 0.5}, 2);
    prop.createCSSValueStrngWithoutSpread();
    // 1.5 and -3 keep their unit, zero is bare, and red at alpha 0.5 is written as rgba(255, 0, 0,
    // 0.50).
    EXPECT_EQ(prop.stringValue(), QStringLiteral("1.5em -3em 0 rgba(255, 0, 0, 0.50)"));
    // Notations 0 and 1 lose the alpha.
    prop.setUnit(1);
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("1.5em -3em 0 rgb(255, 0, 0)"));
    prop.setUnit(0);
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("1.5em -3em 0 #ff0000"));

    // An empty unit, negative zero, big and small numbers.
    prop = layer(2, 2, 3, QString(), black, 0);
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("2 2 3 #000000"));
    // Negative zero keeps its sign and unit, unlike a plain zero. 1234567 is written without an
    // exponent, and 0.1f is written as 0.1.
    prop = layer(-0.0f, 1234567, 0.1f, QStringLiteral("px"), black, 0);
    prop.createCSSValueStrngWithoutSpread();
    EXPECT_EQ(prop.stringValue(), QStringLiteral("-0px 1234567px 0.1px #000000"));

    // Without a colour no colour is written; a colour text is kept.
    DropShadowProp bare;
    // A layer given only an offset writes four lengths and no colour; colour text set later is
    // appended as it stands.
    bare.setH(1);
    bare.setNumberUnit(QStringLiteral("px"));
    bare.createCSSValueStrng();
    EXPECT_EQ(bare.stringValue(), QStringLiteral("1px 0 0 0"));
    bare.setColorText(QStringLiteral("currentcolor"));
    bare.createCSSValueStrng();
    EXPECT_EQ(bare.stringValue(), QStringLiteral("1px 0 0 0 currentcolor"));
}

TEST(ShadowLayerReader, FindsTheColourAndInsetAnywhereInEachLayer)
{
    // Five layers: the colour last, the colour first, inset first with a spread, no colour at all,
    // and an hsla colour.
    const QList<DropShadowPropPtr> layers = ShadowLayerReader::read(
        QStringLiteral("2px  2px 3px darkred, red 1em 2em, inset 0 0 5px 1px rgba(0,0,0,0.5), 1px 2px, "
                       "0 2px 3px hsla(120, 100%, 50%, 0.5)"));
    ASSERT_EQ(layers.size(), 5);
    EXPECT_EQ(layers[0]->stringValue(), QStringLiteral("2px 2px 3px darkred"));
    EXPECT_EQ(layers[0]->b(), 3);
    // The colour name is read into RGB components, while the stored text keeps "darkred".
    EXPECT_EQ(layers[0]->color(), (RGBAColor{139 / 255.0, 0, 0, 1}));
    EXPECT_EQ(layers[1]->h(), 1);
    EXPECT_EQ(layers[1]->v(), 2);
    EXPECT_EQ(layers[1]->numberUnit(), QStringLiteral("em"));
    EXPECT_TRUE(layers[2]->inset());
    EXPECT_EQ(layers[2]->s(), 1);
    // An rgba colour is read as notation 2.
    EXPECT_EQ(layers[2]->unit(), 2);
    // A layer without a colour has a false color().
    EXPECT_FALSE(layers[3]->color());
    EXPECT_EQ(layers[3]->v(), 2);
    // The unit is the first one written, not the bare zero's.
    EXPECT_EQ(layers[4]->numberUnit(), QStringLiteral("px"));
    // hsla is also read as notation 2.
    EXPECT_EQ(layers[4]->unit(), 2);

    // Rebuilt without a change, a layer is what it was.
    layers[3]->createCSSValueStrng();
    EXPECT_EQ(layers[3]->stringValue(), QStringLiteral("1px 2px"));
    layers[4]->createCSSValueStrngWithoutSpread();
    EXPECT_EQ(layers[4]->stringValue(), QStringLiteral("0 2px 3px hsla(120, 100%, 50%, 0.5)"));
    // A part changed is written anew, in place; one the layer lacked goes after the others.
    layers[4]->setUnit(2);
    layers[4]->setB(4);
    layers[4]->createCSSValueStrngWithoutSpread();
    EXPECT_EQ(layers[4]->stringValue(), QStringLiteral("0 2px 4px hsla(120, 100%, 50%, 0.5)"));
    // Dropping inset removes the keyword, and the new spread replaces the old one in place.
    layers[2]->setInset(false);
    layers[2]->setS(2);
    layers[2]->createCSSValueStrng();
    EXPECT_EQ(layers[2]->stringValue(), QStringLiteral("0 0 5px 2px rgba(0,0,0,0.5)"));
    // The blur this layer lacked is written after the other lengths, with the layer's unit, while
    // the new colour takes the place of the old one at the front.
    layers[1]->setB(3);
    layers[1]->setColor(RGBAColor{0, 0, 0, 1});
    layers[1]->createCSSValueStrng();
    EXPECT_EQ(layers[1]->stringValue(), QStringLiteral("#000000 1em 2em 3em"));

    // "none" and empty text both give no layers.
    EXPECT_TRUE(ShadowLayerReader::read(QStringLiteral("none")).isEmpty());
    EXPECT_TRUE(ShadowLayerReader::read(QString()).isEmpty());
}

TEST(ShadowLayerReader, TakesAnyTextAndRebuiltLayersReadBackTheSame)
{
    for (const QString &text : awkwardValues(QStringLiteral("0123456789 ,.#()-pxinsetrgbaredhsl"),
                                             QStringLiteral("%1px 1px red,"), 34)) {
        // Each layer read from awkward text, once rebuilt, must read back as exactly one layer
        // that rebuilds to the same text.
        for (const DropShadowPropPtr &read : ShadowLayerReader::read(text)) {
            read->createCSSValueStrng();
            const QList<DropShadowPropPtr> again = ShadowLayerReader::read(read->stringValue());
            ASSERT_EQ(again.size(), 1) << read->stringValue().toStdString();
            again[0]->createCSSValueStrng();
            EXPECT_EQ(again[0]->stringValue(), read->stringValue());
        }
    }
}

TEST(ShadowLayerReader, ColoursPastTheirRangeAreKeptAsReadAndReadBackTheSame)
{
    for (const QString &colour : {QStringLiteral("rgb(300, 0, 0)"), QStringLiteral("rgba(0,0,0,1.5)"),
                                 QStringLiteral("rgb(1e39,0,0)"), QStringLiteral("hsla(0, 300%, 50%, 1)"),
                                 QStringLiteral("rgb(-5,0,0)")}) {
        // Colours outside their range are not read into components (color() is false), yet their
        // text is written back exactly as given.
        const QList<DropShadowPropPtr> layers = ShadowLayerReader::read(QStringLiteral("1px 2px %1 inset").arg(colour));
        ASSERT_EQ(layers.size(), 1) << colour.toStdString();
        EXPECT_FALSE(layers[0]->color()) << colour.toStdString();
        layers[0]->createCSSValueStrng();
        EXPECT_EQ(layers[0]->stringValue(), QStringLiteral("1px 2px %1 inset").arg(colour));
        const QList<DropShadowPropPtr> again = ShadowLayerReader::read(layers[0]->stringValue());
        ASSERT_EQ(again.size(), 1);
        again[0]->createCSSValueStrng();
        EXPECT_EQ(again[0]->stringValue(), layers[0]->stringValue());
    }
}

TEST(TextShadowView, EditingOneLayerRebuildsItAndLeavesTheOthersAsRead)
{
    Posts posts;
    auto editor = opened<TextShadowView>(QStringLiteral("text-shadow"), QStringLiteral("2px 2px 3px red, -1px 0 blue"));
    // Each row shows its layer's text as read, and the first row is current.
    EXPECT_EQ(rows(*editor), (QStringList{QStringLiteral("2px 2px 3px red"), QStringLiteral("-1px 0 blue")}));
    EXPECT_EQ(editor->list()->currentRow(), 0);
    EXPECT_EQ(editor->textField(ShadowListView::Blur)->stringValue(), QStringLiteral("3"));
    EXPECT_EQ(editor->unitChanger()->titleOfSelectedItem(), QStringLiteral("px"));
    // Opening the editor posts nothing.
    EXPECT_TRUE(posts.values.isEmpty());

    typeInto(editor->textField(ShadowListView::Blur), QStringLiteral("4"));
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 4px red, -1px 0 blue"));
    // Changing the row loads that layer's numbers into the fields.
    editor->list()->setCurrentRow(1);
    EXPECT_EQ(editor->textField(ShadowListView::OffsetH)->stringValue(), QStringLiteral("-1"));
    // Notation 1 rewrites only the current layer's colour, so blue becomes rgb(0, 0, 255).
    editor->unitChange(1);
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 4px red, -1px 0 rgb(0, 0, 255)"));
    editor->swatch()->cellWithTag(0)->click();
    EXPECT_TRUE(posts.last().startsWith(QStringLiteral("2px 2px 4px red, -1px 0 rgb("))) << posts.last().toStdString();
}

// A formatted sheet's two layers: the layer edited is written, the other and
// the separator keep every byte (#99).
TEST(DropShadowView, EditingOneLayerKeepsTheBytesOfTheOtherAndOfTheSeparator)
{
    Posts posts;
    auto editor = opened<DropShadowView>(QStringLiteral("box-shadow"),
                                         QStringLiteral("0 1px 3px rgba(0, 0, 0, 0.12), 0  8PX 16px RGBA(0,0,0,.24)"));
    ASSERT_EQ(editor->props().size(), 2);
    // The first row is current on opening, so the blur edit goes to the first layer.
    typeInto(editor->textField(ShadowListView::Blur), QStringLiteral("5"));
    EXPECT_EQ(posts.last(), QStringLiteral("0 1px 5px rgba(0, 0, 0, 0.12), 0  8PX 16px RGBA(0,0,0,.24)"));
    editor->list()->setCurrentRow(1);
    // The spread this layer lacked is written with the layer's unit as it was spelled, 2PX, after
    // the blur and before the colour.
    typeInto(editor->textField(ShadowListView::Spread), QStringLiteral("2"));
    EXPECT_EQ(posts.last(), QStringLiteral("0 1px 5px rgba(0, 0, 0, 0.12), 0  8PX 16px 2PX RGBA(0,0,0,.24)"));
}

// A framework's shadows: two layers, rem lengths with leading points (#66).
TEST(DropShadowView, TypedDecimalsNegativesAndUnitsChangeOnlyTheirLength)
{
    Posts posts;
    auto editor = opened<DropShadowView>(QStringLiteral("box-shadow"),
                                         QStringLiteral("0 .5rem 1rem rgba(0,0,0,.15),inset 0 1px 0 rgba(255,255,255,.15)"));
    ASSERT_EQ(editor->props().size(), 2);
    // The unit pop-up shows rem, read from the current layer.
    EXPECT_EQ(editor->unitChanger()->titleOfSelectedItem(), QStringLiteral("rem"));
    StepNumberTextField *blur = editor->textField(ShadowListView::Blur);
    typeInto(blur, QStringLiteral("2"));
    // A trailing point stays in the field while a number is being typed; the value is posted once
    // "2.5" is complete.
    QTest::keyClicks(blur, QStringLiteral("."));
    EXPECT_EQ(blur->text(), QStringLiteral("2."));
    QTest::keyClicks(blur, QStringLiteral("5"));
    EXPECT_EQ(blur->text(), QStringLiteral("2.5"));
    EXPECT_EQ(posts.last(), QStringLiteral("0 .5rem 2.5rem rgba(0,0,0,.15),inset 0 1px 0 rgba(255,255,255,.15)"));

    StepNumberTextField *x = editor->textField(ShadowListView::OffsetH);
    // A lone minus sign posts nothing new.
    typeInto(x, QStringLiteral("-"));
    EXPECT_EQ(posts.last(), QStringLiteral("0 .5rem 2.5rem rgba(0,0,0,.15),inset 0 1px 0 rgba(255,255,255,.15)"));
    QTest::keyClicks(x, QStringLiteral("1"));
    EXPECT_EQ(posts.last(), QStringLiteral("-1rem .5rem 2.5rem rgba(0,0,0,.15),inset 0 1px 0 rgba(255,255,255,.15)"));
    // A unit typed with the number changes only this length, so the other lengths keep rem.
    typeInto(x, QStringLiteral("3px"));
    EXPECT_EQ(posts.last(), QStringLiteral("3px .5rem 2.5rem rgba(0,0,0,.15),inset 0 1px 0 rgba(255,255,255,.15)"));

    // What is no length is refused: nothing is sent, and the field says so.
    const qsizetype sent = posts.values.size();
    typeInto(x, QStringLiteral("abc"));
    QTest::keyClick(x, Qt::Key_Return);
    EXPECT_EQ(posts.values.size(), sent);
    EXPECT_TRUE(FieldMark::isRefused(x));
    typeInto(x, QStringLiteral("4"));
    EXPECT_FALSE(FieldMark::isRefused(x));

    // A colour name typed is written as typed.
    editor->colorTextEditor()->hexInput()->hexTextInput()->setFocus();
    typeInto(editor->colorTextEditor()->hexInput()->hexTextInput(), QStringLiteral("antiquewhite"));
    EXPECT_EQ(posts.last(), QStringLiteral("4px .5rem 2.5rem antiquewhite,inset 0 1px 0 rgba(255,255,255,.15)"));
}

TEST(DropShadowView, AddDeleteUndoAndRedoEachAnnounceTheValue)
{
    UndoHarness h;
    Posts posts;
    auto editor = opened<DropShadowView>(QStringLiteral("box-shadow"), QStringLiteral("none"));
    EXPECT_TRUE(editor->props().isEmpty());
    // Adding to an empty list writes the default layer.
    editor->addProp();
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 2px 1px #000000"));
    h.undo.loopEnd();
    editor->insetCheckBox()->click();
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 2px 1px #000000 inset"));

    // A single undo after the add and the inset click leaves no layer and posts "none"; redo
    // brings back the layer with inset.
    h.undo.undo();
    EXPECT_TRUE(editor->props().isEmpty());
    EXPECT_EQ(posts.last(), QStringLiteral("none"));
    h.undo.redo();
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 2px 1px #000000 inset"));
    EXPECT_EQ(rows(*editor), QStringList{QStringLiteral("2px 2px 2px 1px #000000 inset")});

    // Deleting the last layer drops the shadow; undo puts it back.
    h.undo.loopEnd();
    // Deleting the only layer posts "none", and undo restores the layer with its inset.
    editor->deleteProp();
    EXPECT_EQ(posts.last(), QStringLiteral("none"));
    h.undo.loopEnd();
    h.undo.undo();
    EXPECT_EQ(posts.last(), QStringLiteral("2px 2px 2px 1px #000000 inset"));
}

TEST(DropShadowView, UndoAfterThePopoverIsReplacedLeavesTheOldEditorAlone)
{
    UndoHarness h;
    Posts posts;
    StyleEditorViewController controller;
    // box-shadow and text-shadow map to their own editor kinds.
    EXPECT_EQ(controller.typeByProp(QStringLiteral("box-shadow")), QStringLiteral("dropShadow"));
    EXPECT_EQ(controller.typeByProp(QStringLiteral("text-shadow")), QStringLiteral("textShadow"));
    controller.initializeEditorView(QStringLiteral("box-shadow"), QStringLiteral("1px 1px red"));
    auto *editor = qobject_cast<ShadowListView *>(controller.editorView());
    ASSERT_TRUE(editor);
    editor->addProp();
    h.undo.loopEnd();
    ASSERT_TRUE(h.undo.canUndo());
    // Replacing the editor and then undoing the old editor's add must post nothing.
    controller.initializeEditorView(QStringLiteral("color"), QStringLiteral("red"));
    const qsizetype sent = posts.values.size();
    h.undo.undo();
    EXPECT_EQ(posts.values.size(), sent);
}

} // namespace ShadowListViewTest

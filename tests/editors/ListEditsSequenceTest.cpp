/*
 * Drives popover list editors through random edits and checks that each value they post differs
 * from the value before it in one member only. Writer builds the starting text from a seeded
 * QRandomGenerator, choosing separators, blanks, number forms, case and colours, and its minified
 * mode narrows those choices. Each round opens one of five editors on that text and makes up to
 * six edits, finding the editor's kind through qobject_cast. Each posted value is then compared
 * with the last accepted one through ValueChanges::changeOutsideOneMember. A log of every given
 * value and step is kept so that a failed assertion prints the whole sequence that led to it.
 */
#include "PopoverTestSupport.h"
#include "ValueChanges.h"

#include "editors/StepNumberTextField.h"
#include "editors/popover/BackgrouImageEditor.h"
#include "editors/popover/DropShadowView.h"
#include "editors/popover/GradientSlider.h"
#include "editors/popover/TextShadowView.h"
#include "editors/popover/TransformStyleEditor.h"
#include "editors/popover/WebkitFilterView.h"
#include "platform/kit/ButtonMatrix.h"
#include "platform/kit/Stepper.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSlider>

#include <gtest/gtest.h>

namespace ListEditsSequenceTest {

namespace {

// Values of many members written as a formatted or a minified sheet has them.
struct Writer
{
    // Held by reference, so both passes of a seed draw from one stream; a seed reproduces a run
    // only while every draw happens in the same order.
    QRandomGenerator &random;
    // When set, separators are a bare comma, blanks are one space, and colours come from a shorter
    // list.
    bool minified;

    // bounded(count) yields 0 to count - 1, so count must be above zero.
    int pick(int count) { return int(random.bounded(count)); }
    QString oneOf(const QStringList &words) { return words.at(pick(int(words.size()))); }
    // The formatted choices include a comma followed by a newline and indent, and a comma with a
    // blank on both sides, so an editor must keep separators it would not write itself.
    QString comma() { return minified ? QStringLiteral(",") : oneOf({QStringLiteral(", "), QStringLiteral(",\n    "), QStringLiteral(" , ")}); }
    QString blank() { return minified ? QStringLiteral(" ") : oneOf({QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\t")}); }
    QString length()
    {
        // Mixes a bare zero, a leading point, an upper-case unit, a negative length and a trailing
        // zero, so number forms the editors normalise still have to survive untouched in members
        // they do not edit.
        return oneOf({QStringLiteral("0"), QStringLiteral(".5rem"), QStringLiteral("1PX"), QStringLiteral("-2px"), QStringLiteral("0.50em"),
                      QStringLiteral("3px")});
    }
    QString color()
    {
        return minified ? oneOf({QStringLiteral("RGBA(0,0,0,.24)"), QStringLiteral("#AbC"), QStringLiteral("Red")})
                        : oneOf({QStringLiteral("rgba(0, 0, 0, 0.24)"), QStringLiteral("RGBA( 0,0,0,.5 )"), QStringLiteral("#AbCdEf"),
                                 QStringLiteral("Red")});
    }
    // Builds one layer: two offsets, a blur, an optional spread, a colour placed first or last,
    // and an optional inset keyword.
    QString shadowLayer(bool withSpread)
    {
        // remove() works on the copy and strips any minus sign from the blur, so "-2px" becomes
        // "2px".
        QStringList words{length(), length(), QString(length()).remove(u'-')};
        // Only box-shadow layers get a spread, and only in half the draws.
        if (withSpread && pick(2))
            words.append(length());
        if (pick(2))
            words.prepend(color());
        else
            words.append(color());
        // The inset keyword is added in one draw out of three, and only to box-shadow layers.
        if (withSpread && pick(3) == 0)
            words.append(oneOf({QStringLiteral("inset"), QStringLiteral("INSET")}));
        // Taking the first word out lets the loop put a blank before each later word only. For
        // example, {red, 1PX, 0, 2px} joins to "red 1PX 0 2px".
        QString text = words.takeFirst();
        for (const QString &word : words)
            text += blank() + word;
        return text;
    }
    // Writes between least and least + 2 members. With least 2, a pick of 0 adds one more member
    // (two in all) and a pick of 2 adds three (four in all).
    QString list(const std::function<QString()> &member, int least)
    {
        QString text = member();
        for (int count = least + pick(3) - 1; count > 0; --count)
            text += comma() + member();
        return text;
    }
    // Uses three or four stops with evenly spread whole percents. With four stops, k * 100 / 3
    // gives 0, 33, 66 and 100.
    QString gradient()
    {
        QStringList stops;
        const int count = 3 + pick(2);
        for (int k = 0; k < count; ++k)
            stops.append(color() + blank() + QString::number(k * 100 / (count - 1)) + u'%');
        return oneOf({QStringLiteral("linear-gradient("), QStringLiteral("Linear-Gradient(")})
               + oneOf({QStringLiteral("To Right"), QStringLiteral("to bottom"), QStringLiteral("45DEG")}) + comma()
               + stops.join(comma()) + u')';
    }
    // Joins the calls with random blanks and puts none before the first call.
    QString functions(const QStringList &calls)
    {
        QString text;
        for (const QString &call : calls)
            text += (text.isEmpty() ? QString() : blank()) + call;
        return text;
    }
};

struct Opened
{
    QString property;
    std::unique_ptr<StyleEditorView> editor;
};

} // namespace

// Each popover editor of a list, over values of many members written as a
// formatted and a minified sheet has them (odd blanks, case and number
// forms): every value an edit writes differs from the one before it in one
// member only, separators and the other members kept byte for byte (#99).
// QUILLMARK_SEQUENCE_SEED runs another seed.
TEST(ListEditsSequence, EveryWriteChangesOnlyTheMemberEdited)
{
    // An environment value replaces the four built-in seeds; QByteArray::toUInt gives 0 for text
    // that is not a number.
    const QByteArray seedText = qgetenv("QUILLMARK_SEQUENCE_SEED");
    const QList<quint32> seeds = seedText.isEmpty() ? QList<quint32>{3, 19, 41, 77} : QList<quint32>{seedText.toUInt()};
    for (const quint32 seed : seeds) {
        // The generator is built again for each seed, so a seed's run does not depend on the seeds
        // before it.
        QRandomGenerator random(seed);
        // Both passes share the generator, so the minified pass continues the stream where the
        // formatted pass stopped.
        for (const bool minified : {false, true}) {
            Writer writer{random, minified};
            // The log printed on failure: each given value, followed by every step that produced a
            // new value.
            QStringList done;
            for (int round = 0; round < 12; ++round) {
                Posts posts;
                QString given;
                QString property;
                std::unique_ptr<StyleEditorView> editor;
                // A pick of 4 falls to the default case, the transform editor.
                switch (writer.pick(5)) {
                case 0:
                    property = QStringLiteral("box-shadow");
                    given = writer.list([&] { return writer.shadowLayer(true); }, 2);
                    editor = opened<DropShadowView>(property, given);
                    break;
                case 1:
                    property = QStringLiteral("text-shadow");
                    given = writer.list([&] { return writer.shadowLayer(false); }, 2);
                    editor = opened<TextShadowView>(property, given);
                    break;
                case 2:
                    property = QStringLiteral("background-image");
                    given = writer.gradient();
                    editor = opened<BackgrouImageEditor>(property, given);
                    break;
                case 3:
                    property = QStringLiteral("filter");
                    given = writer.functions({QStringLiteral("Blur( 2PX )"), QStringLiteral("grayscale(.5)"),
                                              QStringLiteral("CONTRAST(150%)")});
                    editor = opened<WebkitFilterView>(property, given);
                    break;
                default:
                    property = QStringLiteral("transform");
                    // Functions of one field each, and of several, side by side.
                    given = writer.functions({writer.oneOf({QStringLiteral("Rotate( 10DEG )"), QStringLiteral("rotateY(5deg)")}),
                                              writer.oneOf({QStringLiteral("scale(1.50)"), QStringLiteral("ScaleX(2)")}),
                                              writer.oneOf({QStringLiteral("translate3d(2PX, 0, 0)"),
                                                            QStringLiteral("translateX(2PX)") + writer.blank() + QStringLiteral("translateY( -1em )"),
                                                            QStringLiteral("translate(.5rem)")}),
                                              writer.oneOf({QStringLiteral("skewX(5DEG)"), QStringLiteral("skew(1deg,2deg)")})});
                    editor = opened<TransformStyleEditor>(property, given);
                    break;
                }
                // Logged before any edit, so a failure message starts with the text the editor
                // opened on.
                done.append(QStringLiteral("%1: %2").arg(property, given));
                // Starts as the given text, so the first write must also differ from the opening
                // value in one member only.
                QString last = given;
                for (int step = 0; step < 6; ++step) {
                    QString what;
                    if (auto *shadow = qobject_cast<ShadowListView *>(editor.get())) {
                        const int rows = shadow->list()->count();
                        // A random row is chosen first, so an edit may land on any layer rather
                        // than always the first.
                        if (rows > 0)
                            shadow->list()->setCurrentRow(writer.pick(rows));
                        // Kind 0 adds a layer. Kind 1 deletes one only while more than one row
                        // exists, and otherwise falls through to typing a length. Kind 2 clicks a
                        // swatch. With no rows, only the add can act, and every other draw leaves
                        // what empty.
                        const int kind = writer.pick(6);
                        if (kind == 0) {
                            shadow->addProp();
                            what = QStringLiteral("layer added");
                        } else if (kind == 1 && rows > 1) {
                            shadow->deleteProp();
                            what = QStringLiteral("layer taken out");
                        } else if (kind == 2 && rows > 0) {
                            // Draws a tag from 0 to 99 and clicks that swatch cell; the test
                            // expects each tag in that range to have a cell.
                            shadow->swatch()->cellWithTag(writer.pick(100))->click();
                            what = QStringLiteral("colour of layer %1").arg(shadow->list()->currentRow());
                        } else if (rows > 0) {
                            // box-shadow draws from four fields and text-shadow from three,
                            // matching the layer forms Writer produced.
                            const auto field = ShadowListView::Field(writer.pick(property == u"box-shadow" ? 4 : 3));
                            // The typed number is always 1 to 9.
                            const QString typed = QString::number(writer.pick(9) + 1);
                            typeInto(shadow->textField(field), typed);
                            what = QStringLiteral("length %1 of layer %2: %3").arg(field).arg(shadow->list()->currentRow()).arg(typed);
                        }
                    } else if (auto *gradient = qobject_cast<BackgrouImageEditor *>(editor.get())) {
                        const QList<RatioColorPtr> stops = gradient->gradientSlider()->ratioColors();
                        // An editor with no stops ends this round's edits, because break leaves
                        // the step loop.
                        if (stops.isEmpty())
                            break;
                        const int stop = writer.pick(int(stops.size()));
                        gradient->gradientSlider()->selectRatioColor(stops.at(stop));
                        gradient->swatch()->cellWithTag(writer.pick(100))->click();
                        what = QStringLiteral("colour of stop %1").arg(stop);
                    } else if (auto *filter = qobject_cast<WebkitFilterView *>(editor.get())) {
                        const auto function = FilterValue::Function(writer.pick(FilterValue::FunctionCount));
                        QSlider *slider = filter->slider(function);
                        // Picks a value from minimum to maximum - 1. std::max keeps the bound
                        // above zero when the range is empty; for example, a range of 0 to 200
                        // gives 0 to 199.
                        slider->setValue(slider->minimum() + writer.pick(std::max(1, slider->maximum() - slider->minimum())));
                        what = QStringLiteral("filter %1").arg(function);
                    } else if (auto *transform = qobject_cast<TransformStyleEditor *>(editor.get())) {
                        const auto field = TransformValue::Field(writer.pick(TransformValue::FieldCount));
                        // A field without a stepper leaves what empty, and the step is skipped.
                        if (Stepper *stepper = transform->stepper(field)) {
                            stepper->upButton()->click();
                            what = QStringLiteral("transform field %1").arg(field);
                        }
                    }
                    // Skips steps that edited nothing, steps taken before anything was posted, and
                    // writes that repeat the last value, so only real changes are compared.
                    if (what.isEmpty() || posts.values.isEmpty() || posts.last() == last)
                        continue;
                    done.append(QStringLiteral("  ") + what + QStringLiteral(" -> ") + posts.last());
                    // An empty result means the change stayed inside one member and left
                    // separators and the other members as they were.
                    const QString wrong = ValueChanges::changeOutsideOneMember(last, posts.last());
                    // ASSERT stops the test at the first bad write; the message carries the seed,
                    // the mode, both values and the log.
                    ASSERT_TRUE(wrong.isEmpty()) << "seed " << seed << (minified ? " minified" : " formatted") << ": " << wrong.toStdString()
                                                 << "\nbefore: " << last.toStdString() << "\nafter:  " << posts.last().toStdString()
                                                 << "\n" << done.join(u'\n').toStdString();
                    // The next step is compared with this write, not with the starting text.
                    last = posts.last();
                }
            }
        }
    }
}

} // namespace ListEditsSequenceTest

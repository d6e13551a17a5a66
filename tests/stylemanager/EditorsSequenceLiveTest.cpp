/*
 * A randomized, parameterized live test that drives the rules panel with its popover value
 * editors, the style-attribute panel (as the rule popover and as a standalone pane), the
 * style-sheet manager and the create-rule dialog over one page that links one sheet, written in
 * four layouts. Each run seeds the generator and calls step() repeatedly. Each step's write is
 * held in `pending` by the write reserver and run by flush(), then the document is saved and
 * check() compares page, rules model, text and disk, and looks for doubled declarations and
 * unexpected alerts. Afterwards every step is undone and the original bytes are expected back.
 * SetUp must wire the editors before load(), and text() and model() need the `file` that load()
 * sets.
 */
#include "LivePanel.h"
#include "ValueChanges.h"

#include "cssrules/StyleSheetWriter.h"
#include "editors/AttributeStyleEditorViewController.h"
#include "editors/BorderEditor.h"
#include "editors/ComboEnumEditor.h"
#include "editors/EnumEditor.h"
#include "editors/FilterEditor.h"
#include "editors/LengthEditor.h"
#include "editors/NumberField.h"
#include "editors/NumberStyleEditor.h"
#include "editors/ShadowEditor.h"
#include "editors/StepNumberTextField.h"
#include "editors/TransformEditor.h"
#include "editors/popover/BackgrouImageEditor.h"
#include "editors/popover/ColorEditorView.h"
#include "editors/popover/NumberEditor.h"
#include "editors/popover/ShadowListView.h"
#include "editors/popover/SingleSizeEditorView.h"
#include "editors/popover/StyleEditorViewController.h"
#include "editors/popover/TransformStyleEditor.h"
#include "editors/popover/WebkitFilterView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "platform/kit/ButtonMatrix.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Stepper.h"
#include "stylemanager/CreateSelectorDelegate.h"
#include "stylemanager/CreateSelectorManagerDelegate.h"
#include "stylemanager/StyleSheetsManagerDelegate.h"
#include "stylesheet/StringCSSProperty.h"
#include "stylesheet/StyleSheetParser.h"
#include "toolkit/RBLPopover.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace EditorsSequenceLiveTest {

namespace {

// One sheet, written four ways: a rule at the top, rules inside @media, inside
// a block inside @media and inside @supports, a rule with a rule nested in
// it, and an animation with its "-webkit-" twin; prefixed copies, a gradient,
// a shadow, a filter and a transform for the popovers.
const char *const kTwoSpaces = R"(.box {
  color: #333333;
  margin: 0 auto;
  -webkit-transition: opacity 1s;
  transition: opacity 1s;
}

.box .t {
  font-size: 12px;
  padding: 1px 2px;
  background-image: linear-gradient(to bottom, #ffffff, #000000);
  box-shadow: 0 1px 3px rgba(0, 0, 0, 0.12),  0 8PX 16px RGBA(0,0,0,.24);
}

@media (min-width: 1px) {
  .box {
    line-height: 1.5;
    border: 1px solid #000000;
  }
  @media (min-width: 2px) {
    .box .t {
      letter-spacing: 1px;
      box-shadow: 1px 1px 2px #333333,  0 8PX 16px RGBA(0, 0, 0, .24);
    }
  }
}

@supports (display: block) {
  .box {
    opacity: 0.9;
    filter: blur(1px);
    -webkit-transform: rotate(1deg);
    transform: rotate(1deg);
  }
}

.nest {
  width: 100px;
  & .t {
    color: blue;
  }
}

@-webkit-keyframes pulse {
  0% {
    -webkit-transform: scale(1);
    transform: scale(1);
  }
  100% {
    -webkit-transform: scale(1.1);
    transform: scale(1.1);
  }
}

@keyframes pulse {
  0% {
    -webkit-transform: scale(1);
    transform: scale(1);
  }
  100% {
    -webkit-transform: scale(1.1);
    transform: scale(1.1);
  }
}
)";

// The same rules as kTwoSpaces with no line breaks or indentation. The final check compares the
// disk against these exact bytes, so any whitespace a write adds that undo does not remove fails
// this layout.
const char *const kMinified = ".box{color:#333333;margin:0 auto;-webkit-transition:opacity 1s;transition:opacity 1s}"
                              ".box .t{font-size:12px;padding:1px 2px;background-image:linear-gradient(to bottom,#ffffff,#000000);box-shadow:0 1px 3px rgba(0,0,0,.12),0 8PX 16px RGBA(0,0,0,.24)}"
                              "@media (min-width:1px){.box{line-height:1.5;border:1px solid #000000}"
                              "@media (min-width:2px){.box .t{letter-spacing:1px;box-shadow:1px 1px 2px #333333,0 8PX 16px RGBA(0,0,0,.24)}}}"
                              "@supports (display:block){.box{opacity:.9;filter:blur(1px);-webkit-transform:rotate(1deg);"
                              "transform:rotate(1deg)}}.nest{width:100px;& .t{color:blue}}"
                              "@-webkit-keyframes pulse{0%{-webkit-transform:scale(1);transform:scale(1)}"
                              "100%{-webkit-transform:scale(1.1);transform:scale(1.1)}}"
                              "@keyframes pulse{0%{-webkit-transform:scale(1);transform:scale(1)}"
                              "100%{-webkit-transform:scale(1.1);transform:scale(1.1)}}";

const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css>"
                         "<div id=b class='box nest' style='animation: pulse 10s'><p id=t class=t>x</p></div>";

// The two-space sheet with each level of indentation as the unit given.
QByteArray indentedWith(const QString &unit)
{
    // The raw string ends in a newline, so the last piece is empty and joining restores that final
    // newline.
    QStringList lines = QString::fromLatin1(kTwoSpaces).split(u'\n');
    for (QString &line : lines) {
        // Only leading spaces are counted; tabs or other characters end the run.
        qsizetype spaces = 0;
        while (spaces < line.size() && line.at(spaces) == u' ')
            ++spaces;
        // Each two spaces become one unit. For example, "    line-height: 1.5;" has 4 leading
        // spaces, so with a tab unit it becomes two tabs followed by "line-height: 1.5;". An odd
        // count would drop its last space, but the sheet has none.
        line = unit.repeated(spaces / 2) + line.mid(spaces);
    }
    return lines.join(u'\n').toUtf8();
}

// One sheet layout the suite runs over: its name, its bytes and its default seed.
struct Layout
{
    // Printed by PrintTo, used as the instance name suffix and shown at the head of each failure
    // report.
    const char *name;
    // Written to disk as site.css on load, and compared with the disk bytes after everything is
    // undone.
    QByteArray sheet;
    // The seed the suite runs it with.
    quint32 seed;
};

// gtest calls this to print a parameter, so failures show the layout's name instead of the
// struct's bytes.
void PrintTo(const Layout &layout, std::ostream *os)
{
    *os << layout.name;
}

const QList<Layout> &layouts()
{
    // A function-local static, built once on first use. The two indented layouts are derived from
    // kTwoSpaces here. Seeds are 7, 11, 13 and 17 in list order.
    static const QList<Layout> list = {{"Minified", kMinified, 7},
                                       {"TwoSpaces", kTwoSpaces, 11},
                                       {"FourSpaces", indentedWith(QStringLiteral("    ")), 13},
                                       {"Tabs", indentedWith(QStringLiteral("\t")), 17}};
    return list;
}

// The vendor prefix of a gradient's copy ("background-image: -webkit-linear-gradient(...)").
QString gradientPrefixOf(const QString &value)
{
    // Anchored and case-insensitive, and it needs a leading dash. "-webkit-linear-gradient("
    // captures "-webkit-", while the unprefixed "linear-gradient(" does not match and gives an
    // empty string.
    static const QRegularExpression prefixed(QStringLiteral("^(-[a-z]+-)\\S*gradient\\("), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = prefixed.match(value.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

// The rules panel with the real popover editors, the style-attribute panel
// in its popover and as a pane, and the style-sheet manager, over one page;
// each step's write made at once, as the batcher would a moment later.
class EditorsSequence : public ::testing::TestWithParam<Layout>
{
protected:
    // The alert responder records each alert's two texts and answers with the default button, so
    // no dialog waits for input. check() reads what it records.
    void SetUp() override
    {
        Alert::setResponder([this](Alert &alert) {
            alerts.append(alert.messageText() + u' ' + alert.informativeText());
            return int(Alert::DefaultReturn);
        });
        // Only the latest reserved write is kept: a second reservation before flush() replaces the
        // first.
        live.panel.setWriteReserver([this](const TargetRef &, const TargetRef &, std::function<void()> write) {
            pending = std::move(write);
        });
        live.panel.view()->resize(420, 900);
        live.panel.view()->show();
        live.panel.setStyleEditor(&editors);
        // The rule popover is initialized, linked to the panel and installed as its attribute
        // style editor, which showAttributeStyleEditor() opens. The pane is only initialized and
        // linked; editInPane() hands it a DOM rule directly.
        rulePopover.initEditor();
        rulePopover.setRulesPanel(&live.panel);
        live.panel.setAttributeStyleEditor(&rulePopover);
        pane.initEditor();
        pane.setRulesPanel(&live.panel);
        live.panel.setStyleSheetsManagerDelegate(&manager);
        live.panel.setCreateSelectorManager(&dialog);
    }
    // Members are destroyed in reverse declaration order, so `live` outlives editors, rulePopover,
    // pane, manager and dialog. Detaching them here leaves the panel with no pointer into those
    // members.
    void TearDown() override
    {
        live.panel.closeStyleEditor();
        if (live.panel.attributeStyleEditorPopover())
            live.panel.attributeStyleEditorPopover()->close();
        live.panel.setStyleEditor(nullptr);
        live.panel.setAttributeStyleEditor(nullptr);
        live.panel.setStyleSheetsManagerDelegate(nullptr);
        live.panel.setCreateSelectorManager(nullptr);
        // An empty function removes the responder that captured this fixture.
        Alert::setResponder({});
    }

    // Loads the sheet of this layout and the page, and selects the paragraph so the panel shows
    // the rules matching it. It keeps the file and its first text for the final byte comparison,
    // then gives the panel and manager the model and the page.
    void load()
    {
        ASSERT_TRUE(live.load({{QStringLiteral("site.css"), GetParam().sheet}, {QStringLiteral("index.html"), kPage}}));
        ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
        file = live.file(QStringLiteral("site.css"));
        original = *file->currentContent();
        live.panel.styleDeclarationsOf(file);
        live.panel.setPageDocument(live.document());
        manager.setRulesPanel(&live.panel);
    }
    // Dereferences `file`, so only valid after load().
    QString text() const { return *file->currentContent(); }
    // An empty list when the file's declarations are not available.
    QList<StyleDeclarationPtr> model() const { return file->styleDeclarations().value_or(QList<StyleDeclarationPtr>()); }

    // The write the step asked for, then the end of its undo step.
    void flush()
    {
        // Each of three rounds runs the reserved write, ends the undo loop and spins the event
        // loop once. A write or an event handled in one round can reserve another write, which the
        // next round runs. std::exchange clears `pending` before the call, so a write that
        // reserves again is not lost.
        for (int round = 0; round < 3; ++round) {
            if (const std::function<void()> write = std::exchange(pending, {}))
                write();
            live.undo.loopEnd();
            TestUtil::spin(0);
        }
    }

    // Gives a value in 0..count-1, for example pick(12) gives 0 to 11. A count of zero or less
    // gives 0 without calling bounded().
    int pick(int count) { return count <= 0 ? 0 : int(random.bounded(count)); }
    template<typename T>
    T pickFrom(const QList<T> &list)
    {
        // An empty list gives a default T: a null pointer or an empty string. Callers treat that
        // as nothing to work on.
        return list.isEmpty() ? T() : list.at(pick(int(list.size())));
    }

    // --- What a step works on ----------------------------------------------------------------------

    // The rules and keyframes that hold declarations, with the place they stand in.
    QList<StyleDeclarationPtr> targets(bool keyframes) const
    {
        // Style and media-nested style rules are always taken. Keyframes are taken only when asked
        // for, and only those whose owner's selector starts with "@-webkit", so one of the two
        // pulse blocks supplies them. Removed declarations are skipped.
        QList<StyleDeclarationPtr> found;
        for (const StyleDeclarationPtr &d : model()) {
            if (d->isRemoved())
                continue;
            if ((d->type() == RuleType::Style || d->type() == RuleType::MediaStyle)
                || (keyframes && d->type() == RuleType::Keyframe && owner(d) && owner(d)->selector().startsWith(u"@-webkit")))
                found.append(d);
        }
        return found;
    }
    StyleDeclarationPtr owner(const StyleDeclarationPtr &d) const
    {
        // Only declarations inside braces have an owner. A top-level one gives null, which ends
        // placeOf's walk.
        return d->isInBraket() ? file->getMediaOwner(*d) : nullptr;
    }
    QString placeOf(const StyleDeclarationPtr &d) const
    {
        // Each enclosing owner is prefixed with " > ", so a rule two owners deep reads "outer >
        // inner > rule". The result heads each step's description.
        QString place = d->selector();
        for (StyleDeclarationPtr up = owner(d); up; up = owner(up))
            place = up->selector() + QStringLiteral(" > ") + place;
        return place;
    }
    static QList<CSSPropertyPtr> declarationsOf(const StyleDeclarationPtr &rule)
    {
        // Removed properties are left out, so steps never pick a declaration that is gone.
        QList<CSSPropertyPtr> found;
        for (const CSSPropertyPtr &p : rule->properties()) {
            if (!p->isRemoved())
                found.append(p);
        }
        return found;
    }

    // The rows of the rule (of the keyframe's animation), shown on their own.
    QList<CSSRulePtr> shownRows(const StyleDeclarationPtr &rule)
    {
        // This changes what the panel shows, so every ruleRow() and declarationRow() lookup
        // repopulates the panel for its own rule. A keyframe is shown through its owning keyframes
        // rule.
        if (rule->type() == RuleType::Keyframe)
            live.panel.updateRulesByKeyframes(owner(rule), nullptr);
        else
            live.panel.updateRulesByStyleDeclaration(rule);
        return live.panel.rules();
    }
    // The row of the rule itself (of the keyframe).
    CSSRulePtr ruleRow(const StyleDeclarationPtr &rule)
    {
        CSSRulePtr found;
        // Depth-first search. Rows without a property are rule or group rows and are searched
        // into; declaration rows are never entered. The first match stops the walk. std::function
        // lets the lambda call itself.
        const std::function<void(const QList<CSSRulePtr> &)> walk = [&](const QList<CSSRulePtr> &rows) {
            for (const CSSRulePtr &row : rows) {
                if (found)
                    return;
                if (row->styleDeclaration() == rule && !row->property())
                    found = row;
                else if (!row->property())
                    walk(row->children());
            }
        };
        walk(shownRows(rule));
        return found;
    }
    // The row of a declaration of the rule, or of a longhand of one.
    CSSRulePtr declarationRow(const StyleDeclarationPtr &rule, const CSSPropertyPtr &property, const QString &longhand = {})
    {
        // Only the direct children of the rule row are searched for the declaration. A longhand is
        // searched one level under each matching declaration row. The result is null if the rule
        // row, the declaration or the longhand is not shown.
        const CSSRulePtr owner = ruleRow(rule);
        for (const CSSRulePtr &row : owner ? owner->children() : QList<CSSRulePtr>()) {
            if (row->property() != property)
                continue;
            if (longhand.isEmpty())
                return row;
            for (const CSSRulePtr &part : row->children()) {
                if (part->propName() == longhand)
                    return part;
            }
        }
        return nullptr;
    }
    bool selectShown(const CSSRulePtr &row)
    {
        // Parents are expanded first so the row sits in the visible tree when it is selected.
        live.panel.expandParentsOfItem(row);
        return live.selectRow(row);
    }
    // The page's own rule object for the declaration; null when the page has none.
    DOMCSSRulePtr liveRuleOf(const StyleDeclarationPtr &rule) { return live.panel.domCSSRuleByStyleDeclaration(rule); }

    QString valueFor(const QString &name)
    {
        // Any name containing "color" gets a colour. Names not listed get 0px to 19px. For
        // example, opacity gives "0.1" to "0.9", and transform gives "scale(1.1)" to "scale(1.9)".
        if (name.contains(QLatin1String("color")))
            return pickFrom(QStringList{QStringLiteral("green"), QStringLiteral("#123456"), QStringLiteral("rgb(1, 2, 3)")});
        if (name == QLatin1String("transition"))
            return pickFrom(QStringList{QStringLiteral("opacity 2s"), QStringLiteral("none")});
        if (name == QLatin1String("transform"))
            return QStringLiteral("scale(1.%1)").arg(pick(9) + 1);
        if (name == QLatin1String("opacity"))
            return QStringLiteral("0.%1").arg(pick(9) + 1);
        if (name == QLatin1String("background-image"))
            return QStringLiteral("linear-gradient(to right, #00%1000, #ffffff)").arg(pick(9));
        return QString::number(pick(20)) + QStringLiteral("px");
    }

    // --- The editors ---------------------------------------------------------------------------------

    // A value typed into its row and committed with Return.
    QString commitValue(const StyleDeclarationPtr &rule, const CSSPropertyPtr &property)
    {
        const CSSRulePtr row = declarationRow(rule, property);
        if (!row)
            return {};
        const QString value = valueFor(property->formalName());
        // Keyframe rows go through the keyframe commit path; every other row goes through the
        // ordinary value commit.
        if (rule->type() == RuleType::Keyframe)
            live.panel.commitKeyframeStyleChange(row, value);
        else
            live.panel.commitCSSValueChange(row, value, true);
        return QStringLiteral("value %1: %2").arg(property->property(), value);
    }

    // The check box of a declaration, or of a longhand of a shorthand.
    QString toggle(const StyleDeclarationPtr &rule, const CSSPropertyPtr &property)
    {
        // Keyframe declarations have no check box here, so the step finds nothing to do.
        if (rule->type() == RuleType::Keyframe)
            return {};
        const CSSRulePtr declaration = declarationRow(rule, property);
        if (!declaration)
            return {};
        CSSRulePtr row = declaration;
        // For a shorthand, half the time one of its longhand rows is switched instead. A child row
        // without a property ends the step.
        if (property->isShartHand() && pick(2) && !declaration->children().isEmpty())
            row = pickFrom(declaration->children());
        if (!row->property())
            return {};
        // The model's enabled flag and the row's include flag are set first, then announced as
        // "enabledStyle" with the row in the notification's info.
        const bool on = !row->property()->isEnabled();
        row->property()->setEnabled(on);
        row->setShouldIncludInRule(on);
        NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("enabledStyle"), nullptr,
                                                                 {{QStringLiteral("rule"), QVariant::fromValue(row)}});
        return QStringLiteral("switch %1 %2").arg(on ? QStringLiteral("on") : QStringLiteral("off"), row->propName());
    }

    // Add Declaration on the rule's row (a keyframe's), with the default value of the name.
    QString addDeclaration(const StyleDeclarationPtr &rule)
    {
        QStringList names{QStringLiteral("top"), QStringLiteral("color"), QStringLiteral("opacity"), QStringLiteral("transform"),
                          QStringLiteral("background-image"), QStringLiteral("box-shadow"), QStringLiteral("filter"),
                          QStringLiteral("transition")};
        // Names the rule already has are dropped. When all eight are present the name is empty and
        // no step is made.
        for (const CSSPropertyPtr &p : declarationsOf(rule))
            names.removeAll(p->formalName());
        const QString name = pickFrom(names);
        const CSSRulePtr row = ruleRow(rule);
        // The rule row is selected first because addStyleProperty receives only the name, not the
        // rule.
        if (name.isEmpty() || !row || !selectShown(row))
            return {};
        live.panel.addStyleProperty({QVariant(name)});
        return QStringLiteral("add %1").arg(name);
    }

    // The value popover of a declaration, one change in its editor, closed.
    QString popover(const StyleDeclarationPtr &rule, const CSSPropertyPtr &property)
    {
        const CSSRulePtr row = declarationRow(rule, property);
        // Declarations whose property has no editor type, or whose row cannot be selected, give no
        // step.
        if (!row || editors.typeByProp(row->propName()) == QLatin1String("noEditor") || !selectShown(row))
            return {};
        live.panel.showStyleEditor();
        // The editor is waited for for up to 3000 ms; if it does not appear the step gives
        // nothing.
        if (!TestUtil::waitUntil([&] { return live.panel.isStyleEditorShown(); }, 3000))
            return {};
        QWidget *view = editors.editorView();
        QString what;
        // One action per editor class. Swatch tags are drawn from 0 to 99. An editor of any other
        // class gets no action, and the step then reports nothing although the editor is still
        // closed.
        if (auto *color = qobject_cast<ColorEditorView *>(view)) {
            color->swatch()->cellWithTag(pick(100))->click();
            what = QStringLiteral("swatch");
        } else if (auto *gradient = qobject_cast<BackgrouImageEditor *>(view)) {
            gradient->swatch()->cellWithTag(pick(100))->click();
            what = QStringLiteral("gradient swatch");
        } else if (auto *shadow = qobject_cast<ShadowListView *>(view)) {
            if (pick(2)) {
                shadow->addProp();
                what = QStringLiteral("shadow layer added");
            } else {
                shadow->swatch()->cellWithTag(pick(100))->click();
                what = QStringLiteral("shadow swatch");
            }
        } else if (auto *size = qobject_cast<SingleSizeEditorView *>(view)) {
            size->stepper()->upButton()->click();
            what = QStringLiteral("size step");
        } else if (auto *number = qobject_cast<NumberEditor *>(view)) {
            number->stepper()->downButton()->click();
            what = QStringLiteral("number step");
        } else if (auto *filter = qobject_cast<WebkitFilterView *>(view)) {
            // The slider value is 5 to 94. The change handler is called explicitly after setting
            // the value.
            filter->slider(FilterValue::Grayscale)->setValue(pick(90) + 5);
            filter->propChange(FilterValue::Grayscale);
            what = QStringLiteral("filter slider");
        } else if (auto *transform = qobject_cast<TransformStyleEditor *>(view)) {
            transform->stepper(TransformValue::Rotate)->upButton()->click();
            what = QStringLiteral("transform step");
        }
        // Closing the editor does not run its write; the reserved write waits for flush().
        live.panel.closeStyleEditor();
        return what.isEmpty() ? QString() : QStringLiteral("popover %1: %2").arg(property->property(), what);
    }

    // One change in an editor of the style-attribute panel, on any of its tabs.
    QString editInPanel(AttributeStyleEditorViewController &panel)
    {
        // Eight choices, 0 to 7; the default branch is 7. Each one finds an editor by property
        // name, sets its control the way a user would, and calls the editor's change handler
        // directly.
        switch (pick(8)) {
        case 0: {
            auto *editor = qobject_cast<ComboEnumEditor *>(panel.editorForProperty(QStringLiteral("font-weight")));
            const QString value = pickFrom(QStringList{QStringLiteral("bold"), QStringLiteral("300")});
            editor->combo()->setCurrentText(value);
            editor->valueChanged();
            return QStringLiteral("weight ") + value;
        }
        case 1: {
            auto *editor = qobject_cast<EnumEditor *>(panel.editorForProperty(QStringLiteral("position")));
            const QString value = pickFrom(QStringList{QStringLiteral("relative"), QStringLiteral("static")});
            editor->valueChanged(value);
            return QStringLiteral("position ") + value;
        }
        case 2: {
            auto *editor = qobject_cast<LengthEditor *>(panel.editorForProperty(QStringLiteral("width")));
            const QString value = QString::number(pick(90) + 10);
            editor->valueInput()->setText(value);
            editor->valueChange();
            return QStringLiteral("width ") + value;
        }
        case 3: {
            auto *editor = qobject_cast<NumberStyleEditor *>(panel.editorForProperty(QStringLiteral("opacity")));
            const QString value = QStringLiteral("0.%1").arg(pick(9) + 1);
            editor->valueInput()->setText(value);
            editor->valueChange();
            return QStringLiteral("opacity ") + value;
        }
        case 4: {
            auto *editor = qobject_cast<BorderEditor *>(panel.editorForProperty(QStringLiteral("border")));
            const QString value = pickFrom(QStringList{QStringLiteral("dashed"), QStringLiteral("dotted"), QStringLiteral("solid")});
            // A locked border editor edits all four sides at once; otherwise only the top side
            // changes.
            const BorderEditor::Direction side = editor->isLocked() ? BorderEditor::All : BorderEditor::Top;
            editor->controls(side).styleSelector->setTitle(value);
            editor->styleChanged(side);
            return QStringLiteral("border ") + value;
        }
        case 5: {
            auto *editor = qobject_cast<ShadowEditor *>(panel.editorForProperty(QStringLiteral("box-shadow")));
            editor->addShadow();
            return QStringLiteral("box-shadow layer added");
        }
        case 6: {
            auto *editor = qobject_cast<TransformEditor *>(panel.editorForProperty(QStringLiteral("-webkit-transform")));
            const QString value = QString::number(pick(40) + 1);
            editor->field(TransformValue::Rotate)->setText(value);
            // Emitting the field's activated signal stands in for pressing Return in it.
            Q_EMIT editor->field(TransformValue::Rotate)->activated();
            return QStringLiteral("rotate ") + value;
        }
        default: {
            auto *editor = qobject_cast<FilterEditor *>(panel.editorForProperty(QStringLiteral("-webkit-filter")));
            editor->slider(FilterValue::Sepia)->setValue(pick(90) + 5);
            return QStringLiteral("sepia");
        }
        }
    }

    // Rules > Edit Rule Style... on the rule's row.
    QString editRuleStyle(const StyleDeclarationPtr &rule)
    {
        // Keyframes have no Edit Rule Style; rule style editing applies only to style rules.
        if (rule->type() == RuleType::Keyframe)
            return {};
        const CSSRulePtr row = ruleRow(rule);
        if (!row || !selectShown(row))
            return {};
        live.panel.showAttributeStyleEditor();
        // The step is dropped unless the popover opened on the selected row's rule.
        if (rulePopover.styledRule() != row->rule())
            return {};
        const QString what = editInPanel(rulePopover);
        live.panel.attributeStyleEditorPopover()->close();
        return QStringLiteral("rule style: ") + what;
    }

    // The style-attribute pane given the page's rule, as its list of rules does.
    QString editInPane(const DOMCSSRulePtr &rule)
    {
        // A declaration with no page rule gives no step.
        if (!rule)
            return {};
        // The pane is pointed at the page rule, as its list of rules would, before one edit is
        // made in it.
        pane.setStyledObject(rule);
        return QStringLiteral("pane: ") + editInPanel(pane);
    }

    // A rule renamed in the style-sheet manager, to a selector matching the same elements.
    QString rename(const StyleDeclarationPtr &rule)
    {
        if (rule->type() == RuleType::Keyframe)
            return {};
        // The suffix is toggled. ".box" becomes ".box:not(.none)" and back again, so repeated
        // renames never stack suffixes.
        static const QString suffix = QStringLiteral(":not(.none)");
        const QString selector = rule->selector();
        const QString renamed = selector.endsWith(suffix) ? selector.chopped(suffix.size()) : selector + suffix;
        // A rename the manager refuses gives no step.
        if (!manager.renameRule(rule, renamed))
            return {};
        return QStringLiteral("rename to ") + renamed;
    }

    // A rule made with the create rule dialog, after one at the top of the sheet.
    QString createRule()
    {
        QList<StyleDeclarationPtr> top;
        // Comments and removed declarations are not offered as the rule to insert after.
        for (const StyleDeclarationPtr &d : file->topLevelDeclarations()) {
            if (!d->isRemoved() && d->type() != RuleType::Comment)
                top.append(d);
        }
        const StyleDeclarationPtr after = pickFrom(top);
        // The dialog is opened before the checks, so its selector tab exists to be fetched.
        live.panel.showAddSelector();
        CreateSelectorDelegate *tab = dialog.selectorDelegate();
        if (!after || !tab)
            return {};
        tab->setSelectedDec(after);
        // The counter makes every new selector distinct: the first is ".box .n1", the next ".box
        // .n2".
        const QString selector = QStringLiteral(".box .n%1").arg(++created);
        tab->selectorNameInputView()->setText(selector);
        // A selector the dialog does not accept leaves OK disabled, and nothing is created.
        if (!tab->okButton()->isEnabled())
            return {};
        tab->okButton()->click();
        return QStringLiteral("new rule %1 after %2").arg(selector, after->selector());
    }

    // --- The checks ------------------------------------------------------------------------------

    // What a popover's write changed lies in one member of the declaration's value (#99).
    // Every value the write changed (a keyframes rule's twin takes the same
    // write) changes one member only, and nothing between them changes.
    static QString popoverWriteOutsideOneMember(const QString &before, const QString &after)
    {
        // Returns the index of the first ";" or "}" at parenthesis depth zero, or the text's end.
        // For example, in "rgba(0,0,0,.1);", the commas and the ")" are skipped and it stops at
        // ";".
        const auto valueEnd = [](const QString &text, qsizetype at) {
            int depth = 0;
            for (; at < text.size(); ++at) {
                const QChar c = text.at(at);
                if (c == u'(')
                    ++depth;
                else if (c == u')')
                    --depth;
                else if (depth == 0 && (c == u';' || c == u'}'))
                    break;
            }
            return at;
        };
        qsizetype inBefore = 0;
        qsizetype inAfter = 0;
        // Each round skips the common run. It then backs up to the colon before the first
        // difference, takes the whole value on each side up to its end, and has ValueChanges judge
        // the pair. The next round continues after both values.
        for (;;) {
            while (inBefore < before.size() && inAfter < after.size() && before.at(inBefore) == after.at(inAfter)) {
                ++inBefore;
                ++inAfter;
            }
            if (inBefore == before.size() && inAfter == after.size())
                return {};
            // The value around the change: from its colon to its ";" or "}".
            qsizetype back = 0;
            while (inBefore - back > 0 && before.at(inBefore - back - 1) != u':')
                ++back;
            // A difference with no colon before it, or one that would begin before the start of
            // after, is not inside a value.
            if (inBefore - back == 0 || back > inAfter)
                return QStringLiteral("the write reaches past the value");
            // Characters from the colon to the difference are equal on both sides, so the value
            // starts the same distance back in each text. For example, "a{x:1px 2px}" against
            // "a{x:1px 3px}" differ at index 8. Backing up gives 4 on both sides, so the values
            // compared are "1px 2px" and "1px 3px".
            const qsizetype fromBefore = inBefore - back;
            const qsizetype fromAfter = inAfter - back;
            const QString was = before.mid(fromBefore, valueEnd(before, fromBefore) - fromBefore);
            const QString now = after.mid(fromAfter, valueEnd(after, fromAfter) - fromAfter);
            if (const QString wrong = ValueChanges::changeOutsideOneMember(was, now); !wrong.isEmpty())
                return wrong + QStringLiteral(": ") + was + QStringLiteral(" -> ") + now;
            inBefore = fromBefore + was.size();
            inAfter = fromAfter + now.size();
            // When one text is used up, the other must be used up too; otherwise the write reached
            // past the last value compared.
            if (inBefore >= before.size() || inAfter >= after.size())
                return inBefore >= before.size() && inAfter >= after.size() ? QString() : QStringLiteral("the write reaches past the value");
        }
    }

    // Empty when the sheet the page holds agrees with the file's current text.
    QString pageAgainstFile() { return pageSheetAgainstText(*live.fixture, text()); }

    // A declaration the text holds twice in one rule (a gradient's prefixed
    // copies apart); empty when there is none.
    QString twiceWritten() const
    {
        const QString written = text();
        // The current text is parsed afresh, independently of the panel's model, so a doubled
        // declaration is seen even when the model has only one.
        for (const StyleDeclarationPtr &d : StyleSheetParser::parseStyleSheet(written, nullptr, {})) {
            if (!d->hasBody() || (d->type() != RuleType::Style && d->type() != RuleType::Keyframe))
                continue;
            // The range spans the braces, so this takes the text between them. Bodies with a
            // nested rule are skipped.
            const QString body = written.mid(d->range().location + 1, d->range().length - 2);
            if (body.contains(u'{'))
                continue;
            QSet<QString> seen;
            for (const QStringView piece : StringCSSProperty::declarationViews(body)) {
                const qsizetype colon = piece.indexOf(u':');
                if (colon < 0)
                    continue;
                const QString name = piece.left(colon).trimmed().toString().toLower();
                const QString value = piece.mid(colon + 1).trimmed().toString();
                // For background-image the key carries the gradient's prefix. "background-image:
                // -webkit-linear-gradient(...)" and an unprefixed copy give different keys, while
                // two unprefixed ones collide.
                const QString key = name + (name == u"background-image" ? gradientPrefixOf(value) : QString());
                if (seen.contains(key))
                    return d->selector() + QStringLiteral(" { ") + name + QStringLiteral(" } twice");
                seen.insert(key);
            }
        }
        return {};
    }

    // What is wrong after a step and a save; empty when nothing is.
    QString check()
    {
        if (const QString differs = pageAgainstFile(); !differs.isEmpty())
            return QStringLiteral("the page and the file differ\n") + differs;
        if (live.disk(QStringLiteral("site.css")) != text())
            return QStringLiteral("the save did not write the text");
        // The writer uses the project's own settings, and is given the file's keyframes
        // declarations before it lines the model up against the text.
        StyleSheetWriter writer(StyleSheetWriterSettings::fromConfig(ProjectUtil::getProjectConfig(live.fixture->folder())));
        writer.setTempKeyframeDeclarations(file->keyframesDeclarations());
        if (const StyleSheetWriter::Result lined = writer.lineUp(text(), model()); !lined.ok)
            return QStringLiteral("the rules panel's rules and the text differ: ") + lined.error;
        if (const QString twice = twiceWritten(); !twice.isEmpty())
            return QStringLiteral("a declaration is written twice: ") + twice;
        // A step the text cannot take, or a rule no text holds, is refused aloud; any other alert is a fault.
        for (const QString &alert : std::as_const(alerts)) {
            // Alerts are cleared only when every check passes; a failure returns first, with the
            // list intact.
            if (!alert.contains(QLatin1String("The change is undone")) && !alert.contains(QLatin1String("could not be changed")))
                return QStringLiteral("alert: ") + alert;
        }
        alerts.clear();
        return {};
    }

    // One step; its description, or empty when it found nothing to work on.
    QString step()
    {
        // Twelve kinds. Kinds 0 to 3 may pick keyframes. Popovers take kinds 3, 10 and 11, undo
        // takes kinds 7 and 8, and kind 9 creates a rule a third of the time and redoes otherwise.
        // A rule and a property are drawn even for kinds that ignore them.
        const int kind = pick(12);
        const StyleDeclarationPtr rule = pickFrom(targets(kind < 4));
        const CSSPropertyPtr property = rule ? pickFrom(declarationsOf(rule)) : nullptr;
        QString done;
        switch (kind) {
        case 0:
            done = property ? commitValue(rule, property) : QString();
            break;
        case 1:
            done = property ? toggle(rule, property) : QString();
            break;
        case 2:
            done = rule ? addDeclaration(rule) : QString();
            break;
        case 3:
            done = property ? popover(rule, property) : QString();
            break;
        case 4:
            done = rule ? editRuleStyle(rule) : QString();
            break;
        case 5: {
            // The pane on any rule the page has, the nested one among them.
            if (pick(4) == 0) {
                const DOMCSSRulePtr nest = liveRuleOf(pickFrom(targets(false)));
                const DOMCSSRuleList inner = nest ? nest->cssRules() : DOMCSSRuleList();
                if (inner.length() > 0) {
                    done = editInPane(inner.item(0));
                    break;
                }
            }
            done = rule ? editInPane(liveRuleOf(rule)) : QString();
            break;
        }
        case 6:
            done = rule ? rename(rule) : QString();
            break;
        case 7:
        case 8:
            if (live.undo.canUndo()) {
                live.undo.undo();
                done = QStringLiteral("undo");
            }
            break;
        case 9:
            if (pick(3) == 0) {
                done = createRule();
                break;
            }
            if (live.undo.canRedo()) {
                live.undo.redo();
                done = QStringLiteral("redo");
            }
            break;
        default:
            done = property ? popover(rule, property) : QString();
            break;
        }
        // Rule-based steps are headed by the rule's place; the box-shadow popover check in the
        // test relies on the ": " this adds.
        if (!done.isEmpty() && rule && !done.startsWith(u"undo") && !done.startsWith(u"redo"))
            done = placeOf(rule) + QStringLiteral(": ") + done;
        return done;
    }

    // Filled by the alert responder and emptied by a passing check().
    QStringList alerts;
    LivePanel live;
    StyleEditorViewController editors;
    AttributeStyleEditorViewController rulePopover;
    AttributeStyleEditorViewController pane;
    StyleSheetsManagerDelegate manager;
    // Constructed with the panel it adds rules to.
    CreateSelectorManagerDelegate dialog{&live.panel};
    // Counts created rules, numbering their selectors.
    int created = 0;
    // The latest write reserved by the panel, run and cleared by flush().
    std::function<void()> pending;
    File *file = nullptr;
    QString original;
    // Seeded by the test, so a seed repeats the same draws.
    QRandomGenerator random;
};

} // namespace

// Every editor on rules in every place, in a minified and three indented
// sheets with the default prefix settings: after each step and save, page,
// rules and file agree and no declaration is written twice; undoing every
// step gives the bytes back (#77). QUILLMARK_SEQUENCE_SEED and
// QUILLMARK_SEQUENCE_STEPS run other seeds and lengths.
TEST_P(EditorsSequence, EveryEditorKeepsPageRulesAndFileAlikeAndUndoingAllGivesBackTheBytes)
{
    const QByteArray seedText = qgetenv("QUILLMARK_SEQUENCE_SEED");
    const QByteArray stepsText = qgetenv("QUILLMARK_SEQUENCE_STEPS");
    // Without the environment variables, the layout's seed and 30 steps are used. A non-numeric
    // value reads as 0.
    const quint32 seed = seedText.isEmpty() ? GetParam().seed : seedText.toUInt();
    const int steps = stepsText.isEmpty() ? 30 : stepsText.toInt();
    {
        load();
        random.seed(seed);
        QStringList done;
        const auto report = [&](const QString &what) {
            return QStringLiteral("%1, seed %2 (QUILLMARK_SEQUENCE_SEED=%2 repeats it)\n%3\n%4\n--- text:\n%5")
                .arg(QString::fromLatin1(GetParam().name))
                .arg(seed)
                .arg(done.join(u'\n'), what, text())
                .toStdString();
        };
        // Steps that find nothing do not count, and attempts are capped at ten per step. For
        // example, 30 steps allow at most 300 attempts, so the loop always ends.
        for (int attempts = 0; done.size() < steps && attempts < steps * 10; ++attempts) {
            // The text before the step, kept for the one-member check of box-shadow popovers.
            const QString textBefore = text();
            const QString what = step();
            if (what.isEmpty())
                continue;
            done.append(QString::number(done.size() + 1) + QStringLiteral(". ") + what);
            // The step's write is flushed before saving, and the save's own work is flushed before
            // the disk is compared.
            flush();
            live.panel.saveDocument();
            flush();
            if (const QString wrong = check(); !wrong.isEmpty())
                FAIL() << report(wrong);
            // (A filter, transform or gradient popover writes the prefixed twins too.)
            if (what.contains(QLatin1String(": popover box-shadow"))) {
                if (const QString wrong = popoverWriteOutsideOneMember(textBefore, text()); !wrong.isEmpty())
                    FAIL() << report(wrong);
            }
        }
        if (qEnvironmentVariableIsSet("QUILLMARK_SEQUENCE_VERBOSE"))
            std::cerr << report(QStringLiteral("done")) << std::endl;
        // Each undo is flushed on its own, so every reserved write lands before the next undo.
        while (live.undo.canUndo()) {
            live.undo.undo();
            flush();
        }
        live.panel.saveDocument();
        flush();
        // The model's text, the disk bytes and the page must all be back to where they were before
        // any step.
        EXPECT_EQ(text(), original) << report(QStringLiteral("after undoing everything"));
        EXPECT_EQ(live.disk(QStringLiteral("site.css")).toUtf8(), GetParam().sheet) << report(QStringLiteral("on disk"));
        EXPECT_EQ(pageAgainstFile(), QString()) << report(QStringLiteral("after undoing everything"));
    }
}

// Each instance is named after its layout, so a failing layout shows up by name.
INSTANTIATE_TEST_SUITE_P(Layouts, EditorsSequence, ::testing::ValuesIn(layouts()),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

} // namespace EditorsSequenceLiveTest

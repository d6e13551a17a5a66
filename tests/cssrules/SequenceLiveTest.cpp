/*
 * Drives the rules panel over a stylesheet loaded together with a page, and checks that the page's
 * live sheet, the panel's model of declarations and the file's text stay in step after each
 * command, and that undoing everything gives back the original bytes. The Sequence fixture catches
 * each command's delayed write through the write reserver. flush then runs that write and closes
 * the undo step, so every command becomes one step. RandomSequence applies 200 seeded random
 * edits, calling check after each one to compare page with file, model with text, and the
 * untouched original items with their bytes. The remaining tests replay single cases: prefixed
 * copies, keyframes, nested @media blocks, switched-off declarations, priorities, and a project
 * that writes no value edits.
 */
#include "LivePanel.h"

#include "cssrules/StyleSheetWriter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "stylesheet/StyleDeclaration.h"
#include "stylesheet/StyleSheetParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

namespace SequenceLiveTest {

namespace {

// Line breaks CRLF, tabs, no final line break; nested blocks, a block the
// model cannot write, a keyframes rule with its "-webkit-" copy, vendor
// prefixes, a data: URL, escapes and comments.
const QByteArray kSheet = "@charset \"utf-8\";\r\n"
                          "/* the head */\r\n"
                          ".a {\r\n\tcolor: red;\r\n\t-webkit-user-select: none;\r\n\tuser-select: none;\r\n"
                          "\t-webkit-transition: opacity 1s;\r\n\ttransition: opacity 1s;\r\n"
                          "\tbackground: url(\"data:image/svg+xml;utf8,<svg xmlns='http://www.w3.org/2000/svg'/>\") no-repeat;\r\n}\r\n"
                          "@media screen {\r\n\t.b { top: 1px; left: 2px; }\r\n\t@media (orientation: landscape) {\r\n"
                          "\t\t.c { margin: 0 !important; }\r\n\t}\r\n}\r\n"
                          "@supports (display: grid) {\r\n\t.g { display: grid; }\r\n}\r\n"
                          ".e\\:x, .f::before { content: \"\\201C\"; padding: 1px 2px; }\r\n"
                          "@-webkit-keyframes spin {\r\n\t0% { -webkit-transform: rotate(0deg); transform: rotate(0deg); }\r\n"
                          "\t100% { -webkit-transform: rotate(360deg); transform: rotate(360deg); }\r\n}\r\n"
                          "@keyframes spin {\r\n\t0% { -webkit-transform: rotate(0deg); transform: rotate(0deg); }\r\n"
                          "\t100% { -webkit-transform: rotate(360deg); transform: rotate(360deg); }\r\n}\r\n"
                          "/* between */\r\n"
                          ".z { color: blue; /* inside */ top: 0 }";

// The page's script gives two of the sheet's rules a declaration of its own
// (left out when the page is held against the file).
const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t class='a z'>x</p>"
                         "<script>for (const r of document.styleSheets[0].cssRules)"
                         " if (r.selectorText === '.a' || r.selectorText === '.z') r.style.setProperty('--rt', '1');</script>";

// Gives the selectors of the items still present, in model order, so two models can be compared by
// what they hold; the random test compares the edited model with a fresh parse of the original
// text this way.
QStringList liveItems(const QList<StyleDeclarationPtr> &list)
{
    QStringList items;
    for (const StyleDeclarationPtr &d : list) {
        // Removed items stay in the list with isRemoved set, so they must be skipped here, and
        // comments are left out.
        if (!d->isRemoved() && d->type() != RuleType::Comment)
            items.append(d->selector());
    }
    return items;
}

// The rules panel over one sheet, each command's write made at once after
// it, as the batcher would a moment later.
class Sequence : public ::testing::Test
{
protected:
    // Installs two hooks before any load: alerts are recorded and answered at once, and writes are
    // held back until flush.
    void SetUp() override
    {
        // Each alert becomes its message and informative text joined by a space; check counts
        // those that contain "The change is undone" as refused steps, and several tests expect the
        // list to be empty.
        Alert::setResponder([this](Alert &alert) {
            alerts.append(alert.messageText() + u' ' + alert.informativeText());
            return int(Alert::DefaultReturn);
        });
        // Only the latest reserved write is kept; a second reservation before flush replaces the
        // first, which is why every command in these tests is followed by its own flush.
        live.panel.setWriteReserver([this](const TargetRef &, const TargetRef &, std::function<void()> write) {
            pending = std::move(write);
        });
    }
    // The responder captures this fixture, so it is cleared before the fixture goes away.
    void TearDown() override { Alert::setResponder({}); }

    // A failed ASSERT_TRUE in this helper returns only from load, not from the calling test, so a
    // bad load shows up as later failures in the test.
    void load(const QByteArray &sheet)
    {
        ASSERT_TRUE(live.load({{QStringLiteral("site.css"), sheet}, {QStringLiteral("index.html"), kPage}}));
        ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
        file = live.file(QStringLiteral("site.css"));
        // The text as loaded, before any command; tests compare text() with it after undoing
        // everything.
        original = *file->currentContent();
        // The result is not kept; model() reads the declarations from the file afterwards.
        live.panel.styleDeclarationsOf(file);
    }
    QString text() const { return *file->currentContent(); }
    // An empty list when the file holds no declarations, so loops over the model simply do
    // nothing.
    QList<StyleDeclarationPtr> model() const { return file->styleDeclarations().value_or(QList<StyleDeclarationPtr>()); }

    // The write the command asked for, then the end of its undo step.
    void flush()
    {
        // std::exchange empties pending before the write runs, so a write that reserves another
        // one keeps it for the next flush instead of having it wiped afterwards.
        if (const std::function<void()> write = std::exchange(pending, {}))
            write();
        // Runs even when nothing was reserved, so undo, redo and save steps also end their group.
        live.undo.loopEnd();
        // A refused step is taken back at the end of the turn.
        TestUtil::spin(0);
    }

    // The first item still present whose selector matches exactly, or nullptr, which tests use to
    // check that a rule created and then undone is gone.
    StyleDeclarationPtr item(const QString &selector) const
    {
        for (const StyleDeclarationPtr &d : model()) {
            if (!d->isRemoved() && d->selector() == selector)
                return d;
        }
        return nullptr;
    }

    // The declaration's row, with the rule shown on its own: the first of
    // that name, or the rule's own declaration and not a shorthand's part.
    enum class Written { Anywhere, Itself };
    // Rebuilds the panel's rows for this rule, then walks them depth first and keeps the first
    // match. A match must be a property row rather than a rule row, carry the name, and belong to
    // this very declaration, so the second ".k" rule inside @media is never confused with the
    // first. With Itself, shorthand parts are skipped: in ".m { margin: 1px 2px; margin-top: 5px
    // }" the search for margin-top gives the declaration written on its own, not margin's part.
    CSSRulePtr rowOf(const StyleDeclarationPtr &rule, const QString &name, Written written = Written::Anywhere)
    {
        live.panel.updateRulesByStyleDeclaration(rule);
        CSSRulePtr found;
        const std::function<void(const QList<CSSRulePtr> &)> walk = [&](const QList<CSSRulePtr> &rows) {
            for (const CSSRulePtr &row : rows) {
                // Once a row is found, every level of the walk returns at its next row, so no
                // further subtrees are searched.
                if (found)
                    return;
                // A matching row's children are not searched; any other row's children are.
                if (row->property() && !row->isRule() && row->property()->property() == name
                    && (row->ownerRule() && row->ownerRule()->styleDeclaration() == rule)
                    && (written == Written::Anywhere || !row->isShortHandChild()))
                    found = row;
                else
                    walk(row->children());
            }
        };
        walk(live.panel.rules());
        // nullptr when no row matches.
        return found;
    }

    // The rows of the animation's blocks.
    QList<CSSRulePtr> keyframesRows(const StyleDeclarationPtr &block)
    {
        // Replaces the panel's rows with the keyframes view; rows obtained earlier through rowOf
        // are no longer what rules() returns.
        live.panel.updateRulesByKeyframes(block, nullptr);
        return live.panel.rules();
    }
    // Only rows belonging to this block are searched, so the keyframes of the unprefixed "spin"
    // copy are never returned. Each keyframe's key text is normalized before it is compared with
    // key, which callers pass as "0%", "50%" or "100%".
    CSSRulePtr keyframeRow(const StyleDeclarationPtr &block, const QString &key)
    {
        for (const CSSRulePtr &row : keyframesRows(block)) {
            if (row->styleDeclaration() != block)
                continue;
            for (const CSSRulePtr &keyframe : row->children()) {
                if (CSSOutlineDelegate::normalizedKeyText(keyframe->selectorName()) == key)
                    return keyframe;
            }
        }
        return nullptr;
    }
    static CSSRulePtr keyframeDeclaration(const CSSRulePtr &keyframe, const QString &name)
    {
        // A null keyframe gives an empty list and so nullptr, which lets callers pass
        // keyframeRow's result straight in.
        for (const CSSRulePtr &row : keyframe ? keyframe->children() : QList<CSSRulePtr>()) {
            if (row->propName() == name)
                return row;
        }
        return nullptr;
    }

    // The page's sheet against the file's text; the script's declaration left out.
    QString pageAgainstFile() { return pageSheetAgainstText(*live.fixture, text(), QStringLiteral("--rt")); }

    // Whether a rule of the page's sheet with that selector sets the property.
    bool pageRuleHas(const QString &selector, const QString &property)
    {
        // Lets the page apply pending updates before its sheet is read.
        live.fixture->settle();
        // The two strings go through a JSON array and lose its brackets, so [".z","color"] becomes
        // ".z","color": two JavaScript string arguments with any quotes or backslashes (as in
        // ".e\\:x") escaped. The script looks only at the page's first sheet, descending into
        // @media and other grouping rules.
        const QString json = QString::fromUtf8(QJsonDocument(QJsonArray{selector, property}).toJson(QJsonDocument::Compact));
        return live.fixture
            ->evaluate(QStringLiteral("(function (selector, property) {"
                                      " var has = function (rules) { return Array.from(rules).some(function (r) {"
                                      "  return (r.selectorText === selector && r.style.getPropertyValue(property) !== '')"
                                      "   || (r.cssRules && has(r.cssRules)); }); };"
                                      " return has(document.styleSheets[0].cssRules); })(%1)")
                           .arg(json.mid(1, json.size() - 2)))
            .toBool();
    }

    // Each name switched off in turn: gone from the text, page and file alike.
    void switchOffEach(const StyleDeclarationPtr &rule, const QStringList &names, Written written)
    {
        // The names stay off as the loop goes on, so each later check sees every earlier name
        // switched off as well.
        for (const QString &name : names) {
            live.panel.commitStyleEnabled(rowOf(rule, name, written), false);
            flush();
            // The colon makes a use such as "var(--tone)" not count as a declaration of --tone.
            EXPECT_FALSE(text().contains(name + u':')) << text().toStdString();
            EXPECT_EQ(pageAgainstFile(), QString()) << name.toStdString();
        }
    }
    // One switched on again, then Undo of everything back to the bytes.
    void switchOnAndUndoEverything(const StyleDeclarationPtr &rule, const QString &name, Written written)
    {
        // The name must be one switched off before, or the row found has nothing to switch on.
        live.panel.commitStyleEnabled(rowOf(rule, name, written), true);
        flush();
        EXPECT_EQ(pageAgainstFile(), QString());
        // Undoes until the stack is empty; the text must then equal the original exactly.
        while (live.undo.canUndo())
            live.undo.undo();
        EXPECT_EQ(text(), original);
        EXPECT_EQ(pageAgainstFile(), QString());
    }

    // Filled by the alert responder; check drains it after each random step.
    QStringList alerts;
    LivePanel live;
    // The write the last command reserved, run by flush and empty otherwise.
    std::function<void()> pending;
    // Set by load; null until then.
    File *file = nullptr;
    // The file's text right after load.
    QString original;
};

} // namespace

// --- The random sequence ------------------------------------------------------------------------

namespace {

// Adds to Sequence a seeded random editor, a record of the original top-level items, and check,
// which the test calls after each step.
class RandomSequence : public Sequence
{
protected:
    // The original top-level items by their "{...}" text, in order; an item
    // an edit reached leaves the list.
    struct OriginalItem
    {
        // Compared by pointer with the model's items; touch marks the item when an edit reaches it
        // or anything inside it.
        StyleDeclarationPtr declaration;
        // The item's text cut from the original by its range, braces included.
        QString text;
        // Once set it stays set: an undo may bring the item back, but its bytes are no longer held
        // to.
        bool touched = false;
    };

    // The seed comes from the environment variable when set, otherwise from the global generator;
    // it is printed with any failure so that run can be repeated. Text that is not a number gives
    // seed 0.
    void SetUp() override
    {
        Sequence::SetUp();
        const QByteArray seedText = qgetenv("QUILLMARK_SEQUENCE_SEED");
        seed = seedText.isEmpty() ? QRandomGenerator::global()->generate() : seedText.toUInt();
        random.seed(seed);
    }

    // A number from 0 to count - 1; a count of 0 or less gives 0 without touching the generator.
    int pick(int count) { return count <= 0 ? 0 : int(random.bounded(count)); }
    template<typename T>
    T pickFrom(const QList<T> &list)
    {
        // A default-constructed T (a null pointer, an empty string) for an empty list, which
        // callers test for.
        return list.isEmpty() ? T() : list.at(pick(int(list.size())));
    }

    // The items an edit may reach: style rules and rules of blocks, by kind.
    QList<StyleDeclarationPtr> rules()
    {
        // Only style rules, top level or inside a block, that are still present and whose page
        // rule the panel can find.
        QList<StyleDeclarationPtr> found;
        for (const StyleDeclarationPtr &d : model()) {
            if (d->isRemoved() || (d->type() != RuleType::Style && d->type() != RuleType::MediaStyle))
                continue;
            // Not inside @supports: the model cannot write that block's rules anew.
            const StyleDeclarationPtr owner = d->isInBraket() ? file->getMediaOwner(*d) : nullptr;
            if (owner && owner->type() != RuleType::Media)
                continue;
            // A rule the panel cannot match to a rule of the page's sheet is left out.
            if (live.panel.domCSSRuleByStyleDeclaration(d))
                found.append(d);
        }
        return found;
    }
    // The @media blocks still present that the page also has; edits 7 and 8 draw from these.
    QList<StyleDeclarationPtr> medias()
    {
        QList<StyleDeclarationPtr> found;
        for (const StyleDeclarationPtr &d : model()) {
            if (!d->isRemoved() && d->type() == RuleType::Media && live.panel.domCSSRuleByStyleDeclaration(d))
                found.append(d);
        }
        return found;
    }
    // The top-level items still present, comments excepted, used as anchors after which new rules
    // and blocks go.
    QList<StyleDeclarationPtr> topLevel() const
    {
        QList<StyleDeclarationPtr> found;
        for (const StyleDeclarationPtr &d : model()) {
            if (!d->isRemoved() && !d->isInBraket() && d->type() != RuleType::Comment)
                found.append(d);
        }
        return found;
    }
    // The rule's declarations still present, in order.
    static QList<CSSPropertyPtr> declarationsOf(const StyleDeclarationPtr &rule)
    {
        QList<CSSPropertyPtr> found;
        for (const CSSPropertyPtr &p : rule->properties()) {
            if (!p->isRemoved())
                found.append(p);
        }
        return found;
    }

    // Climbs from a nested rule to its outermost block, so an edit of ".c" marks "@media screen".
    // Any edit of a keyframes block marks every keyframes item, since a keyframe edit is written
    // into both "spin" copies.
    void touch(StyleDeclarationPtr declaration)
    {
        while (declaration && declaration->isInBraket())
            declaration = file->getMediaOwner(*declaration);
        for (OriginalItem &each : originals) {
            if (each.declaration == declaration
                || (declaration && declaration->type() == RuleType::Keyframes && each.declaration->type() == RuleType::Keyframes))
                each.touched = true;
        }
    }

    // Color, top and left get values the engine accepts (top and left from 0 to 39 px); any other
    // property gets a CSS-wide keyword.
    QString valueFor(const QString &name)
    {
        if (name == QLatin1String("color"))
            return pickFrom(QStringList{QStringLiteral("green"), QStringLiteral("#123456"), QStringLiteral("rgb(1, 2, 3)")});
        if (name == QLatin1String("top") || name == QLatin1String("left"))
            return QString::number(pick(40)) + QStringLiteral("px");
        // Properties written with prefixed copies, "0" a value the engine refuses.
        if (name == QLatin1String("transition"))
            return pickFrom(QStringList{QStringLiteral("opacity 2s"), QStringLiteral("none"), QStringLiteral("0")});
        if (name == QLatin1String("user-select"))
            return pickFrom(QStringList{QStringLiteral("text"), QStringLiteral("none"), QStringLiteral("0")});
        return pickFrom(QStringList{QStringLiteral("inherit"), QStringLiteral("initial"), QStringLiteral("unset")});
    }

    // One edit through the panel's commands; its description, or empty when
    // there was nothing for it to work on.
    QString edit()
    {
        const int kind = pick(15);
        const QList<StyleDeclarationPtr> rulesNow = rules();
        const StyleDeclarationPtr rule = pickFrom(rulesNow);
        const CSSPropertyPtr property = rule ? pickFrom(declarationsOf(rule)) : nullptr;
        const QString name = property ? property->property() : QString();
        switch (kind) {
        case 0:
        case 1: {
            const CSSRulePtr row = property ? rowOf(rule, name) : nullptr;
            if (!row)
                return {};
            // The value is chosen by the formal name, while the row was found by the name the
            // property reports.
            const QString value = valueFor(property->formalName());
            // Marked before the command, so a step that is refused and taken back still counts as
            // having reached the item.
            touch(rule);
            live.panel.commitCSSValueChange(row, value, true);
            return QStringLiteral("value %1 { %2: %3 }").arg(rule->selector(), name, value);
        }
        case 2: {
            const CSSRulePtr row = property ? rowOf(rule, name) : nullptr;
            if (!row)
                return {};
            touch(rule);
            // Toggles: a value that already has !important loses it, any other gains it.
            if (CSSOutlineDelegate::hasImportantPriority(row->valueName())) {
                live.panel.removeImportant(row);
                return QStringLiteral("remove important %1 { %2 }").arg(rule->selector(), name);
            }
            live.panel.addImportant(row);
            return QStringLiteral("add important %1 { %2 }").arg(rule->selector(), name);
        }
        case 3: {
            const CSSRulePtr row = property ? rowOf(rule, name) : nullptr;
            if (!row)
                return {};
            touch(rule);
            // One step: a declaration switched off leaves page and text, and
            // comes back to both.
            live.panel.commitStyleEnabled(row, false);
            // When no other enabled declaration of the same formal name sits in the rule, the page
            // must drop the property while it is off; if it still has it, the case is kept for
            // check to report.
            if (isOnlyOfItsName(rule, row->property()) && pageRuleHas(rule->selector(), property->formalName()))
                switchedOffShown = rule->selector() + QStringLiteral(" { ") + name + QStringLiteral(" }");
            // Rows are rebuilt by switching off, so the row is looked up again; the old row is
            // used only when none is found.
            live.panel.commitStyleEnabled(rowOf(rule, name) ? rowOf(rule, name) : row, true);
            return QStringLiteral("switch off and on %1 { %2 }").arg(rule->selector(), name);
        }
        case 4: {
            if (!rule)
                return {};
            const QString added = pickFrom(QStringList{QStringLiteral("top"), QStringLiteral("left"), QStringLiteral("color"),
                                                       QStringLiteral("-webkit-user-select"), QStringLiteral("opacity")});
            // opacity gets 0.5, and both spellings of user-select get text; the rest take
            // valueFor.
            const QString value = added == QLatin1String("opacity") ? QStringLiteral("0.5")
                                  : added.endsWith(QLatin1String("user-select")) ? QStringLiteral("text")
                                                                                 : valueFor(added);
            touch(rule);
            live.panel.doAddDeclaration(rule, added, value);
            return QStringLiteral("add %1 { %2: %3 }").arg(rule->selector(), added, value);
        }
        case 5: {
            if (!property)
                return {};
            touch(rule);
            // Removes by name rather than by row.
            live.panel.doRemoveDeclaration(rule, name);
            return QStringLiteral("remove %1 { %2 }").arg(rule->selector(), name);
        }
        case 6: {
            // One time in four there is no anchor and the rule goes at the start.
            const StyleDeclarationPtr anchor = pick(4) == 0 ? nullptr : pickFrom(topLevel());
            // One counter numbers kinds 6, 7 and 9, so every created selector is new: ".n1", then
            // ".m2", then "@media (min-width: 3px)" holding ".q3".
            const QString selector = QStringLiteral(".n%1").arg(++created);
            live.panel.createSelector(selector, pick(2) ? QStringLiteral("top: 1px;") : QString(), file, anchor);
            return QStringLiteral("new rule %1 after %2").arg(selector, anchor ? anchor->selector() : QStringLiteral("(start)"));
        }
        case 7: {
            const StyleDeclarationPtr media = pickFrom(medias());
            if (!media)
                return {};
            const QList<StyleDeclarationPtr> children = file->getMediaChildren(*media);
            // One time in three the rule goes first in the block.
            const StyleDeclarationPtr after = pick(3) == 0 ? nullptr : pickFrom(children);
            const QString selector = QStringLiteral(".m%1").arg(++created);
            touch(media);
            live.panel.createSelectorBodyInMediaAfterAt(selector, QStringLiteral("left: 3px;"), media, after);
            return QStringLiteral("new rule %1 in %2 after %3").arg(selector, media->selector(), after ? after->selector() : QStringLiteral("(start)"));
        }
        case 8: {
            // @media blocks can be removed as well as rules.
            QList<StyleDeclarationPtr> removable = rulesNow + medias();
            const StyleDeclarationPtr gone = pickFrom(removable);
            if (!gone)
                return {};
            touch(gone);
            live.panel.doRemoveSelector(gone);
            return QStringLiteral("remove rule %1").arg(gone->selector());
        }
        case 9: {
            const StyleDeclarationPtr anchor = pickFrom(topLevel());
            const QString selector = QStringLiteral("@media (min-width: %1px)").arg(++created);
            // The new block holds one rule, given as a selector and a body.
            live.panel.createMediaSelector(selector, {{{QStringLiteral("selector"), QStringLiteral(".q%1").arg(created)},
                                                       {QStringLiteral("body"), QStringLiteral("top: 2px;")}}},
                                           file, anchor);
            return QStringLiteral("new %1 after %2").arg(selector, anchor ? anchor->selector() : QStringLiteral("(start)"));
        }
        case 10: {
            const QList<CSSPropertyPtr> properties = rule ? declarationsOf(rule) : QList<CSSPropertyPtr>();
            // Reversing fewer than two declarations would change nothing.
            if (properties.size() < 2)
                return {};
            QList<CSSPropertyPtr> order = properties;
            std::reverse(order.begin(), order.end());
            touch(rule);
            // The new order lists only declarations still present; the last argument is the rule's
            // full list, removed ones included.
            live.panel.resort(rule, order, rule->properties());
            return QStringLiteral("reverse %1").arg(rule->selector());
        }
        case 11:
        case 12: {
            // Only the "-webkit-" block is edited; the edit must reach the other copy too, which
            // touch has already allowed for.
            const StyleDeclarationPtr block = item(QStringLiteral("@-webkit-keyframes spin"));
            if (!block)
                return {};
            const QString key = pick(2) ? QStringLiteral("0%") : QStringLiteral("100%");
            const CSSRulePtr keyframe = keyframeRow(block, key);
            // 0 changes a keyframe's transform, 1 removes it, 2 adds opacity where there is none,
            // 3 adds the 50% keyframe or removes it.
            const int what = pick(4);
            touch(block);
            if (what == 0) {
                const CSSRulePtr row = keyframeDeclaration(keyframe, QStringLiteral("transform"));
                if (!row)
                    return {};
                const QString value = QStringLiteral("rotate(%1deg)").arg(pick(360));
                live.panel.commitKeyframeStyleChange(row, value);
                return QStringLiteral("keyframe %1 transform: %2").arg(key, value);
            }
            if (what == 1) {
                const CSSRulePtr row = keyframeDeclaration(keyframe, QStringLiteral("transform"));
                if (!row)
                    return {};
                live.panel.doRemoveKeyframeStyle(row);
                return QStringLiteral("keyframe %1 remove transform").arg(key);
            }
            if (what == 2) {
                if (!keyframe || keyframeDeclaration(keyframe, QStringLiteral("opacity")))
                    return {};
                live.panel.doAddKeyframeStyle(keyframe, QStringLiteral("opacity"), QStringLiteral("0.3"));
                return QStringLiteral("keyframe %1 add opacity").arg(key);
            }
            // So at most one 50% keyframe exists at any time.
            if (keyframeRow(block, QStringLiteral("50%"))) {
                live.panel.doRemoveKeyframe(block, QStringLiteral("50%"));
                return QStringLiteral("remove keyframe 50%");
            }
            live.panel.doAddKeyframeTo(block, CSSOutlineDelegate::createNewKeyframe(QStringLiteral("50%")), QStringLiteral("opacity: 0.5;"));
            return QStringLiteral("add keyframe 50%");
        }
        case 13:
            // Undo and redo are drawn like any other edit, and flush follows them in the test's
            // loop.
            if (!live.undo.canUndo())
                return {};
            live.undo.undo();
            return QStringLiteral("undo");
        default:
            // Half the time a redo when one is possible; every other time a save.
            if (pick(2) && live.undo.canRedo()) {
                live.undo.redo();
                return QStringLiteral("redo");
            }
            live.panel.saveDocument();
            return QStringLiteral("save");
        }
    }

    // False when another enabled declaration in the rule has the same formal name; the page may
    // then keep the property from that one, so a switched-off declaration cannot be judged by the
    // page alone.
    static bool isOnlyOfItsName(const StyleDeclarationPtr &rule, const CSSPropertyPtr &property)
    {
        for (const CSSPropertyPtr &other : declarationsOf(rule)) {
            if (other != property && other->isEnabled() && other->formalName() == property->formalName())
                return false;
        }
        return true;
    }

    // What is wrong after a step; empty when nothing is.
    QString check()
    {
        // Cleared as it is read, so each case is reported once.
        if (!switchedOffShown.isEmpty())
            return QStringLiteral("the page kept a declaration switched off: ") + std::exchange(switchedOffShown, {});
        if (const QString differs = pageAgainstFile(); !differs.isEmpty())
            return QStringLiteral("the page and the file differ\n") + differs;
        // Compared by pointer: items built anew from the text would no longer include the ".z"
        // item kept at the start.
        if (!model().contains(anchorItem))
            return QStringLiteral("the rules were read again from the text");
        if (text().contains(QLatin1String("--rt")))
            return QStringLiteral("the script's declaration reached the file");
        // The model as the text has it, as an undo would line them up.
        StyleSheetWriter writer(StyleSheetWriterSettings::fromConfig(ProjectUtil::getProjectConfig(live.fixture->folder())));
        writer.setTempKeyframeDeclarations(file->keyframesDeclarations());
        if (const StyleSheetWriter::Result lined = writer.lineUp(text(), model()); !lined.ok)
            return QStringLiteral("the model and the text differ: ") + lined.error;
        // A step the text cannot take is refused whole (and checked like
        // any other below); any other alert is a fault.
        for (const QString &alert : std::as_const(alerts)) {
            if (!alert.contains(QLatin1String("The change is undone")))
                return QStringLiteral("alert: ") + alert;
            ++refused;
        }
        // Emptied so each alert is judged once.
        alerts.clear();
        if (refused > 20)
            return QStringLiteral("more than 20 steps were refused");
        // Any undo may have put back an edited item: only the untouched are held to their bytes.
        qsizetype at = 0;
        for (const OriginalItem &each : std::as_const(originals)) {
            if (each.touched)
                continue;
            const qsizetype found = text().indexOf(each.text, at);
            if (found < 0)
                return QStringLiteral("an item no edit reached changed: ") + each.text;
            at = found + each.text.size();
        }
        return {};
    }

    // Printed in every failure report.
    quint32 seed = 0;
    // Seeded in SetUp, so a given seed always gives the same sequence of edits.
    QRandomGenerator random;
    // Filled by the test from the items with a body right after load.
    QList<OriginalItem> originals;
    // The ".z" item as first read; check looks for this same pointer in the model.
    StyleDeclarationPtr anchorItem;
    // Shared by the kinds that create selectors and blocks, so each new name is unique.
    int created = 0;
    // Cumulative count of refused steps; more than 20 fails the run.
    int refused = 0;
    // Set by kind 3 and read and cleared by check.
    QString switchedOffShown;
};

} // namespace

// The script's custom property must be in effect at the start, so its rules really carry a
// declaration that the file must never receive. The loop runs until 200 edits have acted on
// something; after undoing everything the text, the file on disk, the page's rule count, the
// page's sheet and the selectors must all be as before.
TEST_F(RandomSequence, TwoHundredEditsKeepPageModelAndFileInStepAndUndoingAllGivesBackTheBytes)
{
    load(kSheet);
    for (const StyleDeclarationPtr &d : model()) {
        // Only top-level items with a body are held to their bytes.
        if (!d->isInBraket() && d->type() != RuleType::Comment && d->hasBody())
            originals.append({d, original.mid(d->range().location, d->range().length)});
    }
    anchorItem = item(QStringLiteral(".z"));
    ASSERT_TRUE(anchorItem);
    const int rulesBefore = live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules.length")).toInt();
    ASSERT_EQ(pageAgainstFile(), QString());
    // The script is at work.
    ASSERT_EQ(live.fixture->evaluate(QStringLiteral("getComputedStyle(document.getElementById('t')).getPropertyValue('--rt')")).toString(),
              QStringLiteral("1"));

    QStringList steps;
    // Builds the failure message: seed and how to repeat it, the steps so far, what went wrong,
    // the text, and the model with nested items indented and removed ones marked.
    const auto report = [&](const QString &what) {
        QString items;
        for (const StyleDeclarationPtr &d : model())
            items += QStringLiteral("%1%2%3\n").arg(d->isInBraket() ? QStringLiteral("  ") : QString(),
                                                     d->isRemoved() ? QStringLiteral("(removed) ") : QString(), d->selector());
        return QStringLiteral("seed %1 (QUILLMARK_SEQUENCE_SEED=%1 repeats it)\n%2\n%3\n--- text:\n%4\n--- model:\n%5")
            .arg(seed)
            .arg(steps.join(u'\n'), what, text(), items)
            .toStdString();
    };
    // done grows only when an edit acted, so empty edits do not use up the 200 steps.
    for (int done = 0; done < 200;) {
        const QString step = edit();
        if (step.isEmpty())
            continue;
        ++done;
        steps.append(QString::number(done) + QStringLiteral(". ") + step);
        flush();
        // FAIL ends the test at the first step that breaks anything, with the full report.
        if (const QString wrong = check(); !wrong.isEmpty())
            FAIL() << report(wrong);
    }
    // Each undo is flushed, so any write it reserves reaches the text before the next one.
    while (live.undo.canUndo()) {
        live.undo.undo();
        flush();
    }
    live.panel.saveDocument();
    flush();
    EXPECT_EQ(text(), original) << report(QStringLiteral("after undoing everything"));
    // Compared as bytes with kSheet, so the CRLF line breaks, tabs and missing final line break
    // must come back too.
    EXPECT_EQ(live.disk(QStringLiteral("site.css")).toUtf8(), kSheet) << report(QStringLiteral("on disk after undoing everything"));
    EXPECT_EQ(live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules.length")).toInt(), rulesBefore);
    EXPECT_EQ(pageAgainstFile(), QString()) << report(QStringLiteral("after undoing everything"));
    // The selectors of the model must match a fresh parse of the original text.
    EXPECT_EQ(liveItems(model()), liveItems(StyleSheetParser::parseStyleSheet(original, nullptr, {})));
}

// --- Faults found by the sequences --------------------------------------------------------------

namespace {

// Four-space indentation and LF line breaks, so tests can check the layout of inserted rules.
const QByteArray kNested = "@media screen {\n    .a { color: red; }\n    @media (orientation: landscape) {\n        .b { top: 1px; }\n    }\n}\n"
                           ".z { color: blue; }\n";

} // namespace

TEST_F(Sequence, RulesAddedAtTheStartGoWithUndoFromPageModelAndFile)
{
    // A rule is created at the start of the sheet and a second after it; with undo, redo and saves
    // in between, undoing all must remove both from page, model and file.
    load(kSheet);
    const int rulesBefore = live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules.length")).toInt();
    ASSERT_TRUE(live.panel.createSelector(QStringLiteral(".fz-15"), QString(), file, nullptr));
    flush();
    ASSERT_TRUE(live.panel.createSelector(QStringLiteral(".fz-10"), QStringLiteral("color:unset"), file, item(QStringLiteral(".fz-15"))));
    flush();
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green"), true);
    flush();
    EXPECT_EQ(pageAgainstFile(), QString());
    // An undo and a redo before the save.
    live.undo.undo();
    live.undo.redo();
    live.panel.saveDocument();
    flush();
    while (live.undo.canUndo())
        live.undo.undo();
    live.panel.saveDocument();
    flush();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(live.disk(QStringLiteral("site.css")).toUtf8(), kSheet);
    EXPECT_EQ(live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules.length")).toInt(), rulesBefore);
    EXPECT_FALSE(item(QStringLiteral(".fz-15")));
    EXPECT_FALSE(item(QStringLiteral(".fz-10")));
    // No alert may appear anywhere in the sequence.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

TEST_F(Sequence, UndoRedoUndoOfAValueKeepsTheRulesAndUndoingAllRestoresTheBytes)
{
    load(kSheet);
    // The item pointers before any edit; after undo and redo the model must hold these same
    // pointers.
    const QList<StyleDeclarationPtr> items = model();
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green"), true);
    flush();
    live.undo.undo();
    live.undo.redo();
    live.undo.undo();
    EXPECT_EQ(text(), original);
    // The same items, not a new reading of the text.
    EXPECT_EQ(model(), items);
    live.undo.redo();
    // The ".z" rule's top declaration is removed after the redo.
    live.panel.doRemoveDeclaration(item(QStringLiteral(".z")), QStringLiteral("top"));
    flush();
    EXPECT_EQ(pageAgainstFile(), QString());
    while (live.undo.canUndo())
        live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(model(), items);
    EXPECT_EQ(pageAgainstFile(), QString());
}

TEST_F(Sequence, ASaveIsNoUndoStep)
{
    load(kSheet);
    // Two edits, then two saves in a row.
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green"), true);
    flush();
    live.panel.doAddDeclaration(item(QStringLiteral(".a")), QStringLiteral("top"), QStringLiteral("1px"));
    flush();
    live.panel.saveDocument();
    flush();
    live.panel.saveDocument();
    flush();
    live.undo.undo();
    live.undo.undo();
    // Two undos take back exactly the two edits, so the saves added no undo steps.
    EXPECT_FALSE(live.undo.canUndo());
    EXPECT_EQ(text(), original);
    live.panel.saveDocument();
    flush();
    EXPECT_EQ(live.disk(QStringLiteral("site.css")).toUtf8(), kSheet);
}

TEST_F(Sequence, ADeclarationGoesWithItsPrefixedCopiesFromPageAndFile)
{
    load(kSheet);
    // Removing user-select from ".a" must also remove its "-webkit-" copy, so no "user-select"
    // text is left.
    live.panel.doRemoveDeclaration(item(QStringLiteral(".a")), QStringLiteral("user-select"));
    flush();
    EXPECT_FALSE(text().contains(QLatin1String("user-select")));
    EXPECT_EQ(pageAgainstFile(), QString());
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageAgainstFile(), QString());

    const StyleDeclarationPtr block = item(QStringLiteral("@-webkit-keyframes spin"));
    // Removing the 0% transform must remove both transform and -webkit-transform in the keyframe;
    // no "rotate(0deg)" may remain in either block.
    live.panel.doRemoveKeyframeStyle(keyframeDeclaration(keyframeRow(block, QStringLiteral("0%")), QStringLiteral("transform")));
    flush();
    EXPECT_FALSE(text().contains(QLatin1String("rotate(0deg)"))) << text().toStdString();
    EXPECT_EQ(pageAgainstFile(), QString());
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageAgainstFile(), QString());
}

TEST_F(Sequence, AKeyframeValueReachesThePrefixedCopiesInTheFile)
{
    load(kSheet);
    const StyleDeclarationPtr block = item(QStringLiteral("@-webkit-keyframes spin"));
    // Two values in turn, one undo step each; both undos then give back the original.
    for (const QString &value : {QStringLiteral("rotate(37deg)"), QStringLiteral("rotate(38deg)")}) {
        live.panel.commitKeyframeStyleChange(keyframeDeclaration(keyframeRow(block, QStringLiteral("100%")), QStringLiteral("transform")), value);
        flush();
        // Both blocks, each declaration with its "-webkit-" copy.
        EXPECT_EQ(text().count(value), 4) << text().toStdString();
        // No extra 100% keyframe may be added in either block.
        EXPECT_EQ(text().count(QLatin1String("100%")), 2);
        EXPECT_EQ(pageAgainstFile(), QString());
    }
    live.undo.undo();
    live.undo.undo();
    EXPECT_EQ(text(), original);
}

TEST_F(Sequence, AMediaBlockHoldingAnotherWithAShorthandIsShown)
{
    load(kSheet);
    const StyleDeclarationPtr media = item(QStringLiteral("@media screen"));
    ASSERT_TRUE(media);
    // Removing ".b" leaves "@media screen" holding only the nested block, whose ".c" uses the
    // margin shorthand.
    live.panel.doRemoveSelector(item(QStringLiteral(".b")));
    flush();
    live.panel.updateRulesByStyleDeclaration(media);
    // The panel must still show rows for the outer block.
    ASSERT_FALSE(live.panel.rules().isEmpty());
    live.undo.undo();
    EXPECT_EQ(text(), original);
}

TEST_F(Sequence, RulesGoIntoAMediaBlockHoldingAnotherWhereThePanelPutsThem)
{
    load(kNested);
    const StyleDeclarationPtr media = item(QStringLiteral("@media screen"));
    const StyleDeclarationPtr nested = item(QStringLiteral("@media (orientation: landscape)"));
    ASSERT_TRUE(media && nested);
    // First in the block, after the block nested in it, first in that one.
    ASSERT_TRUE(live.panel.createSelectorBodyInMediaAfterAt(QStringLiteral(".first"), QStringLiteral("top: 2px;"), media, nullptr));
    flush();
    ASSERT_TRUE(live.panel.createSelectorBodyInMediaAfterAt(QStringLiteral(".last"), QStringLiteral("top: 3px;"), media, nested));
    flush();
    ASSERT_TRUE(live.panel.createSelectorBodyInMediaAfterAt(QStringLiteral(".inner"), QStringLiteral("top: 4px;"), nested, nullptr));
    flush();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
    // Each laid out like the rules beside it, at their indentation.
    EXPECT_EQ(text(), QStringLiteral("@media screen {\n    .first { top: 2px; }\n    .a { color: red; }\n"
                                     "    @media (orientation: landscape) {\n        .inner { top: 4px; }\n"
                                     "        .b { top: 1px; }\n    }\n    .last {\n        top: 3px;\n    }\n}\n.z { color: blue; }\n"));
    EXPECT_EQ(pageAgainstFile(), QString());
    // Later writes of the sheet go through.
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green"), true);
    flush();
    EXPECT_TRUE(text().contains(QLatin1String(".z { color: green; }")));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
    while (live.undo.canUndo())
        live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageAgainstFile(), QString());
}

// The check box switched a declaration off in the page alone: Save wrote
// nothing, and a reload showed it again while the panel showed it off (#77).
TEST_F(Sequence, ADeclarationSwitchedOffLeavesPageFileAndPanelAlikeAfterASaveAndAReload)
{
    // The ".z" color is switched off through the panel, then saved, then the page is reloaded.
    load(kSheet);
    const StyleDeclarationPtr rule = item(QStringLiteral(".z"));
    live.panel.commitStyleEnabled(rowOf(rule, QStringLiteral("color")), false);
    flush();
    // The text the file must have with ".z" color switched off: the declaration is dropped and the
    // comment after it stays.
    const QString off = QString(original).replace(QStringLiteral(".z { color: blue; /* inside */"), QStringLiteral(".z { /* inside */"));
    EXPECT_EQ(text(), off);
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(pageAgainstFile(), QString());
    // Switching off is an undo step of its own under this name.
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Change Style Enabled"));
    live.panel.saveDocument();
    flush();
    EXPECT_EQ(live.disk(QStringLiteral("site.css")), off);

    // A reload keeps the rules: the panel shows the declaration off, the page leaves it out as the file does.
    EXPECT_TRUE(live.panel.keepsRulesOf(file));
    ASSERT_TRUE(live.fixture->loadPage(QStringLiteral("index.html")));
    ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    ASSERT_TRUE(rowOf(rule, QStringLiteral("color")));
    EXPECT_FALSE(rowOf(rule, QStringLiteral("color"))->property()->isEnabled());
    EXPECT_FALSE(pageRuleHas(QStringLiteral(".z"), QStringLiteral("color")));
    EXPECT_EQ(pageAgainstFile(), QString());

    // Another value of the rule leaves it out; switched on, it is back in the page and the file.
    live.panel.commitCSSValueChange(rowOf(rule, QStringLiteral("top")), QStringLiteral("1px"), true);
    flush();
    EXPECT_EQ(text(), QString(off).replace(QStringLiteral("top: 0 }"), QStringLiteral("top: 1px }")));
    live.panel.commitStyleEnabled(rowOf(rule, QStringLiteral("color")), true);
    flush();
    EXPECT_EQ(text().count(QStringLiteral("color: blue;")), 1) << text().toStdString();
    EXPECT_TRUE(pageRuleHas(QStringLiteral(".z"), QStringLiteral("color")));
    EXPECT_EQ(pageAgainstFile(), QString());
    // Both undos return to the text with color off.
    live.undo.undo();
    live.undo.undo();
    EXPECT_EQ(text(), off);

    // A longhand's box: the shorthand takes what the page is given, in the file too.
    const StyleDeclarationPtr padded = item(QStringLiteral(".e\\:x, .f::before"));
    const CSSRulePtr top = rowOf(padded, QStringLiteral("padding-top"));
    ASSERT_TRUE(top && top->isShortHandChild());
    // The row's property and its inclusion in the rule are changed first, then the notification is
    // posted with the row under "rule".
    top->property()->setEnabled(false);
    top->setShouldIncludInRule(false);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("enabledStyle"), nullptr,
                                                             {{QStringLiteral("rule"), QVariant::fromValue(top)}});
    flush();
    // The file's padding shorthand must take the value the page gets once padding-top is left out.
    EXPECT_TRUE(text().contains(QStringLiteral("padding: 2px 1px 2px; }"))) << text().toStdString();
    EXPECT_EQ(pageAgainstFile(), QString());
    live.undo.undo();
    EXPECT_EQ(text(), off);
    // None of the steps above may raise an alert.
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

// A custom property switched off, and on again, leaves the page as the file
// says; its rule goes to the page again, one given no value included (the
// element's values asked of the engine ahead).
TEST_F(Sequence, ACustomPropertySwitchedOffLeavesPageAndFileAlike)
{
    // Custom properties before the sheet: one with an empty value and one read through var(),
    // which switchOffEach must not take for its declaration.
    load("#t { --gap: 1px; --none: ; --tone: red; color: var(--tone); }\n" + kSheet);
    const StyleDeclarationPtr rule = item(QStringLiteral("#t"));
    switchOffEach(rule, {QStringLiteral("--gap"), QStringLiteral("--tone")}, Written::Anywhere);
    switchOnAndUndoEverything(rule, QStringLiteral("--gap"), Written::Anywhere);
}

// A longhand switched off where a shorthand before it sets it too: the
// page takes the shorthand's part, as the file then says.
TEST_F(Sequence, ALonghandSwitchedOffLeavesItsShorthandsPartInThePage)
{
    // margin-top and background-attachment are each written by themselves after a shorthand that
    // also sets them.
    load(".m { margin: 1px 2px; margin-top: 5px; background: no-repeat; background-attachment: fixed; top: 0 }\n" + kSheet);
    const StyleDeclarationPtr rule = item(QStringLiteral(".m"));
    switchOffEach(rule, {QStringLiteral("margin-top"), QStringLiteral("background-attachment")}, Written::Itself);
    // With margin-top off, the page still has margin-top from the margin shorthand.
    EXPECT_TRUE(pageRuleHas(QStringLiteral(".m"), QStringLiteral("margin-top")));
    switchOnAndUndoEverything(rule, QStringLiteral("margin-top"), Written::Itself);
}

TEST_F(Sequence, AnImportantWrittenWithABlankReachesThePage)
{
    load(kSheet);
    // The value is written with a blank between "!" and "important".
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green ! important"), true);
    flush();
    live.fixture->settle();
    // ".z" is the sheet's last rule, so the page's last rule is the one edited.
    const QString rule = QStringLiteral("document.styleSheets[0].cssRules[document.styleSheets[0].cssRules.length - 1].style");
    EXPECT_EQ(live.fixture->evaluate(rule + QStringLiteral(".getPropertyValue('color')")).toString(), QStringLiteral("green"));
    EXPECT_EQ(live.fixture->evaluate(rule + QStringLiteral(".getPropertyPriority('color')")).toString(), QStringLiteral("important"));
    EXPECT_EQ(pageAgainstFile(), QString());
    // hasImportantPriority ignores case and does not count "!important" inside a URL;
    // noPriorityValueName drops the priority, blank included, and leaves such a URL whole.
    EXPECT_TRUE(CSSOutlineDelegate::hasImportantPriority(QStringLiteral("red !IMPORTANT")));
    EXPECT_FALSE(CSSOutlineDelegate::hasImportantPriority(QStringLiteral("url(a!important.png)")));
    EXPECT_EQ(CSSOutlineDelegate::noPriorityValueName(QStringLiteral("red ! important")), QStringLiteral("red"));
    EXPECT_EQ(CSSOutlineDelegate::noPriorityValueName(QStringLiteral("url(a!important.png)")), QStringLiteral("url(a!important.png)"));
}

TEST_F(Sequence, ARuleCreatedWithoutWritingEditsStillGoesIntoTheText)
{
    // The same load as load(), but with the option ProjectUtil::kOverrideCSS set to false.
    ASSERT_TRUE(live.load({{QStringLiteral("site.css"), kNested}, {QStringLiteral("index.html"), kPage}}, QStringLiteral("index.html"),
                          {{ProjectUtil::kOverrideCSS, false}}));
    file = live.file(QStringLiteral("site.css"));
    original = *file->currentContent();
    live.panel.styleDeclarationsOf(file);
    live.panel.commitCSSValueChange(rowOf(item(QStringLiteral(".z")), QStringLiteral("color")), QStringLiteral("green"), true);
    flush();
    // The value edit leaves the file's text as it was.
    EXPECT_EQ(text(), original);
    // Created after ".z"; the empty @media block goes at the start.
    ASSERT_TRUE(live.panel.createSelector(QStringLiteral(".new"), QStringLiteral("top: 1px;"), file, item(QStringLiteral(".z"))));
    ASSERT_TRUE(live.panel.createMediaSelector(QStringLiteral("@media print"), {}, file, nullptr));
    flush();
    EXPECT_TRUE(text().contains(QLatin1String(".new {"))) << text().toStdString();
    EXPECT_TRUE(text().contains(QLatin1String("@media print")));
    // The edit of the value stays out of the text.
    EXPECT_TRUE(text().contains(QLatin1String(".z { color: blue; }")));
    // Two undos: the new rule and the new block.
    live.undo.undo();
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

TEST_F(Sequence, APrefixedPairSwitchedOffOrGivenARefusedValueLeavesThePageAsTheFileSays)
{
    load(kSheet);
    const StyleDeclarationPtr rule = item(QStringLiteral(".a"));
    for (const QString &name : {QStringLiteral("transition"), QStringLiteral("user-select")}) {
        // "0" is a value the engine refuses for both properties; the page must still match the
        // file.
        live.panel.commitCSSValueChange(rowOf(rule, name), QStringLiteral("0"), true);
        flush();
        EXPECT_EQ(pageAgainstFile(), QString()) << name.toStdString();
        live.panel.commitStyleEnabled(rowOf(rule, name), false);
        flush();
        // Switched off after the refused value, the property must be gone from the page's ".a".
        EXPECT_FALSE(pageRuleHas(QStringLiteral(".a"), name)) << name.toStdString();
    }
}

// A declaration the file writes only as its prefixed copy, switched off and
// on again, came back under its plain name ("grid-columns"), which the
// author never wrote and no browser reads (#97).
TEST_F(Sequence, ACopyWrittenWithoutItsPlainDeclarationComesBackAsItWasWhenSwitchedOn)
{
    // The first ".k" has only the -ms- copy of grid-columns; the ".k" inside @media has only the
    // -webkit- copy of user-select.
    load(".k { -ms-grid-columns: 1fr 1fr; grid-template-columns: 1fr 1fr; top: 0 }\n"
         "@media screen {\n\t.k { -webkit-user-select: none; grid-template-columns: 1fr; left: 1px }\n}\n" + kSheet);
    QList<StyleDeclarationPtr> rules;
    for (const StyleDeclarationPtr &d : model()) {
        if (!d->isRemoved() && d->selector() == QLatin1String(".k"))
            rules.append(d);
    }
    // Both ".k" rules are found, the top-level one first.
    ASSERT_EQ(rules.size(), 2);
    // Each copy is looked up by its unprefixed name in its own rule.
    for (const auto &[rule, name] : {std::pair{rules.first(), QStringLiteral("grid-columns")}, std::pair{rules.last(), QStringLiteral("user-select")}}) {
        live.panel.commitStyleEnabled(rowOf(rule, name), false);
        flush();
        EXPECT_EQ(pageAgainstFile(), QString()) << name.toStdString();
        live.panel.commitStyleEnabled(rowOf(rule, name), true);
        flush();
        // Switched off and on again, the text must be exactly the original, the prefixed name
        // included.
        EXPECT_EQ(text(), original) << text().toStdString();
        EXPECT_EQ(pageAgainstFile(), QString()) << name.toStdString();
    }
    // The other rule of the selector, inside @media, leaves the first as it is.
    live.panel.commitStyleEnabled(rowOf(rules.last(), QStringLiteral("grid-template-columns")), false);
    flush();
    // Only the @media rule's " grid-template-columns: 1fr;" is removed; the top-level rule's
    // declaration stays.
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral(" grid-template-columns: 1fr;"), QString())) << text().toStdString();
    EXPECT_EQ(pageAgainstFile(), QString());
    switchOnAndUndoEverything(rules.last(), QStringLiteral("grid-template-columns"), Written::Anywhere);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

} // namespace SequenceLiveTest

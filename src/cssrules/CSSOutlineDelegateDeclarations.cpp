// CSSOutlineDelegate: declarations of rules and keyframes of keyframes blocks
// added and removed, each in the page, the model and (through the write-back)
// the text at once, with undo. An inverse addresses the very entry it undoes,
// never the first of its name; a keyframe edit reaches every block of the
// animation's name.

#include "CSSOutlineDelegate.h"

#include "foundation/InspectUndoManager.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/foundation/Log.h"
#include "platform/kit/Alert.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "platform/web/dom/DOMSelectorEngine.h"
#include "stylesheet/CSSValueKeywords.h"
#include "stylesheet/StringVendarPrefix.h"
#include "stylesheet/VendarPrefixSettings.h"
#include "toolkit/OutlineViewEx.h"
#include "workspace/File.h"
#include "workspace/ProjectUtil.h"

#include <algorithm>

using StringVendarPrefix::formalPropertyName;

namespace {

// The block's item or, for an item inside a block, the block.
StyleDeclarationPtr markedItem(const StyleDeclarationPtr &declaration)
{
    File *file = declaration->parentFile();
    // Only an item inside braces that has a parent file is looked up; when the file finds no
    // owner, the item itself comes back, so callers always have something to mark modified.
    if (declaration->isInBraket() && file) {
        if (const StyleDeclarationPtr owner = file->getMediaOwner(*declaration))
            return owner;
    }
    return declaration;
}

// The name a new declaration is kept under: without a vendor prefix only
// when the project or the default list writes that property prefixed.
QString storedName(const QString &name, File *file)
{
    // Names without a leading dash are kept as given.
    if (!name.startsWith(u'-'))
        return name;
    const QString formal = formalPropertyName(name);
    // The formal name equals the given one when no prefix was stripped, and then there is nothing
    // to choose between.
    if (formal == name)
        return name;
    // For example, "-webkit-transform" is kept as "transform" when the file's prefix settings or
    // the default list prefix "transform", and as "-webkit-transform" otherwise.
    if (CSSRule::prefixSettingsOf(file).isPrefixed(formal) || ProjectUtil::defaultVendarPrefixProperties().contains(formal))
        return formal;
    return name;
}

// The entry a removal by name takes (the first of the name, else the first
// of the formal name) and its vendor-prefixed copies: the page holds them as
// one declaration, and the text loses them together.
QList<CSSPropertyPtr> entryWithCopies(const QList<CSSPropertyPtr> &properties, const QString &name)
{
    CSSPropertyPtr entry;
    for (const CSSPropertyPtr &each : properties) {
        // An exact match on the spelled name wins over any prefixed spelling: with
        // "-webkit-transform" and "transform" both live, removing "transform" takes the second.
        if (!each->isRemoved() && each->property() == name) {
            entry = each;
            break;
        }
    }
    for (const CSSPropertyPtr &each : properties) {
        // Only reached while no exact match was found, and the entry check keeps the first formal
        // match: with only "-webkit-transform" live, asking for "transform" takes it.
        if (!entry && !each->isRemoved() && formalPropertyName(each->property()) == formalPropertyName(name))
            entry = each;
    }
    if (!entry)
        return {};
    QList<CSSPropertyPtr> entries{entry};
    const QString formal = formalPropertyName(entry->property());
    for (const CSSPropertyPtr &each : properties) {
        // Copies must be spelled differently from the entry, so a second live "transform" beside
        // the taken one stays; only other prefixes of the same formal name join it.
        if (each != entry && !each->isRemoved() && each->property() != entry->property()
            && formalPropertyName(each->property()) == formal)
            entries.append(each);
    }
    return entries;
}

} // namespace

// --- Keys -----------------------------------------------------------------------------------------

double CSSOutlineDelegate::keyframePercent(const QString &keyText)
{
    // Keys compare case-blind and ignore surrounding spaces: " FROM " gives 0, "To" gives 100.
    const QString key = keyText.trimmed().toLower();
    if (key == QLatin1String("from"))
        return 0;
    if (key == QLatin1String("to"))
        return 100;
    if (!key.endsWith(u'%'))
        return -1;
    bool ok = false;
    // Anything that is not a number before the percent sign, or lies outside 0 to 100, gives -1:
    // "50%" gives 50, "150%" and "x%" give -1.
    const double value = key.chopped(1).trimmed().toDouble(&ok);
    return ok && value >= 0 && value <= 100 ? value : -1;
}

bool CSSOutlineDelegate::isKeyframeKeyText(const QString &keyText)
{
    // Every comma-separated key must be valid: "0%, 50%" passes, "0%, x" fails, and an empty text
    // splits into one empty key and fails.
    const QStringList keys = keyText.split(u',');
    return std::all_of(keys.cbegin(), keys.cend(), [](const QString &key) { return keyframePercent(key) >= 0; });
}

QString CSSOutlineDelegate::normalizedKeyText(const QString &keyText)
{
    QStringList keys = keyText.split(u',');
    for (QString &key : keys) {
        const double percent = keyframePercent(key);
        // Valid keys are rewritten as numbers with a percent sign, so "from" becomes "0%", "to"
        // becomes "100%" and "50.0%" becomes "50%"; invalid keys are only trimmed. Two spellings
        // of one key thus compare equal.
        key = percent < 0 ? key.trimmed() : QString::number(percent, 'g', 10) + u'%';
    }
    return keys.join(QStringLiteral(", "));
}

QString CSSOutlineDelegate::animationName(const QString &selector)
{
    // Runs of spaces collapse first, so "@keyframes  spin" gives "spin"; a selector that does not
    // split into exactly two words gives a null string.
    const QStringList parts = selector.simplified().split(u' ');
    return parts.size() == 2 ? parts.at(1) : QString();
}

DOMCSSRulePtr CSSOutlineDelegate::keyframeRuleByKeyframesRule(const DOMCSSRulePtr &keyframes, const QString &keyText) const
{
    // A null rule or any rule other than a keyframes rule has no keyframes to search.
    if (!keyframes || keyframes->type() != DOMCSSRule::KEYFRAMES_RULE)
        return nullptr;
    const QString key = normalizedKeyText(keyText);
    const DOMCSSRuleList rules = keyframes->cssRules();
    for (int i = 0; i < rules.length(); ++i) {
        // Normalized keys let "from" in the page match "0%" asked for; the first match in page
        // order is returned.
        if (normalizedKeyText(rules.item(i)->keyText()) == key)
            return rules.item(i);
    }
    return nullptr;
}

// --- Declarations of rules ----------------------------------------------------------------------------

void CSSOutlineDelegate::doAddDeclaration(const StyleDeclarationPtr &declaration, const QString &propName, const QString &value)
{
    // A null declaration or empty name adds nothing.
    if (!declaration || propName.isEmpty())
        return;
    File *file = declaration->parentFile();
    QList<CSSPropertyPtr> properties = declaration->properties();
    const QString name = storedName(propName, file);
    // A removed entry of the name comes back in its place.
    CSSPropertyPtr entry;
    for (const CSSPropertyPtr &property : std::as_const(properties)) {
        // A removed entry is matched by the name as given or as it would be stored, so re-adding
        // "-webkit-transform" revives an entry kept as "transform".
        if (property->isRemoved() && (property->property() == propName || property->property() == name)) {
            entry = property;
            break;
        }
    }
    QString written = value;
    // Only a null value means the caller gave none; an empty but non-null value is written as it
    // is.
    if (written.isNull()) {
        if (formalPropertyName(propName) == QLatin1String("animation-name")) {
            const QList<CSSRulePtr> animations = getAnimations();
            // A new animation-name starts as the name of the first animation the page has, when
            // there is one.
            if (!animations.isEmpty() && animations.first()->rule())
                written = animations.first()->rule()->name();
        } else {
            // Other properties start with their first known keyword; an empty keyword list gives
            // an empty string here.
            written = CSSValueKeywords::getValueKeywords(formalPropertyName(propName)).value(0);
        }
        // A property without keywords starts from the value every property takes.
        if (written.isEmpty())
            written = entry ? entry->value() : QStringLiteral("initial");
    }
    if (!entry) {
        // A fresh entry goes into the model already marked removed, so it comes in through the
        // same path as an undone removal and its undo only marks it removed again instead of
        // taking it out of the list.
        entry = std::make_shared<CSSProperty>(name, written);
        entry->setEnabled(true);
        entry->setVisible(true);
        entry->setRemoved(true);
        properties.append(entry);
        declaration->setProperties(properties);
    }
    // Whether revived or new, the entry is brought back with the chosen value, and this registers
    // the inverse.
    setDeclarationEntryRemoved(declaration, entry, false, written);
    // The row of what was added is selected and shown (#66).
    selectAfterReload(entry);
    reloadRuleList(2);
    applyContentToFile(file);
}

void CSSOutlineDelegate::setDeclarationEntryRemoved(const StyleDeclarationPtr &declaration, const CSSPropertyPtr &entry, bool removed,
                                                    const QString &value)
{
    // The value before the change is captured first, so the inverse can restore it.
    const QString was = entry->value();
    entry->setRemoved(removed);
    // A removal leaves the value in place; only a revival writes one.
    if (!removed)
        entry->setValue(value);
    declaration->setModified(true);
    // Both the declaration and, for an item inside a block, its block are marked, so the
    // write-back sees the change at either level.
    markedItem(declaration)->setModified(true);
    if (const DOMCSSRulePtr live = domCSSRuleByStyleDeclaration(declaration); live && live->style()) {
        // On removal the property is first taken off the page's rule, and the remaining
        // declarations are then reapplied.
        if (removed)
            removeLiveProperty(*entry, live->style());
        // The rule's declarations again: an earlier one of the name takes effect.
        applyProperties(declaration->properties(), live->style());
    }
    // The inverse addresses this entry, whatever else has its name.
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, declaration, entry, removed, was] {
            // The inverse calls this same method, which registers its own inverse in turn, so redo
            // works without extra code.
            setDeclarationEntryRemoved(declaration, entry, !removed, was);
            reloadRuleList(1);
        });
}

bool CSSOutlineDelegate::doRenameSelector(const StyleDeclarationPtr &declaration, const QString &selector)
{
    // Null, removed, empty or unchanged selectors change nothing and report false.
    if (!declaration || declaration->isRemoved() || selector.isEmpty() || selector == declaration->selector())
        return false;
    // Only style rules, in or out of a media block, can be renamed.
    if (declaration->type() != RuleType::Style && declaration->type() != RuleType::MediaStyle)
        return false;
    File *file = declaration->parentFile();
    // A rename needs both a file to write back to and a rule in the page to update.
    if (!file || !domCSSRuleByStyleDeclaration(declaration))
        return false;
    // An unparsable selector is refused with an alert before anything is touched, so the page,
    // model and text stay as they were.
    if (!DOMSelectorEngine::parse(selector)) {
        alertOK(QStringLiteral("Selector \"%1\" is Invalid CSS Syntax.").arg(selector));
        return false;
    }
    setSelectorOf(declaration, selector);
    reloadRuleList(2);
    applyContentToFile(file);
    return true;
}

void CSSOutlineDelegate::setSelectorOf(const StyleDeclarationPtr &declaration, const QString &selector)
{
    // The old selector is taken before the change so that the inverse can restore it.
    const QString was = declaration->selector();
    // The page's rule keeps its place and its declarations; only its selector changes.
    if (const DOMCSSRulePtr live = domCSSRuleByStyleDeclaration(declaration))
        live->setSelectorText(selector);
    // The model is set even when no page rule is found, so model and text still agree.
    declaration->setSelector(selector);
    declaration->setModified(true);
    markedItem(declaration)->setModified(true);
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, declaration, was] {
            // Restoring through this same method registers the opposite change, which gives redo.
            setSelectorOf(declaration, was);
            reloadRuleList(1);
        });
}

void CSSOutlineDelegate::doRemoveDeclaration(const StyleDeclarationPtr &declaration, const QString &property)
{
    // A null declaration or empty property name removes nothing.
    if (!declaration || property.isEmpty())
        return;
    const CSSRulePtr row = cssRuleByStyleDeclaration(declaration);
    // Rows of WebKit style, or owned by such a row, are left untouched.
    if (row && (row->isWebKitStyle() || (row->ownerRule() && row->ownerRule()->isWebKitStyle())))
        return;
    // A keyframe's declarations go through doRemoveKeyframeStyle().
    if (declaration->type() == RuleType::Keyframe || (row && row->rule() && row->rule()->type() == DOMCSSRule::KEYFRAME_RULE))
        return;
    // Nothing found under the name, spelled or formal, means nothing is removed.
    const QList<CSSPropertyPtr> entries = entryWithCopies(declaration->properties(), property);
    if (entries.isEmpty())
        return;
    // The flag is raised only while the entries go out and the list reloads, and it is lowered
    // before the write-back.
    m_ignoreRemoveAfterSelectionChange = true;
    // Each entry and each of its prefixed copies is removed on its own and registers its own
    // inverse.
    for (const CSSPropertyPtr &entry : entries)
        setDeclarationEntryRemoved(declaration, entry, true, QString());
    reloadRuleList(1);
    m_ignoreRemoveAfterSelectionChange = false;
    applyContentToFile(declaration->parentFile());
}

// --- Keyframes ------------------------------------------------------------------------------------------

namespace {

// A keyframe of one block of an animation.
struct KeyframeEntry
{
    // The block of the animation's name that holds the keyframe.
    StyleDeclarationPtr block;
    StyleDeclarationPtr keyframe;
    // The keyframe's body text, used to rebuild its rule in the page when the keyframe comes back.
    QString body;
};

// The blocks of the animation's name that the text keeps, the block itself first.
QList<StyleDeclarationPtr> sameNameBlocks(const StyleDeclarationPtr &block)
{
    // The given block is listed first even when it is itself removed; the others must be live and
    // distinct from it.
    QList<StyleDeclarationPtr> blocks{block};
    if (File *file = block->parentFile()) {
        for (const StyleDeclarationPtr &other : file->keyframesDeclarationsWithSameName(*block)) {
            if (other != block && !other->isRemoved())
                blocks.append(other);
        }
    }
    return blocks;
}

// The keyframes of the blocks of the animation with the key.
QList<KeyframeEntry> keyframesWithKey(const StyleDeclarationPtr &block, const QString &key)
{
    QList<KeyframeEntry> entries;
    const QString wanted = CSSOutlineDelegate::normalizedKeyText(key);
    for (const StyleDeclarationPtr &each : sameNameBlocks(block)) {
        // Keys compare normalized, so a "from" keyframe in one block and a "0%" keyframe in
        // another both match "0%".
        for (const StyleDeclarationPtr &keyframe : each->parentFile()->getMediaChildren(*each)) {
            if (CSSOutlineDelegate::normalizedKeyText(keyframe->selector()) == wanted)
                entries.append({each, keyframe, keyframe->generateBodyForDom()});
        }
    }
    return entries;
}

// The first key of a keyframe's list, as a number (-1 for none).
double firstKeyPercent(const QString &keyText)
{
    // Only the text before the first comma counts: "25%, 75%" gives 25.
    return CSSOutlineDelegate::keyframePercent(keyText.section(u',', 0, 0));
}

// Where a new keyframe goes in the list: before the first keyframe of the
// block with a greater first key, else after the block's last item.
qsizetype keyframeIndex(const QList<StyleDeclarationPtr> &list, const StyleDeclarationPtr &block, double percent)
{
    const qsizetype at = list.indexOf(block);
    // The block's items run on from just after it for as long as items are inside braces.
    qsizetype end = at + 1;
    while (end < list.size() && list.at(end)->isInBraket())
        ++end;
    for (qsizetype i = at + 1; i < end; ++i) {
        const StyleDeclarationPtr &entry = list.at(i);
        // Comments, other items and removed keyframes are passed over. For example, with the block
        // at 3 and keyframes 0% at 4 and 100% at 5, a 50% keyframe goes in at 5.
        if (entry->type() == RuleType::Keyframe && !entry->isRemoved() && firstKeyPercent(entry->selector()) > percent)
            return i;
    }
    return end;
}

// The live keyframe of the key that was appended last.
int lastLiveKeyframe(const DOMCSSRulePtr &live, const QString &key)
{
    const DOMCSSRuleList rules = live->cssRules();
    // The scan runs backwards, so of two live keyframes with one key the later one, the last
    // appended, is found.
    for (int i = rules.length() - 1; i >= 0; --i) {
        if (CSSOutlineDelegate::normalizedKeyText(rules.item(i)->keyText()) == CSSOutlineDelegate::normalizedKeyText(key))
            return i;
    }
    return -1;
}

} // namespace

// The keyframes go in (or come back), each block's into its place and its
// page rule; or out. Then show() puts the views right, after the undo and
// the redo too.
static void addKeyframeEntries(CSSOutlineDelegate *panel, const QList<KeyframeEntry> &entries, const std::function<void()> &show);

static void removeKeyframeEntries(CSSOutlineDelegate *panel, const QList<KeyframeEntry> &entries, const std::function<void()> &show)
{
    QList<KeyframeEntry> removed;
    // Each entry is taken by value, so the body updated below goes into the list the inverse uses,
    // not into the caller's list.
    for (KeyframeEntry entry : entries) {
        entry.block->setModified(true);
        // The keyframe stays in the model's list, only marked removed, so the inverse finds it
        // there and does not insert it again.
        entry.keyframe->setRemoved(true);
        entry.keyframe->setModified(true);
        if (const DOMCSSRulePtr live = panel->domCSSRuleByStyleDeclaration(entry.block)) {
            const int index = lastLiveKeyframe(live, entry.keyframe->selector());
            if (index >= 0) {
                // The body is read from the page just before deletion, so the undo puts back what
                // the page had, including live edits.
                entry.body = live->cssRules().item(index)->cssBody();
                live->deleteRule(index);
            }
        }
        removed.append(entry);
    }
    if (InspectUndoManager *undo = File::sharedUndoManager())
        undo->prepareWithInvocationTarget(panel, [panel, removed, show] { addKeyframeEntries(panel, removed, show); });
    show();
}

static void addKeyframeEntries(CSSOutlineDelegate *panel, const QList<KeyframeEntry> &entries, const std::function<void()> &show)
{
    for (const KeyframeEntry &entry : entries) {
        File *file = entry.block->parentFile();
        // A file whose declarations are absent gives an empty list.
        QList<StyleDeclarationPtr> list = file->styleDeclarations().value_or(QList<StyleDeclarationPtr>());
        // Only a keyframe missing from the model is inserted; one that was marked removed is
        // already in place and is only revived.
        if (!list.contains(entry.keyframe)) {
            list.insert(keyframeIndex(list, entry.block, firstKeyPercent(entry.keyframe->selector())), entry.keyframe);
            file->setStyleDeclarations(list);
        }
        entry.keyframe->setRemoved(false);
        entry.keyframe->setModified(true);
        entry.block->setModified(true);
        // New items are numbered by their place after the block.
        qsizetype number = 0;
        // Numbering counts the block's non-comment items in order. Only items with an empty range,
        // not yet in the text, take their number: with a comment, then 0%, a new 50% and 100%, the
        // new one gets 1.
        for (qsizetype i = list.indexOf(entry.block) + 1; i < list.size() && list.at(i)->isInBraket(); ++i) {
            if (list.at(i)->type() == RuleType::Comment)
                continue;
            if (list.at(i)->range().length == 0)
                list.at(i)->setChildIndex(number);
            ++number;
        }
        if (const DOMCSSRulePtr live = panel->domCSSRuleByStyleDeclaration(entry.block))
            live->appendRule(entry.keyframe->selector() + QStringLiteral(" {") + entry.body + u'}');
    }
    if (InspectUndoManager *undo = File::sharedUndoManager())
        undo->prepareWithInvocationTarget(panel, [panel, entries, show] { removeKeyframeEntries(panel, entries, show); });
    show();
}

StyleDeclarationPtr CSSOutlineDelegate::doAddKeyframeTo(const StyleDeclarationPtr &keyframes, const StyleDeclarationPtr &keyframe,
                                                        const QString &cssBody)
{
    File *file = keyframes ? keyframes->parentFile() : nullptr;
    // A keyframes block without a file, or a null keyframe, adds nothing and returns null.
    if (!file || !keyframe)
        return nullptr;
    // The whole selector must be one key: a list such as "0%, 50%" is not a number before its
    // percent sign and is refused here, unlike a rename.
    if (keyframePercent(keyframe->selector()) < 0) {
        alertOK(QStringLiteral("\"%1\" is no keyframe: a percentage from 0% to 100% is.").arg(keyframe->selector()));
        return nullptr;
    }
    styleDeclarationsOf(file);
    keyframe->setParentFile(file);
    keyframe->setType(RuleType::Keyframe);
    keyframe->setInBraket(true);
    // The body is parsed with the file's prefix settings, as the other blocks' copies are below.
    keyframe->setBody(cssBody, CSSRule::prefixSettingsOf(file));
    QList<KeyframeEntry> entries;
    for (const StyleDeclarationPtr &block : sameNameBlocks(keyframes)) {
        // The given keyframe goes into its own block; every other live block of the animation's
        // name gets its own new keyframe with the same key and body.
        StyleDeclarationPtr copy = keyframe;
        if (block != keyframes) {
            copy = createNewKeyframe(keyframe->selector());
            copy->setParentFile(file);
            copy->setBody(cssBody, CSSRule::prefixSettingsOf(file));
        }
        entries.append({block, copy, cssBody});
    }
    addKeyframeEntries(this, entries, [this, keyframes] { showEditedKeyframes(keyframes, nullptr, 2); });
    // The caller gets back the keyframe it passed, now placed in its block.
    return keyframe;
}

// Keyframes renamed, each to its key, in their blocks and the page's rules.
// The text keeps each where it stands with its declarations and their
// layout, only its selector changed (#77); so does the model, whose items
// keep the order of the text. Then show() puts the views right, after the
// undo and the redo too.
static void renameKeyframeEntries(CSSOutlineDelegate *panel, const QList<std::pair<KeyframeEntry, QString>> &renames,
                                  const std::function<void()> &show)
{
    // The old keys are kept beside their entries, so the inverse is the same rename in the other
    // direction.
    QList<std::pair<KeyframeEntry, QString>> back;
    for (const auto &[entry, key] : renames) {
        const QString was = entry.keyframe->selector();
        if (const DOMCSSRulePtr live = panel->domCSSRuleByStyleDeclaration(entry.block)) {
            const int index = lastLiveKeyframe(live, was);
            // The body comes from the page's last keyframe of the old key, else from the one saved
            // in the entry.
            const QString body = index >= 0 ? live->cssRules().item(index)->cssBody() : entry.body;
            if (index >= 0)
                live->deleteRule(index);
            // In the page the renamed keyframe is deleted and appended under its new key, so it
            // moves to the end of its rule there; the model keeps its place.
            live->appendRule(key + QStringLiteral(" {") + body + u'}');
        }
        entry.keyframe->setSelector(key);
        entry.keyframe->setModified(true);
        entry.block->setModified(true);
        back.append({entry, was});
    }
    if (InspectUndoManager *undo = File::sharedUndoManager())
        undo->prepareWithInvocationTarget(panel, [panel, back, show] { renameKeyframeEntries(panel, back, show); });
    show();
}

void CSSOutlineDelegate::changeKeyframeNameIn(const StyleDeclarationPtr &keyframes, const StyleDeclarationPtr &oldKeyframe,
                                              const StyleDeclarationPtr &newKeyframe)
{
    File *file = keyframes ? keyframes->parentFile() : nullptr;
    // A null block, old keyframe or new keyframe, or no file, renames nothing.
    if (!file || !oldKeyframe || !newKeyframe)
        return;
    // Unlike an added keyframe, a new key may be a comma list such as "0%, 50%", as long as every
    // key in it is valid.
    if (!isKeyframeKeyText(newKeyframe->selector())) {
        alertOK(QStringLiteral("\"%1\" is no keyframe: a percentage from 0% to 100% is.").arg(newKeyframe->selector()));
        return;
    }
    styleDeclarationsOf(file);
    // Every keyframe of the old key, in every live block of the animation's name, is renamed
    // together; when none is found nothing happens.
    const QList<KeyframeEntry> entries = keyframesWithKey(keyframes, oldKeyframe->selector());
    if (entries.isEmpty())
        return;
    QList<std::pair<KeyframeEntry, QString>> renames;
    for (const KeyframeEntry &entry : entries)
        renames.append({entry, newKeyframe->selector()});
    // The block's own keyframe, under the key it has then, is the one shown.
    StyleDeclarationPtr shown = entries.constFirst().keyframe;
    for (const KeyframeEntry &entry : entries) {
        // The first entry is the fallback; the old keyframe of the given block is preferred when
        // it is among the entries.
        if (entry.block == keyframes && entry.keyframe == oldKeyframe)
            shown = entry.keyframe;
    }
    // Named here, whoever asks: a caller that names it otherwise (the
    // timeline taking out one offset of several) names it after.
    if (InspectUndoManager *undo = undoManager())
        undo->setActionName(QStringLiteral("Rename Selector"));
    renameKeyframeEntries(this, renames, [this, keyframes, shown] { showEditedKeyframes(keyframes, shown, 2); });
}

void CSSOutlineDelegate::showEditedKeyframes(const StyleDeclarationPtr &keyframes, const StyleDeclarationPtr &keyframe, int reloadMode)
{
    // The block and keyframe are remembered for the reload to show, and the view switches to
    // keyframes rules before reloading.
    m_shownKeyframesRule = keyframes;
    m_shownKeyframe = keyframe;
    setDisplaySelectorType(KeyframesRules);
    reloadRuleList(reloadMode);
    applyContentToFile(keyframes->parentFile());
    // The write-back comes before the animation replays and the timeline refreshes.
    replayAnimation(animationName(keyframes->selector()));
    refreshTimeline();
}

void CSSOutlineDelegate::doRemoveKeyframe(const StyleDeclarationPtr &keyframes, const QString &keyText)
{
    File *file = keyframes ? keyframes->parentFile() : nullptr;
    if (!file)
        return;
    StyleDeclarationPtr found;
    // There is no break, so among several keyframes of one key the last one is removed.
    for (const StyleDeclarationPtr &keyframe : file->getMediaChildren(*keyframes)) {
        if (normalizedKeyText(keyframe->selector()) == normalizedKeyText(keyText))
            found = keyframe;
    }
    if (found)
        doRemoveKeyframeFrom(keyframes, found);
}

void CSSOutlineDelegate::doRemoveKeyframeFrom(const StyleDeclarationPtr &keyframes, const StyleDeclarationPtr &keyframe)
{
    File *file = keyframes ? keyframes->parentFile() : nullptr;
    if (!file || !keyframe)
        return;
    styleDeclarationsOf(file);
    // The removal spans every keyframe of that key in every live block of the animation's name.
    const QList<KeyframeEntry> entries = keyframesWithKey(keyframes, keyframe->selector());
    if (entries.isEmpty())
        return;
    // The selection is cleared only when it is the keyframe going out, and what is shown is fixed
    // now for both undo and redo.
    const StyleDeclarationPtr shown = m_shownKeyframe == keyframe ? nullptr : m_shownKeyframe;
    removeKeyframeEntries(this, entries, [this, keyframes, shown] { showEditedKeyframes(keyframes, shown, 1); });
}

// --- Declarations of keyframes ---------------------------------------------------------------------------

namespace {

struct KeyframePropertyEntry
{
    // The block, the keyframe within it and the property entry of that keyframe that is added or
    // removed together with the others.
    StyleDeclarationPtr block;
    StyleDeclarationPtr keyframe;
    CSSPropertyPtr property;
};

} // namespace

static void setKeyframeProperties(CSSOutlineDelegate *panel, const QList<KeyframePropertyEntry> &entries, bool removed)
{
    for (const KeyframePropertyEntry &entry : entries) {
        // Removed properties stay in the keyframe's list, flagged, so flipping the flag is enough
        // to bring them back.
        entry.property->setRemoved(removed);
        entry.keyframe->setModified(true);
        entry.block->setModified(true);
        // The page's keyframe is found in the block's page rule by normalized key, so "from" and
        // "0%" meet.
        const DOMCSSRulePtr live = panel->keyframeRuleByKeyframesRule(panel->domCSSRuleByStyleDeclaration(entry.block),
                                                                      entry.keyframe->selector());
        if (live && live->style() && removed)
            panel->removeLiveProperty(*entry.property, live->style());
        else if (live && live->style())
            panel->applyProperty(entry.property->property(), entry.property->value(), live->style());
    }
    if (InspectUndoManager *undo = File::sharedUndoManager())
        undo->prepareWithInvocationTarget(panel, [panel, entries, removed] { setKeyframeProperties(panel, entries, !removed); });
}

void CSSOutlineDelegate::doAddKeyframeStyle(const CSSRulePtr &keyframeRow, const QString &prop, const QString &value)
{
    // The row's owner holds the keyframes block whose declaration is used.
    const CSSRulePtr owner = keyframeRow ? keyframeRow->ownerRule() : nullptr;
    const StyleDeclarationPtr block = owner ? owner->styleDeclaration() : nullptr;
    if (!block || !block->parentFile() || prop.isEmpty())
        return;
    // The key comes from the page's keyframe when the row has one, else from the row's displayed
    // name.
    const QString key = keyframeRow->rule() ? keyframeRow->rule()->keyText() : keyframeRow->displayName();
    // Set already in the page: nothing to add.
    const DOMCSSRulePtr live = keyframeRuleByKeyframesRule(owner->rule(), key);
    // Only this block's keyframe in the page is checked; a property already set there adds nothing
    // to any block.
    if (live && live->style() && !live->style()->getPropertyValue(prop).isEmpty())
        return;
    // With no value given, the property starts with its first keyword, or "initial" when it has
    // none.
    const QString written = value.isNull() ? CSSValueKeywords::getValueKeywords(formalPropertyName(prop)).value(0, QStringLiteral("initial"))
                                           : value;
    QList<KeyframePropertyEntry> entries;
    for (const KeyframeEntry &keyframe : keyframesWithKey(block, key)) {
        // Each keyframe gets its own entry, with the name chosen as for a rule's declaration.
        auto property = std::make_shared<CSSProperty>(storedName(prop, block->parentFile()), written);
        property->setEnabled(true);
        property->setVisible(true);
        // New entries start removed, so setKeyframeProperties() brings them in and registers the
        // undo that removes them again.
        property->setRemoved(true);
        QList<CSSPropertyPtr> properties = keyframe.keyframe->properties();
        properties.append(property);
        keyframe.keyframe->setProperties(properties);
        entries.append({keyframe.block, keyframe.keyframe, property});
    }
    // No keyframe of the key in any block means there is nothing to add to.
    if (entries.isEmpty())
        return;
    setKeyframeProperties(this, entries, false);
    reloadRuleList(2);
    applyContentToFile(block->parentFile());
    replayAnimation(animationName(block->selector()));
}

void CSSOutlineDelegate::doRemoveKeyframeStyle(const CSSRulePtr &row)
{
    // The row's animation owner is its keyframe row and its owner rule gives the block; all three
    // must be present.
    const CSSRulePtr keyframeRow = row ? row->animationOwner() : nullptr;
    const CSSRulePtr owner = row ? row->ownerRule() : nullptr;
    const StyleDeclarationPtr block = owner ? owner->styleDeclaration() : nullptr;
    if (!keyframeRow || !block || !block->parentFile())
        return;
    const QString key = keyframeRow->rule() ? keyframeRow->rule()->keyText() : keyframeRow->selectorName();
    // No live keyframe: nothing is removed.
    if (!keyframeRuleByKeyframesRule(owner->rule(), key))
        return;
    const QString formal = formalPropertyName(row->propName());
    QList<KeyframePropertyEntry> entries;
    for (const KeyframeEntry &keyframe : keyframesWithKey(block, key)) {
        // Each keyframe loses the property, looked up by its formal name first, together with its
        // prefixed copies.
        for (const CSSPropertyPtr &property : entryWithCopies(keyframe.keyframe->properties(), formal))
            entries.append({keyframe.block, keyframe.keyframe, property});
    }
    if (entries.isEmpty())
        return;
    setKeyframeProperties(this, entries, true);
    reloadRuleList(2);
    applyContentToFile(block->parentFile());
    replayAnimation(animationName(block->selector()));
}

void CSSOutlineDelegate::commitKeyframeStyleChange(const CSSRulePtr &row, const QString &value)
{
    const CSSRulePtr keyframeRow = row ? row->animationOwner() : nullptr;
    const CSSRulePtr owner = row ? row->ownerRule() : nullptr;
    const StyleDeclarationPtr block = owner ? owner->styleDeclaration() : nullptr;
    if (!keyframeRow || !block || !block->parentFile())
        return;
    // A value that cannot be written is refused with a beep, and nothing changes.
    if (!isWritableValue(value)) {
        Alert::beep();
        return;
    }
    const QString key = keyframeRow->rule() ? keyframeRow->rule()->keyText() : keyframeRow->selectorName();
    const QString formal = formalPropertyName(row->propName());
    QString remembered;
    bool changed = false;
    for (const KeyframeEntry &keyframe : keyframesWithKey(block, key)) {
        // The declaration with its prefixed copies: the page holds them as one.
        for (const CSSPropertyPtr &property : entryWithCopies(keyframe.keyframe->properties(), formal)) {
            // Only the first changed entry's old value is kept; the undo restores it to every
            // matched entry.
            if (!changed)
                remembered = property->value();
            changed = true;
            // Prefixed copies take the same value as the property itself.
            property->setValue(value);
            keyframe.keyframe->setModified(true);
            keyframe.block->setModified(true);
            const DOMCSSRulePtr live = keyframeRuleByKeyframesRule(domCSSRuleByStyleDeclaration(keyframe.block), key);
            // The page is updated keyframe by keyframe, with the page keyframe found in each
            // block's own rule.
            if (live && live->style())
                applyProperty(property->property(), value, live->style());
        }
    }
    // No matching property in any keyframe leaves everything, undo included, as it was.
    if (!changed)
        return;
    if (InspectUndoManager *undo = undoManager()) {
        undo->setActionName(QStringLiteral("CSS Value Change - %1").arg(row->propName()));
        undo->prepareWithInvocationTarget(this, [this, row, keyframeRow, owner, remembered] {
            Q_UNUSED(keyframeRow);
            Q_UNUSED(owner);
            // The undo goes through this same method, so it registers the opposite change again
            // and gives redo.
            commitKeyframeStyleChange(row, remembered);
        });
    }
    reloadRuleList(1);
    applyContentToFile(block->parentFile());
    replayAnimation(animationName(block->selector()));
}

// --- Animations in the page ---------------------------------------------------------------------------------

QList<CSSRulePtr> CSSOutlineDelegate::getSelectorRulesByProperty(const QString &property, const QString &value)
{
    QList<CSSRulePtr> found;
    for (const CSSRulePtr &row : getAlls()) {
        // Only style rules are searched; keyframes and other rules are passed over.
        if (!row->rule() || row->rule()->type() != DOMCSSRule::STYLE_RULE)
            continue;
        for (const CSSRulePtr &child : row->children()) {
            // Children compare by formal name, so a prefixed animation-name matches too, and the
            // value compares after noPriorityValueName() has been applied to it.
            if (formalPropertyName(child->propName()) == property && noPriorityValueName(child->valueName()) == value) {
                // The break keeps each rule in the list at most once, however many of its children
                // match.
                found.append(row);
                break;
            }
        }
    }
    return found;
}

void CSSOutlineDelegate::replayAnimation(const QString &animationName)
{
    // An empty name or a missing document replays nothing.
    if (animationName.isEmpty() || !document())
        return;
    // The rules that play it stop it, and a moment later play it again.
    QList<std::pair<DOMCSSStyleDeclarationPtr, QString>> playing;
    for (const CSSRulePtr &row : getSelectorRulesByProperty(QStringLiteral("animation-name"), animationName)) {
        const DOMCSSStyleDeclarationPtr style = row->rule()->style();
        if (!style)
            continue;
        // The current value is saved before it is set to "none", so the restore gives back exactly
        // what each rule had.
        playing.append({style, style->getPropertyValue(QStringLiteral("animation-name"))});
        style->setProperty(QStringLiteral("animation-name"), QStringLiteral("none"), QString());
    }
    // No rule playing the animation means nothing was stopped and nothing is scheduled.
    if (playing.isEmpty())
        return;
    // A busy page would otherwise take the stop and the new start together.
    document()->styleSheets().updateStyle();
    // A restart still pending for the same name is cancelled, so repeated edits close together
    // schedule only one restart.
    DelayedPerform::cancel(this, "replayAnimation", {animationName});
    // The saved styles and values are captured by value, so the restore needs nothing else from
    // this object.
    DelayedPerform::perform(this, "replayAnimation", {animationName}, 0.1, [playing] {
        for (const auto &[style, name] : playing)
            style->setProperty(QStringLiteral("animation-name"), name, QString());
    });
}

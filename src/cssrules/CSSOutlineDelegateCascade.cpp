// CSSOutlineDelegate: collecting the rows of the rules that apply to an
// element (or of every rule), pairing live rules with the parsed items of
// their files and sorting by specificity.

#include "CSSOutlineDelegate.h"

#include "CSSCascade.h"
#include "CSSRules_p.h"
#include "StyleSheetPairing.h"

#include "interfaces/StyleSheetsManagerDelegateInterface.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/foundation/Log.h"
#include "platform/web/cssom/DOMCSSParser.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "platform/web/cssom/DOMCSSStyleSheet.h"
#include "platform/web/cssom/DOMMediaList.h"
#include "platform/web/cssom/DOMSelectorSpecificity.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/cssom/UserAgentStyleSheet.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMSelectorEngine.h"
#include "platform/web/engine/WebEngineCache.h"
#include "stylesheet/StringVendarPrefix.h"
#include "stylesheet/VendarPrefixSettings.h"
#include "workspace/File.h"
#include "workspace/StyleSheetAddress.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

using StringVendarPrefix::formalPropertyName;

// Every occurrence of a pseudo-class or pseudo-element name (":hover") taken
// out of a selector, quoted text aside; a longer name it begins
// (":active-view-transition") stays. A compound left empty becomes "*", so
// that "*, ::before" still names every element.
QString withoutPseudo(const QString &selector, QLatin1String name)
{
    using CSSRulesPrivate::isWhite;
    // Most selectors name none of the pseudo-classes taken out.
    if (!selector.contains(name, Qt::CaseInsensitive))
        return selector;
    // The output is built character by character, so a removed name leaves nothing behind and any
    // text around it is copied unchanged.
    QString kept;
    kept.reserve(selector.size());
    // Holds the opening quote character while the scan is inside a quoted string, and is null
    // outside one; names inside quotes are never removed.
    QChar quote;
    const qsizetype size = selector.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = selector.at(i);
        // Inside a string every character is copied. A backslash copies the next character with
        // it, so an escaped quote such as \" does not end the string; only the same quote
        // character that opened the string closes it.
        if (!quote.isNull()) {
            kept += c;
            if (c == u'\\' && i + 1 < size)
                kept += selector.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            kept += c;
            continue;
        }
        // end is the index just past the candidate name; when the name is removed, the scan
        // resumes there.
        const qsizetype end = i + name.size();
        // A hit needs the name case-insensitively and a following character that cannot continue
        // it. For ":active" in ":active-view-transition" the next character is '-', so the hit is
        // refused. A following '(' is refused too, so a functional form of the same name stays.
        const bool named = QStringView(selector).sliced(i).startsWith(name, Qt::CaseInsensitive)
                           && (end >= size || !(selector.at(end).isLetterOrNumber() || selector.at(end) == u'-'
                                                || selector.at(end) == u'_' || selector.at(end) == u'('));
        if (!named) {
            kept += c;
            continue;
        }
        // The last character already kept, not the source character, decides what comes before. A
        // name right after an earlier removal therefore sees what was left before that removal.
        const QChar before = kept.isEmpty() ? QChar() : kept.back();
        const QChar after = end < size ? selector.at(end) : QChar();
        // The compound is empty when the name follows nothing, white space, a combinator, a comma
        // or '(' and is followed by the end, white space, a comma or ')'. "a:hover" becomes "a",
        // ":hover" becomes "*", "a > :hover" becomes "a > *", and ":hover:focus" becomes ":focus",
        // because ':' follows.
        if ((before.isNull() || isWhite(before) || QStringView(u">+~,(").contains(before))
            && (after.isNull() || isWhite(after) || after == u',' || after == u')'))
            kept += u'*';
        // Jumps to the last character of the name, so the loop's ++i lands on end.
        i = end - 1;
    }
    return kept;
}

} // namespace

namespace CSSRulesPrivate {

// The four link and user-action states are removed one after another. "a:hover, :visited" becomes
// "a, *". Text with no colon is returned unchanged without a scan.
QString withoutStates(const QString &selector)
{
    if (!selector.contains(u':'))
        return selector;
    QString text = selector;
    for (const char *state : {":link", ":hover", ":active", ":visited"})
        text = withoutPseudo(text, QLatin1String(state));
    return text;
}

} // namespace CSSRulesPrivate

namespace {

using CSSRulesPrivate::withoutStates;

// The selector a rule's matches are counted and shown by, as text: without
// the states, and without the four old pseudo-elements, so that one for
// p::first-line counts every paragraph.
QString strippedSelector(const QString &selector)
{
    // A selector with no colon cannot hold any of the names removed below.
    if (!selector.contains(u':'))
        return selector;
    QString text = withoutStates(selector);
    // Both the double- and single-colon spellings then go through one name each. "p::first-line"
    // becomes "p:first-line", then "p".
    text.replace(QLatin1String("::"), QLatin1String(":"));
    for (const char *part : {":before", ":after", ":first-letter", ":first-line"})
        text = withoutPseudo(text, QLatin1String(part));
    return text;
}

// Tag names are compared in lower case against a set built on first use.
bool isHeadElement(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("head"), QStringLiteral("script"), QStringLiteral("meta"),
                                     QStringLiteral("link"), QStringLiteral("title")};
    return names.contains(name.toLower());
}

// The comparison is case-sensitive, a plain substring test on the name.
bool nameMatchesSearch(const QString &name, const QString &search)
{
    return name.contains(search);
}

// The children of a row cut down to those whose name holds the search text.
QList<CSSRulePtr> searched(const QList<CSSRulePtr> &rows, const QString &search)
{
    // The order of the rows is kept; the rows are shared, not copied.
    QList<CSSRulePtr> kept;
    for (const CSSRulePtr &row : rows) {
        if (nameMatchesSearch(row->propName(), search))
            kept.append(row);
    }
    return kept;
}

// @media is not counted here; its rules get their own block row elsewhere. An unknown at-rule
// counts only when it holds child rules.
bool isGroupingRule(const DOMCSSRule &rule)
{
    return rule.type() == DOMCSSRule::SUPPORTS_RULE
           || (rule.type() == DOMCSSRule::UNKNOWN_RULE && rule.cssRules().length() > 0);
}

// The rules from the last to the first (the later rule first), each with the
// item it is paired with, and the rules of @supports and of other grouping
// at-rules as the sheet's own; an import rule comes with no item.
void walkPairedRules(const DOMCSSRuleList &rules, const StyleSheetPairing *pairing,
                     const std::function<void(const DOMCSSRulePtr &, const StyleDeclarationPtr &)> &visit)
{
    // Runs from the last index down so that later rules, which win ties in the cascade, come
    // first.
    for (int index = rules.length() - 1; index >= 0; --index) {
        const DOMCSSRulePtr rule = rules.item(index);
        // The import's sheet is left to the visitor, which walks it as a sheet of its own.
        if (rule->type() == DOMCSSRule::IMPORT_RULE) {
            visit(rule, nullptr);
            continue;
        }
        // Without a pairing only import rules reach the visitor.
        const StyleDeclarationPtr declaration = pairing ? pairing->declarationOf(rule.get()) : nullptr;
        // Unpaired rules are left out entirely; pairingOf reports how many there were.
        if (!declaration)
            continue;
        // The index is the rule's position in its own list, so for a rule inside a grouping rule
        // it counts within that inner list.
        declaration->setStyleIndex(index);
        // A grouping rule is replaced by its children, walked in the same reverse order. An @media
        // rule is not grouping, so it reaches the visitor as one rule.
        if (isGroupingRule(*rule))
            walkPairedRules(rule->cssRules(), pairing, visit);
        else
            visit(rule, declaration);
    }
}

} // namespace

// --- Pairing ------------------------------------------------------------------------------------

File *CSSOutlineDelegate::fileOfSheet(const DOMCSSStyleSheetPtr &sheet) const
{
    // Returns null for no sheet, for an href that matches no candidate file, and for a file now
    // standing for another sheet.
    if (!sheet)
        return nullptr;
    // The file is found from the sheet's href among the candidate files.
    File *file = StyleSheetAddress::fileOf(sheet->href(), sheetFileCandidates());
    // A file linked again stands in its last sheet alone; a sheet that left
    // the page keeps its file.
    const DOMCSSStyleSheetPtr standing = styleSheetWithFile(file);
    // When the same file is linked twice, the older sheet gets no file, so its rules have no items
    // and are not listed.
    return file && (!standing || standing == sheet) ? file : nullptr;
}

// Returns true when the pairing is new or when an update raised either mismatch count. pairingOf
// uses this to report a mismatch once rather than on every call with the same counts.
bool CSSOutlineDelegate::bringPairingUpTo(std::shared_ptr<StyleSheetPairing> &pairing, const DOMCSSStyleSheetPtr &sheet,
                                          File *file, const QList<StyleDeclarationPtr> &declarations)
{
    // The pairing is a reference into the caller's hash slot, so replacing it here stores the new
    // pairing there. A sheet that moved to another file starts over.
    if (!pairing || pairing->file() != file) {
        pairing = std::make_shared<StyleSheetPairing>(sheet, file, declarations);
        return true;
    }
    // Brought up to date with what the edits changed, if anything.
    const int unpaired = pairing->unpairedCount();
    const int dropped = pairing->droppedCount();
    return pairing->update(declarations) && (pairing->unpairedCount() > unpaired || pairing->droppedCount() > dropped);
}

std::shared_ptr<StyleSheetPairing> CSSOutlineDelegate::pairingOf(const DOMCSSStyleSheetPtr &sheet, File *file)
{
    // A sheet without a file gets no pairing, and walkPairedRules then lists only its imports.
    if (!sheet || !file)
        return nullptr;
    // Read before the entry is taken: reading may add entries to the hash.
    const QList<StyleDeclarationPtr> declarations = styleDeclarationsOf(file);
    // The key is the sheet's address. operator[] makes an empty slot on first use, which
    // bringPairingUpTo fills.
    std::shared_ptr<StyleSheetPairing> &pairing = m_pairings[sheet.get()];
    // An unchanged pairing, or one whose counts did not grow, is returned without logging.
    if (!bringPairingUpTo(pairing, sheet, file, declarations))
        return pairing;
    // Unpaired and dropped rules are logged separately, each with its count and the file's path.
    if (pairing->unpairedCount() > 0)
        QM_INFO(QStringLiteral("%1 rule(s) of the page's copy of %2 stand in no rule of its text; they are not listed")
                    .arg(pairing->unpairedCount())
                    .arg(file->path()));
    if (pairing->droppedCount() > 0)
        QM_INFO(QStringLiteral("%1 rule(s) of %2 are not in the page (it could not read them); they are not listed, "
                               "and their text stays as it is")
                    .arg(pairing->droppedCount())
                    .arg(file->path()));
    return pairing;
}

StyleDeclarationPtr CSSOutlineDelegate::getStyleDeclarationByStyleRule(const DOMCSSRulePtr &rule,
                                                                      const QList<StyleDeclarationPtr> &declarations) const
{
    // Compares the rule's key with each item's key in list order. The first item not removed wins,
    // so with duplicate keys the earlier item is taken; it returns null when none matches.
    if (!rule)
        return nullptr;
    const QString key = StyleSheetPairing::keyOfRule(*rule);
    for (const StyleDeclarationPtr &declaration : declarations) {
        if (!declaration->isRemoved() && StyleSheetPairing::keyOfDeclaration(*declaration) == key)
            return declaration;
    }
    return nullptr;
}

void CSSOutlineDelegate::mapMediaChildrenRule(const CSSRulePtr &mediaRow, const StyleDeclarationPtr &declaration)
{
    // The media row's live rule may sit inside other rules, so its sheet is found by climbing
    // parent rules until one has a parent sheet.
    const DOMCSSRulePtr media = mediaRow->rule();
    DOMCSSStyleSheetPtr sheet = media ? media->parentStyleSheet() : nullptr;
    for (DOMCSSRulePtr parent = media ? media->parentRule() : nullptr; !sheet && parent; parent = parent->parentRule())
        sheet = parent->parentStyleSheet();
    // The file comes from the block's item, not from fileOfSheet, so the block's pairing follows
    // the file the item was parsed from.
    File *file = declaration ? declaration->parentFile() : nullptr;
    const std::shared_ptr<StyleSheetPairing> pairing = pairingOf(sheet, file);
    // A child that has no pairing, or whose item was removed, keeps whatever item and file it
    // already had.
    for (const CSSRulePtr &child : mediaRow->children()) {
        // Each inner rule with the item its live rule was paired with.
        const StyleDeclarationPtr inner = pairing ? pairing->declarationOf(child->rule().get()) : nullptr;
        if (inner && !inner->isRemoved()) {
            child->setStyleDeclaration(inner);
            child->setFile(inner->parentFile());
        }
    }
}

// Exposes the file-local stripping (states and the four old pseudo-elements) to other code.
QString CSSOutlineDelegate::pseudoStrippedSelector(const QString &selector)
{
    return strippedSelector(selector);
}

// --- Matching --------------------------------------------------------------------------------

bool CSSOutlineDelegate::isMatchedElement(DOMNode *node, const QString &selector) const
{
    // An at-rule's prelude is no selector.
    if (!node || !node->isElement() || selector.trimmed().startsWith(u'@'))
        return false;
    // A selector that failed to parse is held as null, so it matches nothing here.
    const std::shared_ptr<const DOMSelectorList> &list = readSelector(selector);
    return list && DOMSelectorEngine::matchesWithPseudoElements(*static_cast<const DOMElement *>(node), *list);
}

// Returns a reference into m_readSelectors, so callers use it at once; a later insertion or clear
// can replace the hash's storage.
const std::shared_ptr<const DOMSelectorList> &CSSOutlineDelegate::readSelector(const QString &selector) const
{
    // Stripped and parsed once for every element: a large sheet has thousands
    // of selectors, and each selection meets them all (#81).
    auto it = m_readSelectors.constFind(selector);
    if (it == m_readSelectors.cend()) {
        // At the size limit the whole cache is dropped, not one entry, and the next selectors are
        // parsed again.
        if (m_readSelectors.size() >= kReadSelectorsLimit)
            m_readSelectors.clear();
        // A failed parse is stored as null, so an unreadable selector is not parsed again on every
        // element.
        const Result<std::shared_ptr<const DOMSelectorList>> parsed = DOMSelectorEngine::parse(withoutStates(selector));
        it = m_readSelectors.insert(selector, parsed ? *parsed : nullptr);
    }
    return it.value();
}

CSSOutlineDelegate::SelectorMatch CSSOutlineDelegate::selectorMatch(DOMElement *element,
                                                                    const StyleDeclaration &declaration) const
{
    // With no owner document the version is 0, so such elements share one memo state.
    const DOMDocument *doc = element->ownerDocument();
    const quint64 mutationVersion = doc ? doc->mutationVersion() : 0;
    // The memo holds answers for one element at one document version. Selecting another element,
    // or any mutation of the document, clears all answers.
    if (m_matchMemo.element.lock().get() != element || m_matchMemo.mutationVersion != mutationVersion) {
        m_matchMemo.element = element->weak_from_this();
        m_matchMemo.mutationVersion = mutationVersion;
        m_matchMemo.answers.clear();
    }
    // Answers are keyed by the item's address.
    const auto known = m_matchMemo.answers.constFind(&declaration);
    // A stored answer is used only while the item's selector text is the one it was computed for,
    // so editing a selector asks again.
    if (known != m_matchMemo.answers.cend() && known->first == declaration.selector())
        return known->second;
    const std::shared_ptr<const DOMSelectorList> &list = readSelector(declaration.selector());
    // Unreadable is kept apart from No so that appliesTo can hand such rules to the engine's own
    // list.
    const SelectorMatch match = !list                                                     ? SelectorMatch::Unreadable
                                : DOMSelectorEngine::matchesWithPseudoElements(*element, *list) ? SelectorMatch::Yes
                                                                                                : SelectorMatch::No;
    m_matchMemo.answers.insert(&declaration, {declaration.selector(), match});
    return match;
}

bool CSSOutlineDelegate::appliesTo(DOMElement *element, const StyleDeclarationPtr &declaration,
                                   const DOMCSSRulePtr &rule) const
{
    // Only style rules select elements; an at-rule (@font-face, @page) never
    // goes to the selector reader.
    if (!element || !declaration || (rule && rule->type() != DOMCSSRule::STYLE_RULE))
        return false;
    // A rule of an @supports block whose condition the page answers "false"
    // does not apply.
    auto *engine = element->ownerDocument() ? dynamic_cast<WebEngineCache *>(element->ownerDocument()->engineQueries()) : nullptr;
    for (DOMCSSRulePtr parent = rule ? rule->parentRule() : nullptr; engine && parent; parent = parent->parentRule()) {
        // Only an answer equal to false excludes the rule; any other answer keeps it.
        if (parent->type() == DOMCSSRule::SUPPORTS_RULE && engine->supportsCondition(parent->conditionText()) == false)
            return false;
    }
    // Where the mirror cannot match the selector (one it does not read, or a
    // rule nested in another), the engine's own list of matched rules decides.
    const SelectorMatch match = selectorMatch(element, *declaration);
    // m_engineMatched is filled in rulesByElement for the element being shown, so this branch
    // answers correctly only after that fill for the same element.
    if (rule && ((rule->parentRule() && rule->parentRule()->type() == DOMCSSRule::STYLE_RULE)
                 || match == SelectorMatch::Unreadable))
        return m_engineMatched.contains(rule.get());
    return match == SelectorMatch::Yes;
}

// --- Rows ----------------------------------------------------------------------------------------

CSSRulePtr CSSOutlineDelegate::rowFor(const DOMCSSRulePtr &rule, const StyleDeclarationPtr &declaration, bool searchOn)
{
    // A removed item never gets a row.
    if (!declaration || declaration->isRemoved())
        return nullptr;
    const int type = declaration->type();
    // With a search, each property's visibility is set on the shared item, and a rule with no
    // matching property gets no row. Media and keyframes rows are containers, so the search is
    // left to their children.
    if (searchOn && type != RuleType::Media && type != RuleType::Keyframes) {
        bool any = false;
        for (const CSSPropertyPtr &property : declaration->properties()) {
            property->setVisible(nameMatchesSearch(property->property(), m_ruleSearchText));
            any = any || property->isVisible();
        }
        if (!any)
            return nullptr;
    } else {
        // Without a search every property is made visible again, undoing what an earlier search
        // hid on the same item.
        for (const CSSPropertyPtr &property : declaration->properties())
            property->setVisible(true);
    }
    CSSRulePtr row = CSSRule::initWithRule(rule);
    row->setStyleDeclaration(declaration);
    row->setFile(declaration->parentFile());
    // A media row's children get their own items from the pairing of the block's sheet.
    if (type == RuleType::Media)
        mapMediaChildrenRule(row, declaration);
    return row;
}

QList<CSSRulePtr> CSSOutlineDelegate::getCSSRulesInStyleSheet(const DOMCSSStyleSheetPtr &sheet, bool ignoreFilter)
{
    // With no element, every paired rule of the sheet and of its imports becomes a row.
    return rowsOfSheet(sheet, ignoreFilter, nullptr);
}

const CSSOutlineDelegate::SheetHits &CSSOutlineDelegate::hitsOf(const DOMCSSStyleSheetPtr &sheet, DOMElement *element)
{
    // The pairing is brought up to date first, so its stamp below reflects any edits.
    const std::shared_ptr<StyleSheetPairing> pairing = pairingOf(sheet, fileOfSheet(sheet));
    const DOMDocument *doc = element->ownerDocument();
    const quint64 mutationVersion = doc ? doc->mutationVersion() : 0;
    const quint64 pairingStamp = pairing ? pairing->stamp() : 0;
    // operator[] makes a slot for a new sheet. The returned reference points into m_sheetHits, and
    // a recursive call for an imported sheet may insert and move it, which is why callers copy the
    // hits.
    SheetHits &memo = m_sheetHits[sheet.get()];
    // The memo is reused only when the element, the document version, the sheet's rules, the
    // pairing and the global selector stamp are all unchanged.
    if (memo.element.lock().get() == element && memo.mutationVersion == mutationVersion
        && memo.rulesStamp == sheet->rulesStamp() && memo.pairingStamp == pairingStamp
        && memo.selectorStamp == StyleDeclaration::selectorStamp())
        return memo;
    // Resetting first drops hits and media lists left from an older state.
    memo = SheetHits();
    memo.element = element->weak_from_this();
    memo.mutationVersion = mutationVersion;
    memo.rulesStamp = sheet->rulesStamp();
    memo.pairingStamp = pairingStamp;
    memo.selectorStamp = StyleDeclaration::selectorStamp();
    // Whether the rule's selector may match: the mirror's answer, or the
    // engine's where only the engine can tell (appliesTo() decides then).
    const auto mayApply = [element](const SheetRules::Rule &rule) {
        return !rule.declaration->isRemoved()
               && (rule.nested || !rule.selector || DOMSelectorEngine::matchesWithPseudoElements(*element, *rule.selector));
    };
    const SheetRules &rules = rulesOf(sheet, pairing.get());
    for (const SheetRules::Entry &entry : rules.entries) {
        if (entry.isImport) {
            // An import becomes a hit with only the imported sheet, which the caller walks with
            // the same element.
            memo.hits.append({entry.rule.rule, nullptr, {}, entry.rule.rule->styleSheet()});
            continue;
        }
        if (!entry.isMedia) {
            if (mayApply(entry.rule))
                memo.hits.append({entry.rule.rule, entry.rule.declaration, {}, nullptr});
            continue;
        }
        // An element's media block lists only the rules that apply to the element.
        if (entry.rule.declaration->isRemoved())
            continue;
        // A media block is kept even with no inner hits; the rows built from it are dropped later
        // when they are left empty.
        SheetHits::Hit hit{entry.rule.rule, entry.rule.declaration, {}, nullptr};
        for (const SheetRules::Rule &child : entry.inner) {
            if (mayApply(child))
                hit.inner.append({child.rule, child.declaration});
        }
        memo.hits.append(hit);
    }
    // The media rules and @supports conditions come from the whole sheet, not only from blocks
    // that hold hits.
    memo.mediaRules = rules.mediaRules;
    memo.supportsConditions = rules.supportsConditions;
    return memo;
}

const CSSOutlineDelegate::SheetRules &CSSOutlineDelegate::rulesOf(const DOMCSSStyleSheetPtr &sheet,
                                                                   const StyleSheetPairing *pairing)
{
    // A sheet with no pairing has stamp 0 and, through walkPairedRules, yields only its imports.
    const quint64 pairingStamp = pairing ? pairing->stamp() : 0;
    // One entry per sheet address, independent of any element, so hitsOf can re-match it for each
    // selection without walking the rules again.
    SheetRules &made = m_sheetRules[sheet.get()];
    // isMade tells a freshly made empty slot apart from a built one whose stamps happen to be
    // zero.
    if (made.isMade && made.rulesStamp == sheet->rulesStamp() && made.pairingStamp == pairingStamp
        && made.selectorStamp == StyleDeclaration::selectorStamp())
        return made;
    made = SheetRules();
    made.isMade = true;
    made.rulesStamp = sheet->rulesStamp();
    made.pairingStamp = pairingStamp;
    made.selectorStamp = StyleDeclaration::selectorStamp();
    // Only style rules select elements; the engine matches a nested one.
    const auto styleRule = [this](const DOMCSSRulePtr &rule, const StyleDeclarationPtr &declaration) {
        const DOMCSSRulePtr parent = rule->parentRule();
        SheetRules::Rule made{rule, declaration, nullptr, parent && parent->type() == DOMCSSRule::STYLE_RULE};
        if (!made.nested)
            made.selector = readSelector(declaration->selector());
        return made;
    };
    walkPairedRules(sheet->cssRules(), pairing, [&](const DOMCSSRulePtr &rule, const StyleDeclarationPtr &declaration) {
        // A null item means an import, as walkPairedRules sends it.
        if (!declaration) {
            made.entries.append({{rule, nullptr, nullptr, false}, {}, true, false});
            return;
        }
        // Keyframes select no elements, so they never become hits.
        if (declaration->type() == RuleType::Keyframes)
            return;
        if (declaration->type() != RuleType::Media) {
            // Paired items of at-rules other than @media, such as @font-face, are skipped unless
            // the live rule is a style rule.
            if (rule->type() == DOMCSSRule::STYLE_RULE)
                made.entries.append({styleRule(rule, declaration), {}, false, false});
            return;
        }
        // Inner rules are taken from the last to the first, like the outer walk. The pairing is
        // not null here, since walkPairedRules sends items only when it has one.
        SheetRules::Entry block{{rule, declaration, nullptr, false}, {}, false, true};
        const DOMCSSRuleList inner = rule->cssRules();
        for (int i = inner.length() - 1; i >= 0; --i) {
            const DOMCSSRulePtr child = inner.item(i);
            const StyleDeclarationPtr childDeclaration = pairing->declarationOf(child.get());
            if (childDeclaration && child->type() == DOMCSSRule::STYLE_RULE)
                block.inner.append(styleRule(child, childDeclaration));
        }
        made.entries.append(block);
    });
    // Walks in source order at every depth through @media and grouping rules, collecting each
    // media rule and each @supports condition. It runs apart from the paired walk, so unpaired
    // rules count too.
    const std::function<void(const DOMCSSRuleList &)> collectMedia = [&](const DOMCSSRuleList &rules) {
        for (int i = 0; i < rules.length(); ++i) {
            const DOMCSSRulePtr rule = rules.item(i);
            if (rule->type() == DOMCSSRule::MEDIA_RULE)
                made.mediaRules.append(rule);
            if (rule->type() == DOMCSSRule::SUPPORTS_RULE)
                made.supportsConditions.append(rule->conditionText());
            if (rule->type() == DOMCSSRule::MEDIA_RULE || isGroupingRule(*rule))
                collectMedia(rule->cssRules());
        }
    };
    collectMedia(sheet->cssRules());
    return made;
}

QList<CSSRulePtr> CSSOutlineDelegate::rowsOfSheet(const DOMCSSStyleSheetPtr &sheet, bool ignoreFilter, DOMElement *element)
{
    QList<CSSRulePtr> rows;
    if (!sheet)
        return rows;
    // An unreadable sheet gives no rows, and its note is shown through tellOnce.
    if (!sheet->isReadable()) {
        tellOnce(unreadableSheetNote(*sheet));
        return rows;
    }
    // ignoreFilter turns the search off as well as the file filter.
    const bool searchOn = !ignoreFilter && !m_ruleSearchText.isEmpty();
    // Whether some of the item's declarations are shown: all of them without
    // a search, those whose name holds the search text with one.
    const auto showsDeclarations = [&](const StyleDeclarationPtr &declaration) {
        bool any = false;
        for (const CSSPropertyPtr &property : declaration->properties()) {
            property->setVisible(!searchOn || nameMatchesSearch(property->property(), m_ruleSearchText));
            any = any || property->isVisible();
        }
        return any || !searchOn;
    };
    if (element) {
        // The hits are copied: an imported sheet's own may move them.
        const QList<SheetHits::Hit> hits = hitsOf(sheet, element).hits;
        for (const SheetHits::Hit &hit : hits) {
            if (hit.imported) {
                // The imported sheet's rows go in at the import's place, keeping the last-first
                // order.
                rows += rowsOfSheet(hit.imported, ignoreFilter, element);
                continue;
            }
            if (hit.declaration->isRemoved())
                continue;
            if (hit.declaration->type() != RuleType::Media) {
                const CSSRulePtr row = appliesTo(element, hit.declaration, hit.rule) ? rowFor(hit.rule, hit.declaration, searchOn)
                                                                                     : nullptr;
                if (row)
                    rows.append(row);
                continue;
            }
            // A media block row is built here rather than by rowFor, because its children must
            // pass appliesTo for the element and not only the pairing.
            CSSRulePtr row = CSSRule::initWithRule(hit.rule);
            row->setStyleDeclaration(hit.declaration);
            row->setFile(hit.declaration->parentFile());
            QList<CSSRulePtr> children;
            for (const auto &[child, childDeclaration] : hit.inner) {
                // A child is dropped when its item was removed, when it does not apply, or when a
                // search hides all its properties; the children keep the reverse order of
                // hit.inner.
                if (childDeclaration->isRemoved() || !appliesTo(element, childDeclaration, child)
                    || !showsDeclarations(childDeclaration))
                    continue;
                CSSRulePtr childRow = CSSRule::initWithRule(child);
                // Each child points at the block row as both owner and media owner.
                childRow->setOwnerRule(row);
                childRow->setMediaOwner(row);
                childRow->setStyleDeclaration(childDeclaration);
                childRow->setFile(childDeclaration->parentFile());
                children.append(childRow);
            }
            row->setChildren(children);
            rows.append(row);
        }
        return rows;
    }
    // Without an element every paired rule is listed, walked in the same last-first order as in
    // the element path.
    const std::shared_ptr<StyleSheetPairing> pairing = pairingOf(sheet, fileOfSheet(sheet));
    walkPairedRules(sheet->cssRules(), pairing.get(), [&](const DOMCSSRulePtr &rule, const StyleDeclarationPtr &declaration) {
        // An import's sheet is walked in place, with element still null.
        if (!declaration)
            rows += rowsOfSheet(rule->styleSheet(), ignoreFilter, element);
        else if (const CSSRulePtr row = rowFor(rule, declaration, searchOn))
            rows.append(row);
    });
    return rows;
}

QList<StyleDeclarationPtr> CSSOutlineDelegate::getParsedStyleDeclarationsByElement(DOMNode *element)
{
    QList<StyleDeclarationPtr> taken;
    // Files in the order getSortedStyleFiles gives; prepending then puts the last file's last item
    // first.
    for (File *file : getSortedStyleFiles()) {
        for (const StyleDeclarationPtr &declaration : styleDeclarationsOf(file)) {
            const int type = declaration->type();
            if (type != RuleType::Style && type != RuleType::Media && type != RuleType::Keyframes)
                continue;
            // Items with no selector, or those isInBraket marks, are skipped.
            if (declaration->selector().isEmpty() || declaration->isInBraket())
                continue;
            // Media items are taken without matching. Any other item needs its selector to match;
            // isMatchedElement refuses selector text that starts with '@'.
            if (element && type != RuleType::Media && !isMatchedElement(element, declaration->selector()))
                continue;
            taken.prepend(declaration);
        }
    }
    return taken;
}

QList<CSSRulePtr> CSSOutlineDelegate::defaultRuleRows(DOMElement *element, bool searchOn)
{
    QList<CSSRulePtr> rows;
    DOMDocument *doc = document();
    if (!doc)
        return rows;
    // The document's non-author rules (user-agent and others) for the element, in the order the
    // engine gives them.
    for (const DOMMatchedRule &matched : doc->getNonAuthorMatchedCSSRules(element, QString())) {
        // A rule the user-agent sheet knows by id is reused; any other is parsed from the engine's
        // text and made at index 0.
        DOMCSSRulePtr rule = UserAgentStyleSheet::instance().ruleForId(matched.ruleId);
        if (!rule) {
            const std::optional<DOMCSSParsedRule> parsed = DOMCSSParser::parseRule(matched.cssText);
            if (!parsed)
                continue;
            // A parse failure skips the rule rather than giving an empty row.
            rule = DOMCSSRule::fromParsed(*parsed, 0);
        }
        CSSRulePtr row = CSSRule::initWithRuleWithWebkitBasicStyle(rule);
        // With a search only the declarations whose names hold the text stay, and a row left with
        // none is dropped below.
        if (searchOn)
            row->setChildren(searched(row->children(), m_ruleSearchText));
        if (row->numberOfChildren() > 0)
            rows.append(row);
    }
    return rows;
}

// --- Collection -------------------------------------------------------------------------------

QList<CSSRulePtr> CSSOutlineDelegate::rulesByElement(DOMNode *node, int kind, bool ignoreFilter)
{
    // A text node stands for its parent element.
    if (node && node->isCharacterData())
        node = node->parentNode();
    auto *element = node && node->isElement() ? static_cast<DOMElement *>(node) : nullptr;
    const bool searchOn = !ignoreFilter && !m_ruleSearchText.isEmpty();
    QStringList filterNames;
    // The filter compares file names only, so two filtered files with the same name in different
    // folders let both through.
    if (!ignoreFilter && m_styleSheetsManagerDelegate) {
        for (File *file : m_styleSheetsManagerDelegate->filterFiles())
            filterNames.append(file->displayName());
    }
    // Without an element the panel's own document is used.
    DOMDocument *doc = element ? element->ownerDocument() : document();
    if (!doc)
        return {};

    if (kind == ElementKind) {
        if (!element)
            return {};
        // Head elements have no rules to show; the list is cleared and nothing is returned.
        if (isHeadElement(element->localName())) {
            clearRuleList();
            return {};
        }
        m_lastSelectedElement = element->shared_from_this();
        // Refilled for this element before the sheets are walked, because appliesTo reads it for
        // nested and unreadable rules.
        m_engineMatched.clear();
        const DOMStyleSheetList &sheets = doc->styleSheets();
        // Each rule the engine matched is found among the page's sheets by id; ids with no such
        // rule are skipped.
        for (const DOMMatchedRule &matched : doc->getMatchedCSSRules(element, QString(), true)) {
            if (const DOMCSSRulePtr rule = sheets.ruleForId(matched.ruleId))
                m_engineMatched.insert(rule.get());
        }
    }

    QList<CSSRulePtr> list;
    DOMStyleSheetList &sheets = doc->styleSheets();
    // Sheets from the last to the first, and rules within each also last first, so the whole list
    // starts with the rule that comes latest in the cascade.
    for (int i = sheets.length() - 1; i >= 0; --i)
        list += rowsOfSheet(sheets.item(i), ignoreFilter, kind == ElementKind ? element : nullptr);
    // Kept before the kind-specific filtering below changes the list.
    m_rulesBuckUp = list;

    if (kind == ElementKind) {
        WebEngineCache *engine = dynamic_cast<WebEngineCache *>(doc->engineQueries());
        QList<CSSRulePtr> kept;
        for (const CSSRulePtr &row : std::as_const(list)) {
            if (row->styleDeclaration()->type() != RuleType::Media) {
                kept.append(row);
                continue;
            }
            // A media block whose query the page answers "false" does not apply.
            const DOMMediaListPtr media = row->rule()->media();
            // With no engine or no media list the answer is unknown, and an unknown answer keeps
            // the block.
            const std::optional<bool> holds = engine && media ? engine->matchMedia(media->mediaText()) : std::nullopt;
            if (holds && !*holds)
                continue;
            // Its rules that apply to the element were chosen as it was made.
            QList<CSSRulePtr> inner = row->children();
            // The children are sorted before the outer sort, which reads the block's last child
            // after this sort.
            sortRows(inner);
            row->setChildren(inner);
            if (!inner.isEmpty())
                kept.append(row);
        }
        list = kept;
        // The computed row and the browser's default rows are added after the sort, so neither
        // moves.
        sortRows(list);

        // The computed style first, the browser's default rules last.
        const DOMComputedStyle computed = doc->getComputedStyle(element, QString());
        // The computed values fill a fresh declaration, with an empty third field for each, and
        // that declaration becomes the first row.
        DOMCSSStyleDeclarationPtr style = doc->createCSSStyleDeclaration();
        QList<DOMCSSDeclaration> items;
        for (const auto &[name, value] : computed)
            items.append({name, value, QString()});
        style->resetFromEngine(QString(), items);
        CSSRulePtr computedRow = CSSRule::initWithDeclalation(style);
        computedRow->reloadChildren();
        if (searchOn)
            computedRow->setChildren(searched(computedRow->children(), m_ruleSearchText));
        list.prepend(computedRow);
        list += defaultRuleRows(element, searchOn);
        // Overrides are marked over the whole list, computed and default rows included.
        checkOverridden(list);
    } else if (kind == KeyframesKind) {
        QList<CSSRulePtr> kept;
        for (const CSSRulePtr &row : std::as_const(list)) {
            // Only keyframes rows remain. With a search, each keyframe keeps only its matching
            // declarations, and a row whose keyframes all end empty is dropped.
            if (row->styleDeclaration()->type() != RuleType::Keyframes)
                continue;
            if (searchOn) {
                QList<CSSRulePtr> keyframes;
                for (const CSSRulePtr &keyframe : row->children()) {
                    keyframe->setChildren(searched(keyframe->children(), m_ruleSearchText));
                    if (keyframe->numberOfChildren() > 0)
                        keyframes.append(keyframe);
                }
                if (keyframes.isEmpty())
                    continue;
                row->setChildren(keyframes);
            }
            kept.append(row);
        }
        list = kept;
    } else if (kind == AllKind) {
        // Media rows are changed in place while the list's length stays the same.
        for (const CSSRulePtr &row : std::as_const(list)) {
            if (row->styleDeclaration()->type() != RuleType::Media)
                continue;
            // With a search each child's properties get their visibility, and children with none
            // visible are dropped. A block left empty stays in the list.
            if (searchOn) {
                QList<CSSRulePtr> inner;
                for (const CSSRulePtr &child : row->children()) {
                    if (!child->styleDeclaration())
                        continue;
                    bool any = false;
                    for (const CSSPropertyPtr &property : child->styleDeclaration()->properties()) {
                        property->setVisible(nameMatchesSearch(property->property(), m_ruleSearchText));
                        any = any || property->isVisible();
                    }
                    if (any)
                        inner.append(child);
                }
                row->setChildren(inner);
            } else if (row->numberOfChildren() > 1) {
                // The block's last rule (its rows stand in reverse order).
                row->setChildren({row->children().constFirst()});
            }
        }
    } else if (kind == MediaKind) {
        // Only media rows remain, each with the children it was built with.
        list.removeIf([](const CSSRulePtr &row) { return row->styleDeclaration()->type() != RuleType::Media; });
    }

    if (!filterNames.isEmpty()) {
        // The computed row and the WebKit default rows are never filtered out; rows with no file
        // are always removed.
        list.removeIf([&filterNames](const CSSRulePtr &row) {
            if (row->computedStyleDec() || row->isWebKitStyle())
                return false;
            File *file = row->relatedFile();
            return !file || !filterNames.contains(QFileInfo(file->path()).fileName());
        });
    }
    return list;
}

// --- Sorting -----------------------------------------------------------------------------------

void CSSOutlineDelegate::sortRows(QList<CSSRulePtr> &rows) const
{
    // The last selected element decides which parts of each selector count as matched; with none,
    // every part counts.
    DOMElement *element = lastSelectedElement();
    // The specificity of the most specific part of a row's selector list
    // that matches the element (the most specific part where none does, as
    // for a rule only the engine could match); rows of no selector compare
    // equal to all.
    struct Keyed
    {
        CSSRulePtr row;
        DOMSelectorSpecificity specificity;
    };
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const CSSRulePtr &row : std::as_const(rows)) {
        QString selector;
        // Rows with no item count as Other and get an empty selector, hence the lowest
        // specificity.
        const int type = row->styleDeclaration() ? row->styleDeclaration()->type() : RuleType::Other;
        if (type == RuleType::Style)
            selector = row->propName();
        else if (type == RuleType::Media && row->numberOfChildren() > 0)
            selector = row->children().constLast()->propName();
        DOMSelectorSpecificity ofMatched;
        DOMSelectorSpecificity ofAll;
        bool matched = false;
        // Splits at top-level commas only, so commas inside :is(a, b) stay within one part. With
        // "a, #x .b" and an element that matches only "a", the key is the specificity of "a", not
        // that of "#x .b".
        for (const QString &part : DOMCSSParser::splitTopLevel(selector, u',')) {
            const QString trimmed = part.trimmed();
            if (trimmed.isEmpty())
                continue;
            const DOMSelectorSpecificity each = DOMSelectorSpecificity::of(trimmed);
            ofAll = std::max(ofAll, each);
            if (element && isMatchedElement(element, trimmed)) {
                ofMatched = std::max(ofMatched, each);
                matched = true;
            }
        }
        keyed.append({row, matched ? ofMatched : ofAll});
    }
    // Higher first; equal ones keep the collection order (the later rule first).
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return b.specificity < a.specificity; });
    // Rows are written back in place, so the caller's list is sorted.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = keyed.at(i).row;
}

// --- Fixed collections and the cache -----------------------------------------------------------

const QList<CSSRulePtr> &CSSOutlineDelegate::allCSSRules()
{
    // Built once and kept until clearAllCSSRuleCache. The search text in effect at build time
    // shapes the cached rows.
    if (!m_allCSSRulesCached) {
        m_allCSSRulesCache.clear();
        if (DOMDocument *doc = document()) {
            DOMStyleSheetList &sheets = doc->styleSheets();
            // Sheets from the last to the first, like rulesByElement, with no element, so every
            // paired rule is listed.
            for (int i = sheets.length() - 1; i >= 0; --i)
                m_allCSSRulesCache += getCSSRulesInStyleSheet(sheets.item(i), false);
        }
        m_allCSSRulesCached = true;
    }
    return m_allCSSRulesCache;
}

void CSSOutlineDelegate::clearAllCSSRuleCache()
{
    // The rows are handed to retire before the list is emptied; the next allCSSRules call rebuilds
    // it.
    retire(m_allCSSRulesCache);
    m_allCSSRulesCache.clear();
    m_allCSSRulesCached = false;
}

QList<CSSRulePtr> CSSOutlineDelegate::getAnimations()
{
    // ignoreFilter is true, so neither the search text nor the file filter applies.
    return rulesByElement(nullptr, KeyframesKind, true);
}

QList<CSSRulePtr> CSSOutlineDelegate::getAlls()
{
    // With ignoreFilter true, searchOn is false, so each media block is cut down to one child.
    return rulesByElement(nullptr, AllKind, true);
}

// --- Asking the engine ahead ----------------------------------------------------------------------

void CSSOutlineDelegate::readSheetsAheadLater()
{
    // Once what made the page the panel's has run.
    DelayedPerform::cancel(this, "readSheetsAhead", {});
    // Cancelling first merges calls made in one pass into a single delayed run.
    DelayedPerform::perform(this, "readSheetsAhead", {}, 0.0, [this] { readSheetsAhead(); });
}

void CSSOutlineDelegate::readSheetsAhead()
{
    // Without a body there is nothing to ask about yet, so nothing is warmed.
    DOMDocument *doc = document();
    DOMElement *body = doc ? doc->body() : nullptr;
    if (!body)
        return;
    DOMStyleSheetList &sheets = doc->styleSheets();
    for (int i = 0; i < sheets.length(); ++i) {
        const DOMCSSStyleSheetPtr sheet = sheets.item(i);
        // Unreadable sheets and sheets with no file are skipped; for the rest, the pairing and the
        // sheet's rule structure are built now so the first selection reuses them.
        File *file = sheet && sheet->isReadable() ? fileOfSheet(sheet) : nullptr;
        if (const std::shared_ptr<StyleSheetPairing> pairing = file ? pairingOf(sheet, file) : nullptr)
            rulesOf(sheet, pairing.get());
    }
    // The body's matched rules are asked ahead, which also brings the engine its answers for the
    // page's sheets.
    if (auto *engine = dynamic_cast<WebEngineCache *>(doc->engineQueries())) {
        WebEngineQuestions questions;
        questions.matchedRules.append({body, QString()});
        engine->prefetch(questions);
    }
}

void CSSOutlineDelegate::askAheadFor(DOMElement *element, std::function<void()> done)
{
    DOMDocument *doc = element ? element->ownerDocument() : document();
    auto *engine = doc ? dynamic_cast<WebEngineCache *>(doc->engineQueries()) : nullptr;
    // With no engine, done runs at once, before this returns.
    if (!engine) {
        done();
        return;
    }
    // The element is held by a shared pointer, so it outlives the wait for the engine's answer.
    askAgainUntilAnswered(engine, element ? element->shared_from_this() : nullptr, std::move(done), 0);
}

void CSSOutlineDelegate::askAheadForElement(DOMNode *node)
{
    if (node && node->isCharacterData())
        node = node->parentNode();
    auto *element = node && node->isElement() ? static_cast<DOMElement *>(node) : nullptr;
    DOMDocument *doc = element ? element->ownerDocument() : nullptr;
    auto *engine = doc ? dynamic_cast<WebEngineCache *>(doc->engineQueries()) : nullptr;
    // A silent engine is not asked.
    if (!engine || engine->isSilent())
        return;
    // The answers come while the selection waits to be told, the browser's
    // default rules too, whose first question in a long list has the browser
    // send the whole list along (#88). The questions of the rules come from
    // the panel's own page only; of another page the element's own are asked.
    if (doc == document())
        engine->prefetch(questionsFor(element));
    else
        engine->prefetchElement(*element, {}, {}, {});
}

WebEngineQuestions CSSOutlineDelegate::questionsFor(DOMElement *element)
{
    // The media queries of the page's media blocks, and the declarations the
    // cascade marking will test, with the names the page may write under.
    WebEngineQuestions questions;
    // Without an element the questions cover every rule of every sheet of the panel's own
    // document.
    DOMDocument *doc = element ? element->ownerDocument() : document();
    if (!doc)
        return questions;
    // For an element: its computed style, its box and its matched rules.
    if (element) {
        questions.computedStyles.append({element, QString()});
        questions.boxes.append(element);
        questions.matchedRules.append({element, QString()});
    }
    // What the engine sets for each name, for the cascade marks.
    questions.longhandTable = true;
    // One set keeps both "name:value" pairs and plain names, so each value question and each name
    // question is asked once.
    QSet<QString> asked;
    const QVariantMap defaults = VendarPrefixSettings::defaultProperties();
    // Adds a name and value pair only the first time it is seen.
    const auto askValue = [&](const QString &name, const QString &value) {
        if (!asked.contains(name + u':' + value)) {
            asked.insert(name + u':' + value);
            questions.values.append({name, value});
        }
    };
    const auto askValues = [&](const StyleDeclarationPtr &declaration) {
        for (const CSSPropertyPtr &property : declaration->properties()) {
            // The formal name is used when the default properties know it; otherwise the name as
            // written is used.
            const QString formal = formalPropertyName(property->property());
            const QString name = defaults.contains(formal) ? formal : property->property();
            // The value has the text "!important" cut out and is trimmed.
            const QString value = QString(property->value()).remove(QLatin1String("!important")).trimmed();
            askValue(name, value);
            // As the page reads the text, and each prefixed copy it holds.
            const QString written = CSSCascade::withoutImportant(property->value());
            askValue(property->property(), written);
            // Each vendor prefix the property holds is asked with the formal name and the written
            // value.
            for (const QString &prefix : property->vendorPrefixes().value_or(QStringList()))
                askValue(prefix + formal, written);
            // The names a live write of it goes under.
            for (const QString &written : {property->property(), QStringLiteral("-webkit-") + formal}) {
                // The -webkit- name is asked only when the default properties know the formal
                // name; the written name is always asked, once.
                if ((written == property->property() || defaults.contains(formal)) && !asked.contains(written)) {
                    asked.insert(written);
                    questions.propertyNames.append(written);
                }
            }
        }
    };
    if (element && element->hasAttribute(QStringLiteral("style"))) {
        // The declarations of its style attribute compete with the rules'.
        StyleDeclaration attribute;
        attribute.setType(RuleType::DeclarationList);
        attribute.setBody(element->getAttribute(QStringLiteral("style")));
        for (const CSSPropertyPtr &property : attribute.properties())
            askValue(property->property(), CSSCascade::withoutImportant(property->value()));
    }
    // Recursive through imports. Each sheet is either matched against the element or walked whole.
    const std::function<void(const DOMCSSStyleSheetPtr &)> walkSheet = [&](const DOMCSSStyleSheetPtr &sheet) {
        if (!sheet || !sheet->isReadable())
            return;
        // Only the hits for the element and their inner rules are asked, together with every media
        // query and @supports condition of the sheet.
        if (element) {
            // The rules that may apply, found once for the element and the
            // sheet as they are (copied: an imported sheet's own may move them).
            const SheetHits hits = hitsOf(sheet, element);
            for (const DOMCSSRulePtr &media : hits.mediaRules) {
                if (media->media())
                    questions.mediaQueries.append(media->media()->mediaText());
            }
            questions.conditions += hits.supportsConditions;
            for (const SheetHits::Hit &hit : hits.hits) {
                if (hit.imported)
                    walkSheet(hit.imported);
                else if (hit.declaration->type() != RuleType::Media)
                    askValues(hit.declaration);
                // A media hit's inner rules are asked; other hits have no inner rules.
                for (const auto &[rule, declaration] : hit.inner)
                    askValues(declaration);
            }
            return;
        }
        // With no element, every paired style rule is asked, in source order, including those
        // inside @media and grouping rules.
        const std::shared_ptr<StyleSheetPairing> pairing = pairingOf(sheet, fileOfSheet(sheet));
        const std::function<void(const DOMCSSRuleList &)> walk = [&](const DOMCSSRuleList &rules) {
            for (int i = 0; i < rules.length(); ++i) {
                const DOMCSSRulePtr rule = rules.item(i);
                if (rule->type() == DOMCSSRule::IMPORT_RULE) {
                    walkSheet(rule->styleSheet());
                    continue;
                }
                if (rule->type() == DOMCSSRule::MEDIA_RULE && rule->media())
                    questions.mediaQueries.append(rule->media()->mediaText());
                // @media and grouping rules are walked into, not asked about themselves.
                if (rule->type() == DOMCSSRule::MEDIA_RULE || isGroupingRule(*rule)) {
                    walk(rule->cssRules());
                    continue;
                }
                const StyleDeclarationPtr declaration = pairing ? pairing->declarationOf(rule.get()) : nullptr;
                if (declaration && rule->type() == DOMCSSRule::STYLE_RULE)
                    askValues(declaration);
            }
        };
        walk(sheet->cssRules());
    };
    DOMStyleSheetList &sheets = doc->styleSheets();
    for (int i = 0; i < sheets.length(); ++i)
        walkSheet(sheets.item(i));
    // Duplicates from several sheets or blocks are removed; value and name questions were already
    // deduplicated as they were added.
    questions.mediaQueries.removeDuplicates();
    questions.conditions.removeDuplicates();
    return questions;
}

quint64 CSSOutlineDelegate::pageStateOf(DOMElement *element) const
{
    // The document's tree and the rule objects of its sheets.
    DOMDocument *doc = element ? element->ownerDocument() : document();
    if (!doc)
        return 0;
    // The document's address and tree version are mixed with a xor and a multiply. Each sheet's
    // rules stamp is then mixed in the same way in sheet order, so a change to any of them almost
    // surely changes the result. No document gives 0.
    quint64 state = (1469598103934665603ull ^ quint64(quintptr(doc)) ^ doc->treeVersion()) * 1099511628211ull;
    DOMStyleSheetList &sheets = doc->styleSheets();
    for (int i = 0; i < sheets.length(); ++i)
        state = (state ^ sheets.item(i)->rulesStamp()) * 1099511628211ull;
    return state;
}

void CSSOutlineDelegate::askAgainUntilAnswered(WebEngineCache *engine, const DOMNodePtr &held,
                                               std::function<void()> done, int attempt)
{
    // The held node may be null or not an element; then the questions are for the whole page.
    auto *element = held && held->isElement() ? static_cast<DOMElement *>(held.get()) : nullptr;
    // A newer build raises m_buildGeneration, which stops the retries of an older one.
    const quint64 generation = m_buildGeneration;
    // The answer may come after the panel has gone (the page outlives it).
    const QPointer<CSSOutlineDelegate> guard(this);
    // The questions are made again on the answer only when what they were
    // made from changed on the way.
    const auto questions = std::make_shared<const WebEngineQuestions>(questionsFor(element));
    // The page state when the questions were made; the callback compares it with the current one.
    const quint64 asked = pageStateOf(element);
    engine->prefetch(*questions, [guard, held, done, attempt, generation, questions, asked] {
        if (!guard)
            return;
        // The page's style sheets may have come with the answer (they arrive
        // with the first one), or changed while it was on its way, which drops
        // it: asked again for what the page has now, a few times at most. The
        // engine is looked up again: a document the page no longer shows has
        // none. A page that let the questions time out is not asked again.
        auto *target = held && held->isElement() ? static_cast<DOMElement *>(held.get()) : nullptr;
        DOMDocument *doc = target ? target->ownerDocument() : guard->document();
        auto *current = doc ? dynamic_cast<WebEngineCache *>(doc->engineQueries()) : nullptr;
        // The attempt count starts at 0 and retries stop once it reaches 3, so at most four
        // requests go out. When the page state is unchanged the original questions are checked;
        // otherwise they are made again for what the page has now.
        if (current && !current->isSilent() && generation == guard->m_buildGeneration && attempt < 3
            && !current->hasAnswers(guard->pageStateOf(target) == asked ? *questions : guard->questionsFor(target))) {
            guard->askAgainUntilAnswered(current, held, done, attempt + 1);
            return;
        }
        // Called once the answers are there, the engine is gone or silent, a newer build began, or
        // the attempts ran out.
        done();
    });
}

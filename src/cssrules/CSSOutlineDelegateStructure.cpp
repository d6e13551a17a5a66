// CSSOutlineDelegate: rules, media blocks and keyframes blocks created and
// removed, each in the page's sheet, the file's model and (through the
// write-back) its text at once, with undo.

#include "CSSOutlineDelegate.h"

#include "AddSelectorViewController.h"
#include "CSSCopyInfo.h"
#include "CSSSnippetDataSource.h"
#include "StyleSheetWriter.h"

#include "foundation/InspectUndoManager.h"
#include "platform/foundation/Log.h"
#include "platform/kit/Alert.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleSheet.h"
#include "stylesheet/StringVendarPrefix.h"
#include "stylesheet/StyleDeclaration.h"
#include "workspace/AppConfig.h"
#include "workspace/File.h"
#include "workspace/ProjectUtil.h"

#include <QRegularExpression>

using StringVendarPrefix::formalPropertyName;

namespace {

// Tells whether an item must stay at the head of a sheet: an @charset or @import item, or an Other
// item that reads as a namespace statement either by its selector or by its body. modelIndexAfter
// skips over these, so a new rule with no anchor never lands above them.
bool isLeadingStatement(const StyleDeclaration &declaration)
{
    // The model keeps a namespace statement's text after its "@" as its body.
    return declaration.type() == RuleType::Charset || declaration.type() == RuleType::Import
           || (declaration.type() == RuleType::Other
               && (declaration.selector().startsWith(QLatin1String("@namespace"))
                   || declaration.body().trimmed().startsWith(QLatin1String("namespace"))));
}

// A null declaration gives -1 without searching the list; callers read -1 as "no anchor" and fall
// back to a default position.
qsizetype indexIn(const QList<StyleDeclarationPtr> &list, const StyleDeclarationPtr &declaration)
{
    return declaration ? list.indexOf(declaration) : -1;
}

// Where a new top-level item goes in the list: after the anchor and its
// block's items, or after the leading @charset, @import and @namespace items.
qsizetype modelIndexAfter(const QList<StyleDeclarationPtr> &list, StyleDeclarationPtr afterAt)
{
    // An anchor inside a block is swapped for the block that owns it, so the new top-level item
    // follows the whole block rather than splitting its items. This happens only when the anchor
    // knows its file.
    if (afterAt && afterAt->isInBraket() && afterAt->parentFile())
        afterAt = afterAt->parentFile()->getMediaOwner(*afterAt);
    qsizetype index = indexIn(list, afterAt);
    // No anchor, or one not in the list: the position is just past the last leading statement,
    // with comments stepped over. For [comment, @charset, @import, .a], i=1 gives position 2, i=2
    // gives 3, and .a stops the scan, so the result is 3.
    if (index < 0) {
        qsizetype position = 0;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i)->type() == RuleType::Comment)
                continue;
            if (!isLeadingStatement(*list.at(i)))
                break;
            // A comment that sits after the last leading statement is not counted. For [@charset,
            // comment, .a] the result is 1, which puts the new item before that comment.
            position = i + 1;
        }
        return position;
    }
    // The scan starts just past the anchor and then steps over the items flagged as in a block
    // that follow it. For [@media, .x, .y, .b] with the anchor at 0, index runs 1 and 2 and stops
    // at 3, before .b.
    ++index;
    while (index < list.size() && list.at(index)->isInBraket())
        ++index;
    return index;
}

// The top-level item before the one at index that the text keeps, or null.
StyleDeclarationPtr topLevelBefore(const QList<StyleDeclarationPtr> &list, qsizetype index)
{
    // Walks backwards from index-1 and skips in-block, removed and comment items. An index of -1,
    // from a failed indexOf, starts at -2 and so gives null at once.
    for (qsizetype i = index - 1; i >= 0; --i) {
        const StyleDeclarationPtr &entry = list.at(i);
        if (!entry->isInBraket() && !entry->isRemoved() && entry->type() != RuleType::Comment)
            return entry;
    }
    return nullptr;
}

// A block's items are numbered by the items between it and them.
void renumberChildren(const QList<StyleDeclarationPtr> &list, const StyleDeclarationPtr &block)
{
    // A block's items are the run of in-block entries right after it in the list. A block that is
    // not in the list leaves every number as it was.
    const qsizetype at = list.indexOf(block);
    if (at < 0)
        return;
    qsizetype number = 0;
    for (qsizetype i = at + 1; i < list.size() && list.at(i)->isInBraket(); ++i) {
        // Comments get no number and do not move the count on.
        if (list.at(i)->type() == RuleType::Comment)
            continue;
        // Only items with a zero-length range, that is items not yet read from the text, are given
        // a number; items from the text keep theirs but still move the count on. With a text item,
        // a comment and then a new item, the new item gets 1.
        if (list.at(i)->range().length == 0)
            list.at(i)->setChildIndex(number);
        ++number;
    }
}

StyleDeclarationPtr newDeclaration(int type, const QString &selector, const QString &body, File *file, bool inBlock)
{
    // The item starts flagged as modified, so the write-back puts it into the file text. Its body
    // is read with the prefix settings of its file, and inBlock decides whether it counts as a
    // block's item.
    auto declaration = std::make_shared<StyleDeclaration>();
    declaration->setType(type);
    declaration->setSelector(selector);
    declaration->setParentFile(file);
    declaration->setBody(body, CSSRule::prefixSettingsOf(file));
    declaration->setInBraket(inBlock);
    declaration->setModified(true);
    return declaration;
}

// The top-level item of the selector (in any case) that the text keeps.
StyleDeclarationPtr topLevelWithSelector(const QList<StyleDeclarationPtr> &list, const QString &selector)
{
    // The match ignores case, and removed, in-block and comment items are passed over. So a block
    // that was removed earlier never blocks a new one of the same selector.
    for (const StyleDeclarationPtr &d : list) {
        if (d->type() != RuleType::Comment && !d->isRemoved() && !d->isInBraket()
            && d->selector().compare(selector, Qt::CaseInsensitive) == 0)
            return d;
    }
    return nullptr;
}

QString innerText(const CSSOutlineDelegate::InnerSelectors &inner)
{
    // Each entry becomes "selector{body}" followed by a line break; {"0%", "opacity:0;"} gives
    // "0%{opacity:0;}\n". The same text is sent to the page and kept as the block's body in the
    // model.
    QString text;
    for (const QVariantMap &entry : inner)
        text += entry.value(QStringLiteral("selector")).toString() + u'{' + entry.value(QStringLiteral("body")).toString()
                + QStringLiteral("}\n");
    return text;
}

} // namespace

// --- Helpers -----------------------------------------------------------------------------------

bool CSSOutlineDelegate::isEmptyRuleBody(const QString &text)
{
    // A null string counts as empty. Any other text counts only when the pattern matches, so an
    // empty but non-null string gives false.
    if (text.isNull())
        return true;
    // The pattern needs "media", then characters other than "{", then braces holding only
    // whitespace; "@media screen { }" matches. It is compiled once and shared by every call.
    static const QRegularExpression empty(QStringLiteral("media[^{]+\\{[\\s\\n]*\\}"));
    return empty.match(text).hasMatch();
}

QString CSSOutlineDelegate::insertDammyToEmptyRuleBody(const QString &text)
{
    QString result = text;
    // "{ \n}" is first collapsed to "{}", so the next replace also catches blocks written that
    // way. "@media x{ \n}" ends as "@media x{*{}}". The second replace touches every "{}" in the
    // text.
    result.replace(QStringLiteral("{ \n}"), QStringLiteral("{}"));
    result.replace(QStringLiteral("{}"), QStringLiteral("{*{}}"));
    return result;
}

// Builds the body of the class that plays a keyframes block from the first snippet titled
// ".animation_easy". The result is empty when no snippet has that title.
QString CSSOutlineDelegate::generateAnimationTriggerBody(const StyleDeclaration &keyframes) const
{
    QString body;
    const QVariantMap defaults = ProjectUtil::defaultVendarPrefixProperties();
    for (const QVariantMap &snippet : CSSSnippetDataSource::snippetsInCategory()) {
        if (snippet.value(QStringLiteral("title")).toString() != QLatin1String(".animation_easy"))
            continue;
        for (const CSSPropertyPtr &property : CSSSnippetDataSource::propertiesFromSnippet(snippet)) {
            // Both the default-prefix lookup and the animation-name test use the name as
            // formalPropertyName returns it. A property found in the defaults is written with
            // "-webkit-" in front, and animation-name takes its value from the block's selector
            // rather than from the snippet.
            const QString formal = formalPropertyName(property->property());
            const QString name = defaults.contains(formal) ? QStringLiteral("-webkit-") + formal : formal;
            const QString value = formal == QLatin1String("animation-name") ? animationName(keyframes.selector()) : property->value();
            body += name + u':' + value + QStringLiteral(";\n");
        }
        // Only the first snippet with that title is used.
        break;
    }
    return body;
}

void CSSOutlineDelegate::alertDomException(const DOMCSSInsertion &exception, const QString &css)
{
    QString message;
    // Three exception codes get a message of their own; any other code shows the CSS with the
    // engine's message.
    switch (exception.exceptionCode) {
    case 12:
        message = QStringLiteral("Selector \"%1\" is Invalid CSS Syntax.").arg(css);
        break;
    case 3:
        message = QStringLiteral("CSS Cannot Insert Error.\n%1").arg(css);
        break;
    case 1:
        message = QStringLiteral("CSS Insert Index Size Error.\n%1").arg(css);
        break;
    default:
        message = QStringLiteral("%1 %2").arg(css, exception.message);
        break;
    }
    // The error is reported and then shown as a modal alert. The undo manager is then asked to
    // close its grouping at the end of the run loop, even though the action stopped here.
    cssOperationError(2, message);
    alertOK(message);
    if (InspectUndoManager *undo = undoManager())
        undo->reserveCloseGroupingAtEndOfRunLoop();
}

void CSSOutlineDelegate::alertOK(const QString &message)
{
    Alert alert;
    alert.setMessageText(message);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    // Runs modally over m_view and blocks until the OK button is pressed.
    alert.runModal(m_view);
}

// Gives the position in the page's sheet at which a new top-level rule is placed after afterAt. A
// file with no sheet in the page gives 0.
int CSSOutlineDelegate::liveIndexAfter(File *file, const StyleDeclarationPtr &afterAt)
{
    const DOMCSSStyleSheetPtr sheet = styleSheetWithFile(file);
    if (!sheet)
        return 0;
    const QList<StyleDeclarationPtr> list = styleDeclarationsOf(file);
    StyleDeclarationPtr anchor = afterAt;
    // An anchor inside a block is swapped for its owner, because only top-level rules live in the
    // sheet's own list.
    if (anchor && anchor->isInBraket())
        anchor = file->getMediaOwner(*anchor);
    // The nearest item at or before the anchor with a rule in the page.
    for (qsizetype i = indexIn(list, anchor); i >= 0; --i) {
        // The walk starts at the anchor itself, so an anchor whose rule is at 3 gives 4. Otherwise
        // the first earlier kept item with a rule in the sheet decides: for a sheet [@import, .a]
        // and an anchor .b with no rule of its own, the answer is 2. A null or unknown anchor
        // skips the walk.
        const StyleDeclarationPtr &entry = list.at(i);
        if (entry->isInBraket() || entry->isRemoved() || entry->type() == RuleType::Comment)
            continue;
        if (const DOMCSSRulePtr rule = domCSSRuleByStyleDeclaration(entry)) {
            const int index = sheet->indexOfRule(rule);
            if (index >= 0)
                return index + 1;
        }
    }
    // The fallback is past the page's own leading @import, @namespace and @charset rules,
    // mirroring how modelIndexAfter handles the model.
    const DOMCSSRuleList rules = sheet->cssRules();
    int index = 0;
    while (index < rules.length()
           && (rules.item(index)->type() == DOMCSSRule::IMPORT_RULE || rules.item(index)->type() == DOMCSSRule::NAMESPACE_RULE
               || rules.item(index)->type() == DOMCSSRule::CHARSET_RULE))
        ++index;
    return index;
}

// --- Creating -----------------------------------------------------------------------------------

bool CSSOutlineDelegate::insertIntoPage(File *file, const QString &text, const StyleDeclarationPtr &afterAt, const QString &shown)
{
    // When the file has no sheet in the page, the function logs this and reports success, so the
    // caller still puts the rule into the model and the text.
    const DOMCSSStyleSheetPtr sheet = styleSheetWithFile(file);
    if (!sheet) {
        QM_INFO(QStringLiteral("%1 is not a style sheet of the page; the rule goes into the file only").arg(file->path()));
        return true;
    }
    const DOMCSSInsertion inserted = sheet->insertRule(text, liveIndexAfter(file, afterAt));
    // A refusal is shown with the text the caller chose. The false result stops the caller before
    // it touches the model.
    if (!inserted)
        alertDomException(inserted, shown);
    return inserted.isOk();
}

StyleDeclarationPtr CSSOutlineDelegate::createSelector(const QString &selector, const QString &body, File *file,
                                                       const StyleDeclarationPtr &afterAt)
{
    // The page is tried first, so a rule the engine refuses leaves the model and the file text as
    // they were.
    if (!file)
        return nullptr;
    QList<StyleDeclarationPtr> list = styleDeclarationsOf(file);
    // For ".a" with "color:red;" this is ".a {color:red;}".
    const QString text = selector + QStringLiteral(" {") + body + u'}';
    // A refusal quotes the rule as the file would take it, its line break included.
    if (!insertIntoPage(file, text, afterAt, text + u'\n'))
        return nullptr;
    const StyleDeclarationPtr declaration = newDeclaration(RuleType::Style, selector, body, file, false);
    // The model position comes from the model list, and the page position from liveIndexAfter.
    // Both follow the same anchor, so the page and the text stay in the same order.
    const qsizetype at = modelIndexAfter(list, afterAt);
    declaration->setStyleIndex(at);
    list.insert(at, declaration);
    // The whole list is handed back to the file, replacing the one it held.
    file->setStyleDeclarations(list);
    // Undo removes the new item through doRemoveSelector, which in turn records how to put it
    // back.
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, declaration] { doRemoveSelector(declaration); });
    // The new item becomes the shown one before the list is reloaded, and the write-back to the
    // file text comes last, once the model is complete.
    m_shownStyleDeclaration = declaration;
    if (m_displaySelectorType != StyleDeclarationRule)
        reloadRuleList(1);
    applyContentToFile(file);
    return declaration;
}

StyleDeclarationPtr CSSOutlineDelegate::createSelectorBodyInMediaAfterAt(const QString &selector, const QString &body,
                                                                          const StyleDeclarationPtr &media,
                                                                          const StyleDeclarationPtr &afterAt)
{
    // The file comes from the block; a null block, or one without a file, creates nothing.
    File *file = media ? media->parentFile() : nullptr;
    if (!file)
        return nullptr;
    QList<StyleDeclarationPtr> list = styleDeclarationsOf(file);
    // The block's items are read before the insertion, so they describe the block as it stood.
    const QList<StyleDeclarationPtr> children = file->getMediaChildren(*media);
    const QString text = selector + QStringLiteral(" {") + body + u'}';
    if (const DOMCSSRulePtr live = domCSSRuleByStyleDeclaration(media)) {
        // After the nearest earlier rule of the block that the page has.
        int index = 0;
        // Inside the page's block rule, the new rule goes after the nearest item at or before
        // afterAt that has a rule there. With items [a, b, c], an afterAt of c with no rule, and b
        // at 1, it goes to 2. A null or foreign afterAt puts it first in the block.
        for (qsizetype i = children.indexOf(afterAt); i >= 0; --i) {
            const DOMCSSRulePtr rule = domCSSRuleByStyleDeclaration(children.at(i));
            if (rule && live->indexOfRule(rule) >= 0) {
                index = live->indexOfRule(rule) + 1;
                break;
            }
        }
        const DOMCSSInsertion inserted = live->insertRule(text, index);
        if (!inserted) {
            // The refusal shows the rule indented and on a line of its own, as it would stand
            // inside the block.
            alertDomException(inserted, u'\n' + AppConfig::getInstance()->indent() + text + u'\n');
            return nullptr;
        }
    } else {
        // A block with no rule in the page still gets the item in the model and the text.
        QM_INFO(QStringLiteral("%1 has no rule in the page; the rule goes into the file only").arg(media->selector()));
    }
    const StyleDeclarationPtr child = newDeclaration(RuleType::Style, selector, body, file, true);
    // After the anchor and, for a block nested there, after its items.
    qsizetype anchor = afterAt && children.contains(afterAt) ? list.indexOf(afterAt) : list.indexOf(media);
    // When afterAt is a nested block, the anchor moves down through the last item of each nested
    // level. For a @supports at 5 whose items sit at 6 and 7, with 7 a Style item, the new item
    // goes in at 8.
    if (afterAt && children.contains(afterAt) && afterAt->type() != RuleType::Style) {
        QList<StyleDeclarationPtr> inner = file->getMediaChildren(*afterAt);
        while (!inner.isEmpty()) {
            const StyleDeclarationPtr last = inner.last();
            anchor = std::max(anchor, list.indexOf(last));
            inner = last->type() == RuleType::Style ? QList<StyleDeclarationPtr>() : file->getMediaChildren(*last);
        }
    }
    list.insert(anchor + 1, child);
    // Gives the new item its number among the block's items. The block is flagged as modified too,
    // because its text changes.
    renumberChildren(list, media);
    file->setStyleDeclarations(list);
    media->setModified(true);
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, child] { doRemoveSelector(child); });
    // The block, not the new item, becomes the shown entry.
    m_shownStyleDeclaration = media;
    if (m_displaySelectorType != StyleDeclarationRule)
        reloadRuleList(2);
    applyContentToFile(file);
    return child;
}

StyleDeclarationPtr CSSOutlineDelegate::createBlock(int type, const QString &selector, const InnerSelectors &inner, File *file,
                                                    const StyleDeclarationPtr &afterAt, const QString &shown)
{
    // The caller must pass a non-null file; both callers check for one. The whole block, items
    // included, goes into the page as one rule.
    QList<StyleDeclarationPtr> list = styleDeclarationsOf(file);
    const QString body = innerText(inner);
    // An empty block goes in as it is.
    if (!insertIntoPage(file, selector + QStringLiteral(" {") + body + u'}', afterAt, shown))
        return nullptr;
    const StyleDeclarationPtr block = newDeclaration(type, selector, body, file, false);
    qsizetype at = modelIndexAfter(list, afterAt);
    block->setStyleIndex(at);
    list.insert(at, block);
    // Items of a keyframes block are Keyframe items; those of any other block are Style items.
    const int childType = type == RuleType::Keyframes ? RuleType::Keyframe : RuleType::Style;
    // The pre-increment puts each item directly after the block or after the item before it: a
    // block at 3 with two entries gets them at 4 and 5.
    for (const QVariantMap &entry : inner)
        list.insert(++at, newDeclaration(childType, entry.value(QStringLiteral("selector")).toString(),
                                         entry.value(QStringLiteral("body")).toString(), file, true));
    renumberChildren(list, block);
    file->setStyleDeclarations(list);
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, block] { doRemoveSelector(block); });
    // The shown item is left to the caller to set.
    if (m_displaySelectorType != StyleDeclarationRule)
        reloadRuleList(2);
    applyContentToFile(file);
    return block;
}

StyleDeclarationPtr CSSOutlineDelegate::createMediaSelector(const QString &selector, const InnerSelectors &inner, File *file,
                                                            const StyleDeclarationPtr &afterAt)
{
    if (!file)
        return nullptr;
    // An existing top-level block with the same selector, in any case, is refused unless an "Add
    // To Responsive" insert is pending.
    const StyleDeclarationPtr same = topLevelWithSelector(styleDeclarationsOf(file), selector);
    if (same && !m_responsiveInsertPending) {
        alertOK(QStringLiteral("\"%1\"\nis Already exists.").arg(selector));
        return nullptr;
    }
    if (same) {
        // "Add To Responsive": the rules go into the block there is.
        m_responsiveInsertPending = false;
        // The block's items are read again for each entry, so every new rule follows the one added
        // just before it. Each added rule records its own undo step, and the first failure ends
        // the loop with null.
        for (const QVariantMap &entry : inner) {
            const QList<StyleDeclarationPtr> children = file->getMediaChildren(*same);
            if (!createSelectorBodyInMediaAfterAt(entry.value(QStringLiteral("selector")).toString(),
                                                  entry.value(QStringLiteral("body")).toString(), same,
                                                  children.isEmpty() ? nullptr : children.last()))
                return nullptr;
        }
        m_shownStyleDeclaration = same;
        return same;
    }
    // The refusal text for a media block is its selector.
    const StyleDeclarationPtr block = createBlock(RuleType::Media, selector, inner, file, afterAt, selector);
    if (block)
        m_shownStyleDeclaration = block;
    return block;
}

StyleDeclarationPtr CSSOutlineDelegate::createKeyframesSelector(const QString &selector, const InnerSelectors &inner, File *file,
                                                                const StyleDeclarationPtr &afterAt)
{
    if (!file)
        return nullptr;
    // After an unprefixed block, its "-webkit-" twin is the anchor.
    StyleDeclarationPtr anchor = afterAt;
    // A block whose selector does not start with "@-" counts as unprefixed. For "@keyframes fade"
    // with a twin "@-webkit-keyframes fade", the twin becomes the anchor.
    if (anchor && anchor->type() == RuleType::Keyframes && !anchor->selector().startsWith(QLatin1String("@-"))) {
        for (const StyleDeclarationPtr &twin : file->keyframesDeclarationsWithSameName(*anchor)) {
            if (!twin->isRemoved() && twin->selector().startsWith(QLatin1String("@-webkit"))) {
                anchor = twin;
                break;
            }
        }
    }
    // Every "-webkit-" is taken out for messages: "@-webkit-keyframes fade" is shown as
    // "@keyframes fade".
    const QString shown = QString(selector).remove(QStringLiteral("-webkit-"));
    // The duplicate test uses the full selector, prefix included.
    if (topLevelWithSelector(styleDeclarationsOf(file), selector)) {
        alertOK(QStringLiteral("\"%1\"\nis Already exists.").arg(shown));
        return nullptr;
    }
    const StyleDeclarationPtr block = createBlock(RuleType::Keyframes, selector, inner, file, anchor, shown);
    // The timeline is refreshed whether or not a block was made.
    refreshTimeline();
    return block;
}

StyleDeclarationPtr CSSOutlineDelegate::doAddSelector(const SelectorRequest &request)
{
    File *file = request.selectedFile;
    InspectUndoManager *undo = undoManager();
    const StyleDeclarationPtr anchor = request.anchor;
    File *anchorFile = anchor ? anchor->parentFile() : nullptr;
    // owner is the block holding the anchor, or null when the anchor is top-level or has no file.
    const StyleDeclarationPtr owner = anchor && anchor->isInBraket() && anchorFile ? anchorFile->getMediaOwner(*anchor) : nullptr;
    StyleDeclarationPtr created;
    switch (request.type) {
    case SelectorRequest::StyleRule: {
        QString body = request.presetBody;
        // A copy with declarations sets the body from its first declaration, written out with the
        // file's writer settings and the configured indent.
        if (request.cssCopyInfo && !request.cssCopyInfo->declarations().isEmpty()) {
            if (undo)
                undo->setActionName(QStringLiteral("Duplicate Selector"));
            StyleSheetWriter writer(StyleSheetWriterSettings::fromConfig(settingsOf(file)));
            body = writer.generatePropertyText(*request.cssCopyInfo->declarations().first(), AppConfig::getInstance()->indent());
        } else if (undo) {
            undo->setActionName(QStringLiteral("Insert Selector"));
        }
        // A style rule asked for inside a keyframes block is not made, and the result stays null.
        if (owner && owner->type() == RuleType::Keyframes)
            break;
        // Inside a block, the rule follows the anchor there. A media anchor, when nothing is being
        // copied, takes the rule as its first item. Any other case makes a top-level rule after
        // the anchor.
        if (owner)
            created = createSelectorBodyInMediaAfterAt(request.selectorName, body, owner, anchor);
        else if (anchor && anchor->type() == RuleType::Media && !request.cssCopyInfo)
            created = createSelectorBodyInMediaAfterAt(request.selectorName, body, anchor, nullptr);
        else
            created = createSelector(request.selectorName, body, file, anchor);
        break;
    }
    case SelectorRequest::MediaRule: {
        InnerSelectors inner;
        if (request.cssCopyInfo) {
            // Only the in-block items of the copy become the new block's rules.
            for (const StyleDeclarationPtr &declaration : request.cssCopyInfo->declarations()) {
                if (declaration->isInBraket())
                    inner.append({{QStringLiteral("selector"), declaration->selector()}, {QStringLiteral("body"), declaration->body()}});
            }
        } else {
            // Without a copy, the block starts with one rule, "body" with a white background.
            inner.append({{QStringLiteral("selector"), QStringLiteral("body")},
                          {QStringLiteral("body"), QStringLiteral("background-color:#FFFFFF;")}});
        }
        // An anchor inside a block puts the new block after that block.
        created = createMediaSelector(request.selectorName, inner, file, owner ? owner : anchor);
        if (created && undo)
            undo->setActionName(QStringLiteral("Insert Media"));
        break;
    }
    case SelectorRequest::KeyframesRule: {
        if (!file)
            break;
        // Runs of whitespace are collapsed before the name is checked.
        QString name = request.selectorName.simplified();
        if (!AddSelectorViewController::isValidAnimationName(animationName(name))) {
            alertOK(QStringLiteral("\"%1\" is no animation name.").arg(animationName(name)));
            break;
        }
        // A name that another block uses, whatever its prefix, gets "_copy".
        const auto taken = [file](const QString &candidate) {
            const QString wanted = animationName(candidate);
            const QList<StyleDeclarationPtr> blocks = file->keyframesDeclarations();
            return std::any_of(blocks.cbegin(), blocks.cend(), [&wanted](const StyleDeclarationPtr &d) {
                return !d->isRemoved() && animationName(d->selector()).compare(wanted, Qt::CaseInsensitive) == 0;
            });
        };
        while (taken(name))
            name += QStringLiteral("_copy");
        // Blocks of that name that were removed go for good, with undo.
        const QList<StyleDeclarationPtr> before = styleDeclarationsOf(file);
        QList<StyleDeclarationPtr> purged;
        for (const StyleDeclarationPtr &block : file->keyframesDeclarations()) {
            // Here the names must match exactly, case included. The in-block items that follow
            // each such block in the list go with it.
            if (!block->isRemoved() || animationName(block->selector()) != animationName(name))
                continue;
            purged.append(block);
            for (qsizetype i = before.indexOf(block) + 1; i < before.size() && before.at(i)->isInBraket(); ++i)
                purged.append(before.at(i));
        }
        if (!purged.isEmpty()) {
            QList<StyleDeclarationPtr> kept = before;
            for (const StyleDeclarationPtr &gone : std::as_const(purged))
                kept.removeOne(gone);
            // Undo puts back the whole list as it was. The file is held through a QPointer, so the
            // undo does nothing once the file is gone.
            file->setStyleDeclarations(kept);
            QPointer<File> target = file;
            if (undo)
                undo->prepareWithInvocationTarget(this, [target, before] {
                    if (target)
                        target->setStyleDeclarations(before);
                });
        }
        InnerSelectors keyframes = request.presetKeyframes;
        // Without preset frames, the block gets empty 0% and 100% frames.
        if (keyframes.isEmpty())
            keyframes = {{{QStringLiteral("selector"), QStringLiteral("0%")}, {QStringLiteral("body"), QString()}},
                         {{QStringLiteral("selector"), QStringLiteral("100%")}, {QStringLiteral("body"), QString()}}};
        created = createKeyframesSelector(name, keyframes, file, owner ? owner : anchor);
        if (!created)
            break;
        if (undo)
            undo->setActionName(QStringLiteral("Insert Keyframes"));
        // The class that plays the animation follows the block.
        createSelector(u'.' + animationName(name), generateAnimationTriggerBody(*created), file, created);
        break;
    }
    default:
        break;
    }
    // This overrides whatever the create functions set as shown; for keyframes, the block is shown
    // rather than the class made after it.
    m_shownStyleDeclaration = created;
    return created;
}

StyleDeclarationPtr CSSOutlineDelegate::doAddSelectorInParentAfterAtInnerSelectors(const StyleDeclarationPtr &templateDeclaration,
                                                                                    File *parentFile,
                                                                                    const StyleDeclarationPtr &parentBlock,
                                                                                    const StyleDeclarationPtr &afterAt,
                                                                                    const InnerSelectors &inner)
{
    // Makes an item like the template. A template of null creates nothing.
    if (!templateDeclaration)
        return nullptr;
    const int type = templateDeclaration->type();
    // A file with no parent block means a top-level item.
    if (parentFile && !parentBlock) {
        if (type == RuleType::Media)
            return createMediaSelector(templateDeclaration->selector(), inner, parentFile, afterAt);
        if (type == RuleType::Keyframes) {
            QString selector = templateDeclaration->selector();
            // "@keyframes spin" becomes "@-webkit-keyframes spin"; a selector already starting
            // with "@-webkit-" is kept as it is.
            if (!selector.startsWith(QLatin1String("@-webkit-")))
                selector.replace(QStringLiteral("@keyframes"), QStringLiteral("@-webkit-keyframes"));
            return createKeyframesSelector(selector, inner, parentFile, afterAt);
        }
        // Other top-level items take the template's body as generateBodyForDom writes it.
        return createSelector(templateDeclaration->selector(), templateDeclaration->generateBodyForDom(), parentFile, afterAt);
    }
    // With neither a file nor a parent block, there is nowhere to put the item.
    if (!parentBlock)
        return nullptr;
    if (type == RuleType::Style || type == RuleType::MediaStyle)
        return createSelectorBodyInMediaAfterAt(templateDeclaration->selector(), templateDeclaration->generateBodyForDom(),
                                                parentBlock, afterAt);
    // A frame is made fresh, given the block's file, and added through doAddKeyframeTo. Template
    // types not handled here give null.
    if (type == RuleType::Keyframe) {
        const StyleDeclarationPtr keyframe = createNewKeyframe(templateDeclaration->selector());
        keyframe->setParentFile(parentBlock->parentFile());
        return doAddKeyframeTo(parentBlock, keyframe, templateDeclaration->generateBodyForDom());
    }
    return nullptr;
}

// --- Removing -------------------------------------------------------------------------------------

namespace {

// One item taken out: with the items of its block and its rule in the page.
struct RemovedItem
{
    // The declaration and every item nested under it, which are flagged together.
    StyleDeclarationPtr declaration;
    QList<StyleDeclarationPtr> children;
    // Null when the item has no rule in the page; such an item goes from the model only.
    DOMCSSRulePtr rule;
    // Where the rule stood: its block's rule (null for its sheet), its index there.
    DOMCSSRulePtr parent;
    // Stays -1 until the rule is actually deleted from the page, and is then used by undo to put
    // it back in the same place.
    int index = -1;
};

void setRemoved(const RemovedItem &item, bool removed)
{
    // Every change is also flagged as modified, so the write-back rewrites the text around the
    // affected items.
    item.declaration->setRemoved(removed);
    item.declaration->setModified(true);
    for (const StyleDeclarationPtr &child : item.children) {
        child->setRemoved(removed);
        child->setModified(true);
    }
}

} // namespace

void CSSOutlineDelegate::doRemoveSelector(const StyleDeclarationPtr &declaration)
{
    File *file = declaration ? declaration->parentFile() : nullptr;
    // An item that is already removed is left alone, so removing it twice changes nothing.
    if (!file || declaration->isRemoved())
        return;
    styleDeclarationsOf(file);
    // Taken now so that, after the removal, the owner can be flagged as modified and shown.
    const StyleDeclarationPtr owner = declaration->isInBraket() ? file->getMediaOwner(*declaration) : nullptr;
    // A keyframes block goes with every block of its name.
    QList<StyleDeclarationPtr> targets{declaration};
    if (declaration->type() == RuleType::Keyframes) {
        for (const StyleDeclarationPtr &twin : file->keyframesDeclarationsWithSameName(*declaration)) {
            if (twin != declaration && !twin->isRemoved())
                targets.append(twin);
        }
    }
    QList<RemovedItem> items;
    for (const StyleDeclarationPtr &target : std::as_const(targets)) {
        // A block goes with its items and those of the blocks nested in it.
        QList<StyleDeclarationPtr> inside;
        // A queue walk that opens only media, keyframes and supports items. The children of each
        // opened block join both the list to flag and the queue, so items of nested blocks are
        // gathered as well.
        for (QList<StyleDeclarationPtr> blocks{target}; !blocks.isEmpty();) {
            const StyleDeclarationPtr block = blocks.takeFirst();
            if (block->type() != RuleType::Media && block->type() != RuleType::Keyframes && block->type() != RuleType::Supports)
                continue;
            const QList<StyleDeclarationPtr> children = file->getMediaChildren(*block);
            inside += children;
            blocks += children;
        }
        // The page rule is looked up while the rule is still in the page.
        items.append({target, inside, domCSSRuleByStyleDeclaration(target), nullptr, -1});
    }
    // The page first: a refusal leaves everything as it was.
    QList<std::pair<DOMCSSRulePtr, std::pair<DOMCSSRulePtr, int>>> deleted;
    const DOMCSSStyleSheetPtr sheet = styleSheetWithFile(file);
    for (RemovedItem &item : items) {
        if (!item.rule) {
            QM_INFO(QStringLiteral("%1 has no rule in the page; it goes from the file only").arg(item.declaration->selector()));
            continue;
        }
        const DOMCSSRulePtr parent = item.rule->parentRule();
        const DOMCSSStyleSheetPtr parentSheet = item.rule->parentStyleSheet();
        // The index is taken in the rule's parent block, or else in its sheet. A rule found in
        // neither is skipped, and its item keeps an index of -1.
        const int index = parent ? parent->indexOfRule(item.rule) : parentSheet ? parentSheet->indexOfRule(item.rule) : -1;
        if (index < 0)
            continue;
        const DOMCSSInsertion done = parent ? parent->deleteRule(index) : parentSheet->deleteRule(index);
        if (!done) {
            // Put back what went, without a trace.
            for (auto it = deleted.crbegin(); it != deleted.crend(); ++it) {
                const auto &[rule, where] = *it;
                if (where.first)
                    where.first->insertRule(rule, where.second);
                else if (sheet)
                    sheet->insertRule(rule, where.second);
            }
            alertDomException(done, item.rule->cssText());
            // The model and the text are untouched, because nothing has been flagged yet.
            return;
        }
        deleted.append({item.rule, {parent, index}});
        item.parent = parent;
        item.index = index;
    }
    // Items are flagged only after every page deletion has succeeded.
    for (const RemovedItem &item : std::as_const(items))
        setRemoved(item, true);
    // The owner's text loses the item, so it is written again.
    if (owner)
        owner->setModified(true);
    if (InspectUndoManager *undo = undoManager()) {
        // Undo puts the items back in their original order; each is unflagged before its rule
        // returns to the page.
        undo->prepareWithInvocationTarget(this, [this, items, owner] {
            // Back into the page one at a time, each after the item before it.
            QList<DOMCSSRulePtr> inserted;
            for (const RemovedItem &item : items) {
                setRemoved(item, false);
                if (!item.rule)
                    continue;
                File *itemFile = item.declaration->parentFile();
                // The file's current list, or an empty one when the file has none.
                const QList<StyleDeclarationPtr> list = itemFile->styleDeclarations().value_or(QList<StyleDeclarationPtr>());
                DOMCSSInsertion done;
                if (!list.contains(item.declaration)) {
                    // An item of a model the text was read again over (typed
                    // into since) has no place in the model there is: its
                    // rule goes back where it stood, the page being as the
                    // removal left it (#84).
                    const DOMCSSStyleSheetPtr liveSheet = styleSheetWithFile(itemFile);
                    done = item.parent ? item.parent->insertRule(item.rule, item.index)
                           : liveSheet ? liveSheet->insertRule(item.rule, item.index)
                                       : DOMCSSInsertion::failure(3, QString());
                } else if (owner) {
                    // Within the owner's page rule, the rule goes after the nearest earlier
                    // sibling that has a rule there, or first. An owner with no page rule gives a
                    // failure that alertDomException shows as the cannot-insert message.
                    const DOMCSSRulePtr live = domCSSRuleByStyleDeclaration(owner);
                    const QList<StyleDeclarationPtr> siblings = itemFile->getMediaChildren(*owner);
                    int index = 0;
                    for (qsizetype i = siblings.indexOf(item.declaration) - 1; live && i >= 0; --i) {
                        const DOMCSSRulePtr rule = domCSSRuleByStyleDeclaration(siblings.at(i));
                        if (rule && live->indexOfRule(rule) >= 0) {
                            index = live->indexOfRule(rule) + 1;
                            break;
                        }
                    }
                    done = live ? live->insertRule(item.rule, index) : DOMCSSInsertion::failure(3, QString());
                } else if (const DOMCSSStyleSheetPtr liveSheet = styleSheetWithFile(itemFile)) {
                    // A top-level item goes after the nearest earlier kept top-level item in the
                    // page, or after the sheet's leading statements.
                    const StyleDeclarationPtr before = topLevelBefore(list, list.indexOf(item.declaration));
                    done = liveSheet->insertRule(item.rule, before ? liveIndexAfter(itemFile, before) : liveIndexAfter(itemFile, nullptr));
                } else {
                    done = DOMCSSInsertion::failure(3, QString());
                }
                if (!done) {
                    // On a failure, the rules already put back in this undo are taken out again
                    // and every item is flagged removed once more. The redo step is then not
                    // recorded.
                    for (const DOMCSSRulePtr &rule : std::as_const(inserted)) {
                        if (const DOMCSSRulePtr parent = rule->parentRule())
                            parent->removeRuleByRule(rule);
                        else if (const DOMCSSStyleSheetPtr parentSheet = rule->parentStyleSheet())
                            parentSheet->removeRuleByRule(rule);
                    }
                    for (const RemovedItem &each : items)
                        setRemoved(each, true);
                    alertDomException(done, item.rule->cssText());
                    return;
                }
                inserted.append(item.rule);
                // Binds the item to its page rule again.
                keepLiveRule(item.declaration, item.rule);
                // The engine's text of a rule whose shorthand is written with
                // var() beside another longhand of it leaves those longhands
                // empty: the page takes the rule's declarations from the
                // sheet's text, which holds the rule again.
                if (item.rule->cssText().contains(QLatin1String(": ;"))
                    && takesText(StyleSheetWriterSettings::fromConfig(settingsOf(itemFile)), itemFile))
                    sheetTextChanged(itemFile);
            }
            // Records the redo step and writes the text back. The first item is the declaration
            // that was asked for, and the redo removes its twins with it again.
            redoCreateSelector(items.first().declaration, items.first().children);
        });
    }
    // The animation is replayed now that its keyframes are gone.
    if (declaration->type() == RuleType::Keyframes)
        replayAnimation(animationName(declaration->selector()));
    // When the removed item was shown, its owner is shown instead; for a top-level item this is
    // null.
    if (m_shownStyleDeclaration == declaration)
        m_shownStyleDeclaration = owner;
    applyContentToFile(file);
    if (m_displaySelectorType != StyleDeclarationRule)
        reloadRuleList(1);
    if (declaration->type() == RuleType::Keyframes)
        refreshTimeline();
}

// Undoes a removal in the model: it records a removal as the next undo, clears the removed flags,
// and writes the text back.
void CSSOutlineDelegate::redoCreateSelector(const StyleDeclarationPtr &declaration, const QList<StyleDeclarationPtr> &children)
{
    File *file = declaration ? declaration->parentFile() : nullptr;
    if (!file)
        return;
    if (InspectUndoManager *undo = undoManager())
        undo->prepareWithInvocationTarget(this, [this, declaration] { doRemoveSelector(declaration); });
    declaration->setModified(true);
    declaration->setRemoved(false);
    for (const StyleDeclarationPtr &child : children)
        child->setRemoved(false);
    if (declaration->type() == RuleType::Keyframes)
        replayAnimation(animationName(declaration->selector()));
    if (declaration->isInBraket()) {
        // The owning block is flagged as modified, so its text takes the item back.
        if (const StyleDeclarationPtr owner = file->getMediaOwner(*declaration))
            owner->setModified(true);
    }
    m_shownStyleDeclaration = declaration;
    if (m_displaySelectorType != StyleDeclarationRule)
        reloadRuleList(2);
    applyContentToFile(file);
    if (declaration->type() == RuleType::Keyframes)
        refreshTimeline();
}

void CSSOutlineDelegate::doRemoveSelectorByStyleDeclaration(const StyleDeclarationPtr &declaration)
{
    if (!declaration)
        return;
    // A single frame is removed through its keyframes block; a frame without an owner is left as
    // it is. Every other item goes through doRemoveSelector.
    if (declaration->type() == RuleType::Keyframe) {
        File *file = declaration->parentFile();
        if (const StyleDeclarationPtr owner = file ? file->getMediaOwner(*declaration) : nullptr)
            doRemoveKeyframeFrom(owner, declaration);
        return;
    }
    doRemoveSelector(declaration);
}

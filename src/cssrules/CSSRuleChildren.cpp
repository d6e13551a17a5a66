// CSSRule: the child rows of a rules-outline row, built on first demand.

#include "CSSRule.h"

#include "platform/foundation/Log.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleDeclaration.h"
#include "stylesheet/StringVendarPrefix.h"
#include "stylesheet/VendarPrefixSettings.h"
#include "workspace/File.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

using StringVendarPrefix::formalPropertyName;

// The number at the start of a keyframe's key ("12.5%" gives 12.5); keys
// without one sort first.
double keyNumber(const QString &key)
{
    // For "12.5%" the scan stops at '%', giving 12.5. For "from" nothing is scanned, the
    // conversion fails, and the result is -1.
    qsizetype end = 0;
    while (end < key.size() && (key.at(end).isDigit() || key.at(end) == u'.' || key.at(end) == u'-'))
        ++end;
    bool ok = false;
    const double number = key.left(end).toDouble(&ok);
    return ok ? number : -1;
}

// Maps "from" and "to" to "0%" and "100%" so that file selectors compare equal to percentage keys.
QString keyOfSelector(const QString &selector)
{
    if (selector == QLatin1String("from"))
        return QStringLiteral("0%");
    if (selector == QLatin1String("to"))
        return QStringLiteral("100%");
    return selector;
}

// Removes every occurrence, case-sensitively, then trims: "1px !important" gives "1px".
QString withoutImportant(QString value)
{
    return value.remove(QLatin1String("!important")).trimmed();
}

bool isKeyframesRule(const CSSRulePtr &row)
{
    return row && row->type() == RuleType::Keyframes;
}

} // namespace

// Parses once and caches the result in m_children; later calls return the cached list unchanged,
// even when it is empty, until reloadChildren or setChildren replaces it.
QList<CSSRulePtr> CSSRule::children()
{
    if (!m_children)
        m_children = parseChildren();
    return *m_children;
}

// Re-parses whether or not a list was cached, so rows created earlier are no longer returned by
// children().
void CSSRule::reloadChildren()
{
    m_children = parseChildren();
}

// The given list is returned by children() exactly as passed: parseChildren is skipped, so these
// rows do not have setFile applied to them here.
void CSSRule::setChildren(const QList<CSSRulePtr> &children)
{
    m_children = children;
}

// A row with no property, or one sitting under a keyframes rule other than itself, is a leaf
// exactly when it has no declaration line.
bool CSSRule::isLeaf() const
{
    const CSSRulePtr owner = ownerRule();
    if (!m_property || (owner && owner.get() != this && isKeyframesRule(owner)))
        return !m_decLine.isNull();
    // Only what the file holds is shown under a declaration (#77): the
    // longhands of a shorthand that splits, the prefixed copies it wrote.
    if (m_property->isShartHand())
        return !m_property->valueMap();
    // A plain declaration expands only when it carries at least one vendor prefix, whether the
    // prefix list is missing or empty.
    return m_property->vendorPrefixes().value_or(QStringList()).isEmpty();
}

QList<CSSRulePtr> CSSRule::parseChildren()
{
    QList<CSSRulePtr> list;
    const CSSRulePtr owner = ownerRule();
    // The first source that applies wins: a property not under a keyframes rule, then computed
    // style, element style, a shorthand read from the page, and a live rule. A row with none of
    // these and no declaration line lists m_rules; any other row gets an empty list.
    if (m_property && !isKeyframesRule(owner))
        list = propertyChildren();
    else if (m_computedStyleDec)
        list = computedStyleChildren();
    else if (m_elementStyleDec)
        list = elementStyleChildren();
    else if (m_rule && m_isShortHand)
        list = liveShorthandChildren();
    else if (m_rule) {
        // A stored file declaration, or a keyframe rule, is read through the file; any other rule
        // is read from the page's text.
        if (m_styleDeclaration || m_rule->type() == DOMCSSRule::KEYFRAME_RULE)
            list = getChildrenFromStyleDeclaration();
        else
            list = liveRuleChildren();
    } else if (m_decLine.isNull()) {
        list = m_rules;
    }
    // Children inherit this row's file, because their own parsing reads it, for example
    // prefixSettingsOf in propertyChildren.
    for (const CSSRulePtr &child : std::as_const(list))
        child->setFile(relatedFile());
    return list;
}

QList<CSSRulePtr> CSSRule::propertyChildren()
{
    QList<CSSRulePtr> list;
    const CSSRulePtr parent = ownerRule();
    // Each generated row takes the enabled state of this declaration and belongs to the rule above
    // it, not to this row; this row is recorded only as its shorthand owner.
    const auto addChild = [&](const QString &name, const QString &value, bool prefixed) {
        auto property = std::make_shared<CSSProperty>(name, value);
        property->setEnabled(m_property->isEnabled());
        property->setVisible(true);
        CSSRulePtr row = initWithCSSProperty(property, parent);
        row->m_isShortHandChild = true;
        row->m_shortHandOwner = shared_from_this();
        row->m_isVenderPrefix = prefixed;
        list.append(row);
    };
    if (m_property->isShartHand()) {
        // A value that does not split (var(), more than the parser reads)
        // has no longhands to show.
        const std::optional<CSSValueMap> values = m_property->valueMap();
        // When the value does not split, the loop runs over an empty list, so values is
        // dereferenced only when it holds a map. Longhands follow shortHandMap's order, and a
        // longhand missing from the map gets an empty value.
        for (const QString &longhand : values ? CSSProperty::shortHandMap().value(m_property->property()) : QStringList())
            addChild(longhand, withoutImportant(values->value(longhand)), false);
        return list;
    }
    // The prefixed copies the file holds of the declaration, each under its
    // own name: a copy itself has none, and none are made up from the
    // project's prefixes (#77).
    const QString formal = m_property->formalName();
    const VendarPrefixSettings settings = prefixSettingsOf(relatedFile());
    for (const QString &prefix : m_property->vendorPrefixes().value_or(QStringList())) {
        QString value = m_property->value();
        // With prefix "-webkit-", "transition-property: transform", and transform prefixed in the
        // file's settings, the child reads "-webkit-transition-property: -webkit-transform".
        if (formal == QLatin1String("transition-property") && settings.isPrefixed(formalPropertyName(value)))
            value = prefix + formalPropertyName(value);
        addChild(prefix + formal, value, true);
    }
    return list;
}

// Builds a level-1 row owned by this row from "name: value" text; it is shared by the
// computed-style and element-style listings.
CSSRulePtr CSSRule::declarationLine(const QString &name, const QString &value)
{
    CSSRulePtr row = initWithPropertyText(name + QStringLiteral(": ") + value);
    row->m_ownerRule = weak_from_this();
    row->m_level = 1;
    row->m_isFirstAssigned = true;
    return row;
}

QList<CSSRulePtr> CSSRule::computedStyleChildren()
{
    QList<CSSRulePtr> list;
    for (int i = 0; i < m_computedStyleDec->length(); ++i) {
        const QString name = m_computedStyleDec->item(i);
        list.append(declarationLine(name, m_computedStyleDec->getPropertyValue(name)));
    }
    return list;
}

QList<CSSRulePtr> CSSRule::elementStyleChildren()
{
    // The inline style text is parsed by a throwaway DeclarationList declaration, so the rows
    // follow that parser's names, values and order rather than the engine's items.
    StyleDeclaration scratch;
    scratch.setType(RuleType::DeclarationList);
    scratch.setBody(m_elementStyleDec->cssText());
    QList<CSSRulePtr> list;
    for (const CSSPropertyPtr &property : scratch.properties())
        list.append(declarationLine(property->property(), property->value()));
    return list;
}

QList<CSSRulePtr> CSSRule::liveRuleChildren()
{
    QList<CSSRulePtr> list;
    // '.' does not cross line breaks, so the match runs from the first "{" to the last "}" on a
    // single line.
    static const QRegularExpression bodyExpression(QStringLiteral("\\{.+\\}"));
    const QRegularExpressionMatch match = bodyExpression.match(m_rule->cssText());
    if (!match.hasMatch() || match.capturedLength() < 5)
        return list;
    const QString matched = match.captured();
    const QStringList pieces = matched.mid(2, matched.size() - 4).split(QStringLiteral("; "));
    QStringList declaredNames;
    for (const QString &piece : pieces)
        declaredNames.append(piece.section(QStringLiteral(": "), 0, 0).trimmed());

    const DOMCSSStyleDeclarationPtr style = m_rule->style();
    if (!style)
        return list;
    // Items of a shorthand, by shorthand name, in order of first appearance.
    QStringList shorthandOrder;
    QHash<QString, QStringList> shorthandValues;
    for (int i = 0; i < style->length(); ++i) {
        const QString name = style->item(i);
        // Items that belong to no declared shorthand become their own rows. The others are grouped
        // under their shorthand, in the order the shorthand first appears.
        const QString shorthand = getPropertyShorthand(name, declaredNames);
        if (shorthand.isEmpty()) {
            CSSRulePtr row = initWithPropertyText(name + QStringLiteral(": ") + style->getPropertyValue(name));
            row->m_ownerRule = weak_from_this();
            list.append(row);
            continue;
        }
        if (!shorthandValues.contains(shorthand))
            shorthandOrder.append(shorthand);
        shorthandValues[shorthand].append(style->getPropertyValue(name));
    }
    for (const QString &shorthand : std::as_const(shorthandOrder)) {
        CSSRulePtr row = initWithShortHand(shorthand, m_rule);
        std::optional<QString> value;
        // The shorthand row takes the text of the first piece named after the shorthand, or after
        // one of its longhands. Only when there is no such piece are the engine's longhand values
        // joined with spaces instead.
        for (const QString &piece : pieces) {
            const qsizetype separator = piece.indexOf(QStringLiteral(": "));
            if (separator < 0)
                continue;
            const QString name = piece.left(separator).trimmed();
            if (name == shorthand || getPropertyShorthand(name, declaredNames) == shorthand) {
                value = piece.mid(separator + 2).remove(QLatin1Char(';'));
                break;
            }
        }
        if (!value) {
            QM_DEBUG(QStringLiteral("nil"));
            value = shorthandValues.value(shorthand).join(QLatin1Char(' '));
        }
        row->m_decLine = shorthand + QStringLiteral(": ") + *value;
        row->m_ownerRule = weak_from_this();
        // Keeps the value the row started with alongside its declaration line.
        row->m_backup = *value;
        list.append(row);
    }
    return list;
}

QList<CSSRulePtr> CSSRule::liveShorthandChildren()
{
    // A shorthand read from the page: its longhands as the page has them,
    // never the rule's declarations again.
    QList<CSSRulePtr> list;
    const DOMCSSStyleDeclarationPtr style = m_rule->style();
    for (int i = 0; style && i < style->length(); ++i) {
        const QString name = style->item(i);
        // Keeps only the page items that belong to this row's shorthand; the new rows share this
        // row's owner rule.
        if (getPropertyShorthand(name, {m_shortHandName}) != m_shortHandName)
            continue;
        CSSRulePtr row = initWithPropertyText(name + QStringLiteral(": ") + style->getPropertyValue(name));
        row->m_ownerRule = m_ownerRule;
        row->m_isShortHandChild = true;
        row->m_shortHandOwner = weak_from_this();
        list.append(row);
    }
    return list;
}

QList<CSSRulePtr> CSSRule::getChildrenFromStyleDeclaration()
{
    QList<CSSRulePtr> list;
    const CSSRulePtr self = shared_from_this();
    switch (m_rule->type()) {
    case DOMCSSRule::KEYFRAMES_RULE: {
        // The file's keyframe blocks are read only when both the file and this rule's declaration
        // exist; otherwise the page keyframes get no file declaration.
        const QList<StyleDeclarationPtr> keyframes = relatedFile() && m_styleDeclaration
            ? relatedFile()->getMediaChildren(*m_styleDeclaration)
            : QList<StyleDeclarationPtr>();
        const DOMCSSRuleList rules = m_rule->cssRules();
        for (int i = 0; i < rules.length(); ++i) {
            CSSRulePtr row = initWithRule(rules.item(i));
            row->m_ownerRule = self;
            row->m_animationOwner = self;
            const QString key = row->propName();
            // No break: when two file blocks map to the same key, the later one is the one kept.
            for (const StyleDeclarationPtr &keyframe : keyframes) {
                if (keyOfSelector(keyframe->selector()) == key)
                    row->m_styleDeclaration = keyframe;
            }
            list.append(row);
        }
        // For page keys "50%" and "0%" the order becomes "0%", "50%". Keys with no leading number
        // sort first as -1, and the stable sort keeps page order among equal keys.
        std::stable_sort(list.begin(), list.end(), [](const CSSRulePtr &a, const CSSRulePtr &b) {
            return keyNumber(a->propName()) < keyNumber(b->propName());
        });
        return list;
    }
    case DOMCSSRule::KEYFRAME_RULE: {
        if (!m_styleDeclaration)
            return list;
        const DOMCSSStyleDeclarationPtr style = m_rule->style();
        const QList<CSSPropertyPtr> &properties = m_styleDeclaration->properties();
        for (qsizetype index = 0; index < properties.size(); ++index) {
            const CSSPropertyPtr &property = properties.at(index);
            // The page holds one value for the declarations of a name that
            // the engine takes for one ("-webkit-mask-position" and
            // "mask-position"): the last of them in the file shows it, the
            // others show their own, each under its name (#72).
            const bool overridden = std::any_of(properties.cbegin() + index + 1, properties.cend(), [&property](const CSSPropertyPtr &later) {
                return !later->isRemoved() && later->formalName() == property->formalName();
            });
            // Otherwise only what the page holds is listed.
            bool live = overridden;
            for (int i = 0; style && i < style->length() && !live; ++i) {
                QString name = style->item(i);
                // The prefix is removed before comparing, so the page item "-webkit-mask-position"
                // matches a file declaration of "mask-position".
                name.remove(QLatin1String("-webkit-"));
                live = name == property->formalName();
            }
            // A shorthand is no item of its own: the engine folds its longhands back.
            if (!live && style && !style->getPropertyValue(property->formalName()).isEmpty())
                live = true;
            if (!live)
                continue;
            // Under the name and with the value the file gives it: the
            // engine's serialisation reorders and respaces it, and an editor
            // starting from that would write its order over the file's.
            CSSRulePtr row = initWithPropertyText(property->property() + QStringLiteral(": ") + property->value());
            // Rows take this keyframe's owner rather than this row, and keep the file's property,
            // so edits land on the file declaration.
            row->m_ownerRule = m_ownerRule;
            row->m_animationOwner = self;
            row->m_property = property;
            list.append(row);
        }
        return list;
    }
    case DOMCSSRule::MEDIA_RULE: {
        const DOMCSSRuleList rules = m_rule->cssRules();
        for (int i = 0; i < rules.length(); ++i) {
            CSSRulePtr row = initWithRule(rules.item(i));
            row->m_ownerRule = self;
            row->m_mediaOwner = self;
            // Prepending reverses the page order: rules a, b, c are listed as c, b, a.
            list.prepend(row);
        }
        return list;
    }
    default:
        break;
    }
    const CSSRulePtr mediaRow = mediaOwner();
    if (!mediaRow) {
        // Outside a media block, the rows list the owner's stored declaration (or this row's, when
        // there is no owner), skipping hidden and removed properties. Each row is owned by that
        // owner.
        const CSSRulePtr owner = ownerRule() ? ownerRule() : self;
        if (!owner->m_styleDeclaration)
            return list;
        for (const CSSPropertyPtr &property : owner->m_styleDeclaration->properties()) {
            if (property->isVisible() && !property->isRemoved())
                list.append(initWithCSSProperty(property, owner));
        }
        return list;
    }
    if (!m_styleDeclaration)
        return list;
    for (const CSSPropertyPtr &property : m_styleDeclaration->properties()) {
        if (!property->isVisible() || property->isRemoved())
            continue;
        // Inside a media block, each row is owned by this row and inherits its media owner.
        CSSRulePtr row = initWithCSSProperty(property, self);
        row->m_mediaOwner = mediaRow;
        list.append(row);
    }
    return list;
}

/*
 * A CSSOM style declaration kept as cssText plus two lazily built lists. One list holds the
 * declarations as the text names them. The other holds the items indexed by length() and item(),
 * which the engine may supply separately through resetFromEngine. Each edit updates both lists and
 * reserializes cssText from the text list, then sends a JSON command naming the parent rule, when
 * there is one. Names are lowercased except custom properties, and mapped to the engine's own name
 * when the document has engine queries. Without them, names stay as given and values are not
 * checked.
 */
#include "DOMCSSStyleDeclaration.h"

#include "DOMCSSRule.h"
#include "DOMCSSStyleSheet.h"
#include "DOMStyleSheetList.h"

#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMStrings.h"

#include <QJsonObject>

#include <algorithm>

// Commands (DOMStyleSheetList's handler):
//   {"op": "setProperty", "rule": id, "name", "value", "priority"}
//   {"op": "removeProperty", "rule": id, "name"}
//   {"op": "setStyleText", "rule": id, "text"}

DOMCSSStyleDeclaration::DOMCSSStyleDeclaration(std::weak_ptr<DOMDocument> document) : m_document(std::move(document))
{
}

std::shared_ptr<DOMCSSRule> DOMCSSStyleDeclaration::parentRule() const
{
    return m_parentRule ? m_parentRule->shared_from_this() : nullptr;
}

QString DOMCSSStyleDeclaration::normalizedName(const QString &name)
{
    const QString trimmed = name.trimmed();
    // Custom properties are case-sensitive and kept as written, while "  Color " becomes "color".
    return trimmed.startsWith(QLatin1String("--")) ? trimmed : DOMStrings::asciiLower(trimmed);
}

int DOMCSSStyleDeclaration::indexIn(const QList<DOMCSSDeclaration> &list, const QString &name)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).name == name)
            return i;
    }
    return -1;
}

const QList<DOMCSSDeclaration> &DOMCSSStyleDeclaration::textEntries() const
{
    // Both lists are caches filled on first read, and resetFromEngine empties the text one so it
    // is parsed again from the new cssText.
    if (!m_textEntries)
        m_textEntries = DOMCSSParser::parseDeclarations(m_cssText);
    return *m_textEntries;
}

const QList<DOMCSSDeclaration> &DOMCSSStyleDeclaration::items() const
{
    // Unless the engine supplied its own list, the items are the text's declarations.
    if (!m_items)
        m_items = textEntries();
    return *m_items;
}

int DOMCSSStyleDeclaration::length() const
{
    return int(items().size());
}

QString DOMCSSStyleDeclaration::item(int index) const
{
    const QList<DOMCSSDeclaration> &list = items();
    // Out of range gives an empty string, as for item(-1) or item(length()).
    return index >= 0 && index < list.size() ? list.at(index).name : QString();
}

const DOMCSSDeclaration *DOMCSSStyleDeclaration::entryNamed(const QString &name) const
{
    const auto find = [this](const QString &key) -> const DOMCSSDeclaration * {
        // An item, or a shorthand as the engine folds its longhands in cssText.
        if (const int at = indexIn(items(), key); at >= 0)
            return &items().at(at);
        if (const int at = indexIn(textEntries(), key); at >= 0)
            return &textEntries().at(at);
        return nullptr;
    };
    const QString key = normalizedName(name);
    if (const DOMCSSDeclaration *entry = find(key))
        return entry;
    const QString listed = engineName(key);
    // A second lookup under the engine's name, such as an alias's standard name; skipped when the
    // name maps to itself.
    return listed != key ? find(listed) : nullptr;
}

QString DOMCSSStyleDeclaration::getPropertyValue(const QString &name) const
{
    const DOMCSSDeclaration *entry = entryNamed(name);
    return entry ? entry->value : QString();
}

QString DOMCSSStyleDeclaration::getPropertyPriority(const QString &name) const
{
    const DOMCSSDeclaration *entry = entryNamed(name);
    return entry ? entry->priority : QString();
}

QString DOMCSSStyleDeclaration::cssText() const
{
    return m_cssText;
}

QString DOMCSSStyleDeclaration::engineName(const QString &name) const
{
    // Empty names and custom properties are never looked up.
    if (name.isEmpty() || name.startsWith(QLatin1String("--")))
        return name;
    DOMDocument *owner = document();
    const std::optional<QString> listed =
        owner && owner->engineQueries() ? owner->engineQueries()->propertyName(name) : std::nullopt;
    // No answer from the engine (nullopt) keeps the name; a non-empty answer replaces it; an empty
    // answer falls through to the prefix rule below, where "-webkit-" is 8 characters long.
    if (!listed)
        return name;
    // The engine lists an alias under its standard name (#64); a "-webkit-"
    // name it does not know is written unprefixed.
    if (!listed->isEmpty())
        return *listed;
    return name.startsWith(QLatin1String("-webkit-")) ? name.mid(8) : name;
}

void DOMCSSStyleDeclaration::setProperty(const QString &name, const QString &value, const QString &priority)
{
    const QString key = engineName(normalizedName(name));
    if (key.isEmpty())
        return;
    const QString trimmed = value.trimmed();
    // An empty value removes a standard property, while a custom property keeps an empty value.
    if (trimmed.isEmpty() && !key.startsWith(QLatin1String("--"))) {
        removeProperty(key);
        return;
    }
    const QString lowerPriority = DOMStrings::asciiLower(priority.trimmed());
    if (!lowerPriority.isEmpty() && lowerPriority != QLatin1String("important"))
        return; // the engine ignores any other priority
    // A value the engine is known to refuse leaves the declaration as it was.
    if (DOMDocument *owner = document(); owner && owner->engineQueries()) {
        // Only a definite "no" refuses, and an unknown answer (nullopt) lets the value through.
        if (const std::optional<bool> known = owner->engineQueries()->knownSupports(key, trimmed); known && !*known)
            return;
    }

    const DOMCSSDeclaration declaration{key, trimmed, lowerPriority};
    // A name already present is replaced in place and keeps its position; a new one goes last. For
    // "color: red; margin: 0", setting color to blue keeps color first.
    QList<DOMCSSDeclaration> list = items();
    QList<DOMCSSDeclaration> text = textEntries();
    if (const int at = indexIn(list, key); at >= 0)
        list[at] = declaration;
    else
        list.append(declaration);
    if (const int at = indexIn(text, key); at >= 0)
        text[at] = declaration;
    else
        text.append(declaration);
    m_items = list;
    // cssText is rebuilt from the text list rather than the items, so shorthands present only in
    // the text stay in it.
    m_cssText = DOMCSSParser::serializeDeclarations(text);
    m_textEntries = text;
    send(QStringLiteral("setProperty"), key, trimmed, lowerPriority);
}

QString DOMCSSStyleDeclaration::removeProperty(const QString &name)
{
    const QString key = engineName(normalizedName(name));
    // The previous value is read before removal and returned whether or not anything was removed;
    // it is empty when the property was not set.
    const QString previous = getPropertyValue(key);
    QList<DOMCSSDeclaration> list = items();
    QList<DOMCSSDeclaration> text = textEntries();
    // When nothing matched, the state is left as it was and no command is sent.
    if (!removeWithParts(key, list, text))
        return previous;
    m_items = list;
    m_cssText = DOMCSSParser::serializeDeclarations(text);
    m_textEntries = text;
    send(QStringLiteral("removeProperty"), key, {}, {});
    return previous;
}

bool DOMCSSStyleDeclaration::removeWithParts(const QString &key, QList<DOMCSSDeclaration> &list,
                                             QList<DOMCSSDeclaration> &text) const
{
    // The engine takes out every longhand of a shorthand, whether the rule
    // names the shorthand or lists it as its parts ("border: none" read back
    // as "border-width: medium; border-style: none; ...").
    std::optional<QStringList> longhands;
    if (!key.startsWith(QLatin1String("--"))) {
        DOMDocument *owner = document();
        if (DOMEngineQueries *engine = owner ? owner->engineQueries() : nullptr)
            longhands = engine->propertyLonghands(key);
    }
    // An entry falls under the key when it is the key, one of the key's longhands, or a shorthand
    // whose every longhand is among the key's. Removing "border" can thus also take "border-top"
    // when the engine lists each of its longhands among border's.
    const auto within = [&](const QString &entryName) {
        if (entryName == key)
            return true;
        // A name with fewer than two longhands is no shorthand, so only the exact name matches.
        if (!longhands || longhands->size() < 2 || entryName.startsWith(QLatin1String("--")))
            return false;
        if (longhands->contains(entryName))
            return true;
        DOMEngineQueries *engine = document()->engineQueries();
        const std::optional<QStringList> own = engine->propertyLonghands(entryName);
        return own && std::all_of(own->cbegin(), own->cend(), [&](const QString &part) { return longhands->contains(part); });
    };
    const auto named = [&](const DOMCSSDeclaration &entry) { return within(entry.name); };
    // Both lists are filtered, and a removal from either one counts.
    return list.removeIf(named) + text.removeIf(named) > 0;
}

void DOMCSSStyleDeclaration::setCssText(const QString &text)
{
    resetFromText(DOMCSSParser::parseDeclarations(text));
    // The text goes to the engine as given, not reserialized, so the engine parses what the caller
    // wrote.
    send(QStringLiteral("setStyleText"), {}, text, {});
}

void DOMCSSStyleDeclaration::resetFromEngine(const QString &cssText, std::optional<QList<DOMCSSDeclaration>> items)
{
    m_cssText = cssText;
    m_textEntries.reset();
    m_items = std::move(items);
}

void DOMCSSStyleDeclaration::resetFromText(const QList<DOMCSSDeclaration> &declarations)
{
    // Later declarations of a name win, as in the engine.
    QList<DOMCSSDeclaration> unique;
    // A repeated name moves to its last place: "color: red; margin: 0; color: blue" leaves margin
    // first, then color blue.
    for (const DOMCSSDeclaration &declaration : declarations) {
        if (const int at = indexIn(unique, declaration.name); at >= 0)
            unique.removeAt(at);
        unique.append(declaration);
    }
    m_items = unique;
    m_textEntries = unique;
    m_cssText = DOMCSSParser::serializeDeclarations(unique);
}

bool DOMCSSStyleDeclaration::isValid(const QString &name, const QString &value)
{
    const QString key = normalizedName(name);
    // Only the first "!important" is stripped before probing, so "red !important" is probed as
    // "red".
    const QString probe = QString(value).remove(QLatin1String("!important")).trimmed();
    bool valid = !probe.isEmpty();
    if (valid) {
        if (DOMDocument *owner = document(); owner && owner->engineQueries()) {
            if (const std::optional<bool> answer = owner->engineQueries()->supports(key, probe))
                valid = *answer;
        }
    }
    // The probe leaves the property unset, whatever the declaration held.
    removeProperty(key);
    return valid;
}

std::optional<bool> DOMCSSStyleDeclaration::takes(const QString &name, const QString &value) const
{
    const QString key = engineName(normalizedName(name));
    const QString probe = QString(value).remove(QLatin1String("!important")).trimmed();
    // An empty name or value is refused without asking the engine; nullopt means there is no
    // engine to ask.
    if (key.isEmpty() || probe.isEmpty())
        return false;
    DOMDocument *owner = document();
    if (!owner || !owner->engineQueries())
        return std::nullopt;
    return owner->engineQueries()->supports(key, probe);
}

DOMDocument *DOMCSSStyleDeclaration::document() const
{
    // The document is only read during the call; whoever shows it holds it.
    if (!m_parentRule)
        return m_document.lock().get();
    const DOMStyleSheetList *list = m_parentRule->styleSheetList();
    return list ? list->document() : nullptr;
}

void DOMCSSStyleDeclaration::send(const QString &op, const QString &name, const QString &value,
                                  const QString &priority)
{
    // Without a parent rule, changes stay in this object and nothing is sent.
    if (!m_parentRule)
        return;
    // The rule id is stored as a double because JSON numbers are doubles.
    QJsonObject command{{QStringLiteral("op"), op}, {QStringLiteral("rule"), double(m_parentRule->ruleId())}};
    if (op == QLatin1String("setStyleText")) {
        command.insert(QStringLiteral("text"), value);
    } else {
        command.insert(QStringLiteral("name"), name);
        if (op == QLatin1String("setProperty")) {
            command.insert(QStringLiteral("value"), value);
            command.insert(QStringLiteral("priority"), priority);
        }
    }
    m_parentRule->sendCommand(command);
}

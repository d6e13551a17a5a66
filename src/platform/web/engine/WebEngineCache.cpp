/*
 * Answers the DOM mirror's synchronous questions about one frame from caches that JSON round trips
 * through WebBridge fill: computed styles, boxes, matched rules, media queries, CSS support,
 * property names, longhands and the element at a point. prefetch first drops what is already known
 * (missing) and what an ask already on its way carries (notAsked). It sends the rest as one
 * request built by questionJson, which records the keys in the order sent, and takeAnswers pairs
 * each reply array with those keys by index. Generation counters captured at ask time let
 * takeAnswers drop answers that a mutation or resize made stale. A question not asked ahead falls
 * back to askNow's blocking round trip, unless a time-out left the page silent; support,
 * condition, property-name and longhand answers are static, shared by every frame's cache.
 */
#include "WebEngineCache.h"

#include "WebBridge.h"
#include "WebFrameMirror.h"

#include "platform/foundation/Log.h"
#include "platform/web/cssom/DOMSelectorSpecificity.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/cssom/UserAgentStyleSheet.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMLog.h"

#include <QJsonArray>
#include <QTimer>

#include <algorithm>

// Kept for the program's life: invalidate and invalidateLayout never clear these four, and
// takeAnswers stores into them whatever the generations.
QHash<QString, bool> WebEngineCache::s_values;
QHash<QString, bool> WebEngineCache::s_conditions;
QHash<QString, QString> WebEngineCache::s_propertyNames;
std::optional<QHash<QString, QStringList>> WebEngineCache::s_longhands;

namespace {

// Each entry goes out as {node, pseudo}, the id as a double because the bridge carries ids as JSON
// numbers; every element in the list must be non-null, as it is dereferenced unchecked.
QJsonArray elementList(const QList<std::pair<const DOMElement *, QString>> &list)
{
    QJsonArray array;
    for (const auto &[element, pseudo] : list)
        array.append(QJsonObject{{QStringLiteral("node"), double(element->nodeId())}, {QStringLiteral("pseudo"), pseudo}});
    return array;
}

QMarginsF sides(const QJsonValue &value)
{
    // QMarginsF takes left, top, right, bottom, so a reply of [1, 2, 3, 4] becomes left 4, top 1,
    // right 2, bottom 3; an absent or short array reads as zeros, since QJsonArray::at out of
    // range gives an undefined value.
    const QJsonArray list = value.toArray();
    // Top, right, bottom, left.
    return QMarginsF(list.at(3).toDouble(), list.at(0).toDouble(), list.at(1).toDouble(), list.at(2).toDouble());
}

} // namespace

WebEngineCache::WebEngineCache(WebBridge &bridge, WebFrameMirror &frame) : m_bridge(bridge), m_frame(frame) {}

// Key of the per-element caches: node id, '|', pseudo-element, e.g. "42|::before"; an empty pseudo
// gives "42|", so an element and its pseudo-elements never share an entry.
QString WebEngineCache::elementKey(const DOMElement &element, const QString &pseudoElement)
{
    return QString::number(element.nodeId()) + QLatin1Char('|') + pseudoElement;
}

// E.g. "display:grid" for property display and value grid; the same key is used in s_values and in
// the Keys sent with a question.
QString WebEngineCache::valueKey(const QString &property, const QString &value)
{
    return property + QLatin1Char(':') + value;
}

void WebEngineCache::invalidate(Change change)
{
    // Asks already on their way carry the old generation, so takeAnswers drops their element
    // answers.
    ++m_generation;
    // Forgetting the asks on their way keeps later questions from joining answers that would be
    // thrown away; their replies still run their waiters.
    m_asked.clear();
    m_computed.clear();
    m_boxes.clear();
    // Matched rules outlive a change of declarations alone; their texts are refreshed from the
    // mirror on each read in matchedCSSRules.
    if (change == Change::Structure)
        m_matched.clear();
    m_point.reset();
}

void WebEngineCache::invalidateLayout()
{
    // Change::Structure by default, so matched rules go too; media answers are cleared only here,
    // and the bumped layout generation makes media answers on their way stale.
    invalidate();
    ++m_layoutGeneration;
    m_media.clear();
}

void WebEngineCache::invalidateScroll()
{
    // A scroll moves boxes and the hit point only: computed styles and matched rules stay, and
    // neither generation changes.
    m_asked.clear();
    m_boxes.clear();
    m_point.reset();
}

// Filters the questions down to what no cache holds. Entries with a null element or node are
// dropped; media queries, conditions and property names are also deduplicated, while the other
// lists keep repeats. The point is asked unless m_point holds the answer for exactly that point.
WebEngineQuestions WebEngineCache::missing(const WebEngineQuestions &questions) const
{
    WebEngineQuestions rest;
    for (const auto &entry : questions.computedStyles) {
        if (entry.first && !m_computed.contains(elementKey(*entry.first, entry.second)))
            rest.computedStyles.append(entry);
    }
    for (const DOMNode *node : questions.boxes) {
        if (node && !m_boxes.contains(node->nodeId()))
            rest.boxes.append(node);
    }
    for (const auto &entry : questions.matchedRules) {
        if (entry.first && !m_matched.contains(elementKey(*entry.first, entry.second)))
            rest.matchedRules.append(entry);
    }
    for (const QString &query : questions.mediaQueries) {
        if (!m_media.contains(query) && !rest.mediaQueries.contains(query))
            rest.mediaQueries.append(query);
    }
    for (const auto &pair : questions.values) {
        if (!s_values.contains(valueKey(pair.first, pair.second)))
            rest.values.append(pair);
    }
    for (const QString &condition : questions.conditions) {
        if (!s_conditions.contains(condition) && !rest.conditions.contains(condition))
            rest.conditions.append(condition);
    }
    for (const QString &name : questions.propertyNames) {
        if (!s_propertyNames.contains(name) && !rest.propertyNames.contains(name))
            rest.propertyNames.append(name);
    }
    // The table is asked for only when it is wanted and not yet held.
    rest.longhandTable = questions.longhandTable && !s_longhands;
    if (questions.point && !(m_point && m_point->first == *questions.point))
        rest.point = questions.point;
    return rest;
}

// Expects missing()'s output, since element and node pointers are dereferenced unchecked here.
// Each key that an ask in m_asked already carries is left out and that ask is added once to asked,
// so the caller can wait on it; only the first ask carrying a key is joined.
WebEngineQuestions WebEngineCache::notAsked(const WebEngineQuestions &questions,
                                            QList<std::shared_ptr<Asked>> &asked) const
{
    // Whether an ask on its way carries the key: it is waited for then.
    const auto onItsWay = [&](const auto &listOf, const auto &key) {
        // listOf picks the matching key list out of an ask's Keys, so one search serves every kind
        // of listed question.
        for (const std::shared_ptr<Asked> &ask : m_asked) {
            if (listOf(ask->keys).contains(key)) {
                if (!asked.contains(ask))
                    asked.append(ask);
                return true;
            }
        }
        return false;
    };
    WebEngineQuestions rest;
    for (const auto &entry : questions.computedStyles) {
        if (!onItsWay([](const Keys &keys) { return keys.computed; }, elementKey(*entry.first, entry.second)))
            rest.computedStyles.append(entry);
    }
    for (const DOMNode *node : questions.boxes) {
        if (!onItsWay([](const Keys &keys) { return keys.boxes; }, node->nodeId()))
            rest.boxes.append(node);
    }
    for (const auto &entry : questions.matchedRules) {
        if (!onItsWay([](const Keys &keys) { return keys.matched; }, elementKey(*entry.first, entry.second)))
            rest.matchedRules.append(entry);
    }
    for (const QString &query : questions.mediaQueries) {
        if (!onItsWay([](const Keys &keys) { return keys.media; }, query))
            rest.mediaQueries.append(query);
    }
    for (const auto &pair : questions.values) {
        if (!onItsWay([](const Keys &keys) { return keys.values; }, valueKey(pair.first, pair.second)))
            rest.values.append(pair);
    }
    for (const QString &name : questions.propertyNames) {
        if (!onItsWay([](const Keys &keys) { return keys.names; }, name))
            rest.propertyNames.append(name);
    }
    for (const QString &condition : questions.conditions) {
        if (!onItsWay([](const Keys &keys) { return keys.conditions; }, condition))
            rest.conditions.append(condition);
    }
    // The longhand table and the point have no key list to search, so any ask with the flag, or
    // with the same point, is joined directly.
    if (questions.longhandTable) {
        const auto at = std::find_if(m_asked.cbegin(), m_asked.cend(),
                                     [](const std::shared_ptr<Asked> &ask) { return ask->keys.longhandTable; });
        if (at == m_asked.cend())
            rest.longhandTable = true;
        else if (!asked.contains(*at))
            asked.append(*at);
    }
    if (questions.point) {
        const auto at = std::find_if(m_asked.cbegin(), m_asked.cend(), [&](const std::shared_ptr<Asked> &ask) {
            return ask->keys.point && ask->keys.pointAt == *questions.point;
        });
        if (at == m_asked.cend())
            rest.point = questions.point;
        else if (!asked.contains(*at))
            asked.append(*at);
    }
    return rest;
}

// Only the caches count: a question whose ask is still on its way is reported as not answered.
bool WebEngineCache::hasAnswers(const WebEngineQuestions &questions) const
{
    return missing(questions).isEmpty();
}

// Writes one JSON member for each non-empty kind of question and, in the same order, the keys that
// takeAnswers needs: reply index i answers key index i. Key lists are appended to, so keys should
// start empty.
QJsonObject WebEngineCache::questionJson(const WebEngineQuestions &questions, Keys &keys) const
{
    QJsonObject json;
    if (!questions.computedStyles.isEmpty()) {
        json.insert(QStringLiteral("computed"), elementList(questions.computedStyles));
        for (const auto &[element, pseudo] : questions.computedStyles)
            keys.computed.append(elementKey(*element, pseudo));
    }
    if (!questions.boxes.isEmpty()) {
        QJsonArray boxes;
        for (const DOMNode *node : questions.boxes) {
            boxes.append(double(node->nodeId()));
            keys.boxes.append(node->nodeId());
        }
        json.insert(QStringLiteral("boxes"), boxes);
    }
    if (!questions.matchedRules.isEmpty()) {
        json.insert(QStringLiteral("matched"), elementList(questions.matchedRules));
        for (const auto &[element, pseudo] : questions.matchedRules)
            keys.matched.append(elementKey(*element, pseudo));
    }
    if (!questions.mediaQueries.isEmpty()) {
        json.insert(QStringLiteral("media"), QJsonArray::fromStringList(questions.mediaQueries));
        keys.media = questions.mediaQueries;
    }
    if (!questions.values.isEmpty()) {
        QJsonArray values;
        for (const auto &[property, value] : questions.values) {
            values.append(QJsonArray{property, value});
            keys.values.append(valueKey(property, value));
        }
        json.insert(QStringLiteral("supports"), values);
    }
    if (!questions.conditions.isEmpty()) {
        json.insert(QStringLiteral("conditions"), QJsonArray::fromStringList(questions.conditions));
        keys.conditions = questions.conditions;
    }
    if (!questions.propertyNames.isEmpty()) {
        json.insert(QStringLiteral("names"), QJsonArray::fromStringList(questions.propertyNames));
        keys.names = questions.propertyNames;
    }
    if (questions.longhandTable) {
        json.insert(QStringLiteral("longhands"), true);
        keys.longhandTable = true;
    }
    if (questions.point) {
        // Sent as [x, y]; the point goes into keys too, because m_point is keyed by it.
        json.insert(QStringLiteral("point"), QJsonArray{questions.point->x(), questions.point->y()});
        keys.point = true;
        keys.pointAt = *questions.point;
    }
    return json;
}

// Turns one element's matched-rule reply into rules in cascade order. The text comes from the
// mirror's rule with the same id when there is one, else from the reply, and a rule's specificity
// is the highest of its selector parts.
QList<DOMMatchedRule> WebEngineCache::sortedRules(const QJsonArray &entries) const
{
    struct Entry
    {
        DOMMatchedRule rule;
        DOMSelectorSpecificity specificity;
    };
    QList<Entry> list;
    const DOMStyleSheetList &sheets = m_frame.document()->styleSheets();
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        Entry made;
        made.rule.ruleId = qint64(entry.value(QStringLiteral("rule")).toDouble());
        const DOMCSSRulePtr mirrored = sheets.ruleForId(made.rule.ruleId);
        made.rule.cssText = mirrored ? mirrored->cssText() : entry.value(QStringLiteral("text")).toString();
        for (const QJsonValue &part : entry.value(QStringLiteral("parts")).toArray())
            made.specificity = std::max(made.specificity, DOMSelectorSpecificity::of(part.toString()));
        list.append(made);
    }
    // The page lists them in style-sheet order; the cascade puts the more specific later.
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry &a, const Entry &b) { return a.specificity < b.specificity; });
    // Example: sheet order A (0,1,0), B (0,0,1), C (0,1,0) sorts to B, A, C, the stable sort
    // keeping A before C.
    QList<DOMMatchedRule> rules;
    rules.reserve(list.size());
    for (const Entry &entry : list)
        rules.append(entry.rule);
    return rules;
}

// Stores a reply against the keys sent with it. Answers that do not depend on the document are
// stored whatever the generations; media answers need the ask's layout generation, and element
// answers and the hit point need its generation. Each list is read only up to the shorter of keys
// and reply, so a short reply leaves the rest unknown.
void WebEngineCache::takeAnswers(const QJsonObject &reply, const Keys &keys, quint64 generation,
                                 quint64 layoutGeneration)
{
    // Without a document nothing is stored, not even the static answers.
    if (reply.isEmpty() || !m_frame.document())
        return;
    const QJsonArray values = reply.value(QStringLiteral("supports")).toArray();
    for (int i = 0; i < keys.values.size() && i < values.size(); ++i)
        s_values.insert(keys.values.at(i), values.at(i).toBool());
    const QJsonArray conditions = reply.value(QStringLiteral("conditions")).toArray();
    for (int i = 0; i < keys.conditions.size() && i < conditions.size(); ++i) {
        if (conditions.at(i).isBool())
            s_conditions.insert(keys.conditions.at(i), conditions.at(i).toBool());
    }
    const QJsonArray names = reply.value(QStringLiteral("names")).toArray();
    for (int i = 0; i < keys.names.size() && i < names.size(); ++i) {
        if (names.at(i).isString())
            s_propertyNames.insert(keys.names.at(i), names.at(i).toString());
    }
    if (keys.longhandTable && reply.value(QStringLiteral("longhands")).isObject()) {
        QHash<QString, QStringList> table;
        const QJsonObject longhands = reply.value(QStringLiteral("longhands")).toObject();
        for (auto it = longhands.constBegin(); it != longhands.constEnd(); ++it) {
            QStringList names;
            for (const QJsonValue &name : it.value().toArray())
                names.append(name.toString());
            table.insert(it.key(), names);
        }
        // The whole table replaces any earlier one; nothing is merged.
        s_longhands = std::move(table);
    }
    if (layoutGeneration == m_layoutGeneration) {
        const QJsonArray media = reply.value(QStringLiteral("media")).toArray();
        for (int i = 0; i < keys.media.size() && i < media.size(); ++i) {
            // A null entry leaves that query unknown, so missing() asks it again next time.
            if (!media.at(i).isNull())
                m_media.insert(keys.media.at(i), media.at(i).toBool());
        }
    }
    // Answers about elements that changed meanwhile are stale.
    if (generation != m_generation)
        return;
    const QJsonArray computed = reply.value(QStringLiteral("computed")).toArray();
    for (int i = 0; i < keys.computed.size() && i < computed.size(); ++i) {
        DOMComputedStyle style;
        for (const QJsonValue &pair : computed.at(i).toArray())
            style.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
        // Each entry is a list of [name, value] pairs, kept in the reply's order.
        m_computed.insert(keys.computed.at(i), style);
    }
    const QJsonArray boxes = reply.value(QStringLiteral("boxes")).toArray();
    for (int i = 0; i < keys.boxes.size() && i < boxes.size(); ++i) {
        const QJsonObject box = boxes.at(i).toObject();
        // An empty object leaves the node without a box, so nodeBox reports nullopt for it.
        if (box.isEmpty())
            continue;
        DOMElementBox made;
        made.boundingBox = QRectF(box.value(QStringLiteral("x")).toDouble(), box.value(QStringLiteral("y")).toDouble(),
                                  box.value(QStringLiteral("w")).toDouble(), box.value(QStringLiteral("h")).toDouble());
        // The view rect is in this frame's own view; nodeBox and knownNodeBox add the frame's
        // offset each time they read it.
        made.viewRect = QRectF(box.value(QStringLiteral("vx")).toDouble(), box.value(QStringLiteral("vy")).toDouble(),
                               made.boundingBox.width(), made.boundingBox.height());
        made.border = sides(box.value(QStringLiteral("border")));
        made.padding = sides(box.value(QStringLiteral("padding")));
        m_boxes.insert(keys.boxes.at(i), made);
    }
    const QJsonArray matched = reply.value(QStringLiteral("matched")).toArray();
    for (int i = 0; i < keys.matched.size() && i < matched.size(); ++i)
        m_matched.insert(keys.matched.at(i), sortedRules(matched.at(i).toArray()));
    if (keys.point) {
        // A point over a frame answers the frame element: the caller asks that frame next.
        const QJsonObject hit = reply.value(QStringLiteral("point")).toObject();
        // Stored even when the reply names no node: the id then reads as 0, the value kept for no
        // node.
        m_point = std::pair(keys.pointAt, qint64(hit.value(QStringLiteral("node")).toDouble()));
    }
}

// Work already in flight is shared rather than repeated: default-rule asks and page asks already
// on their way are joined.
void WebEngineCache::prefetch(const WebEngineQuestions &questions, std::function<void()> done, int timeoutMs)
{
    // The browser's default rules come from the browser itself, beside the
    // page's answers; those on their way already are waited for.
    QList<const DOMElement *> defaults;
    QList<std::shared_ptr<std::vector<std::function<void()>>>> defaultsAsked;
    QStringList defaultKeys;
    for (const auto &[element, pseudo] : questions.matchedRules) {
        // Default rules are asked for plain elements only, and at most once per defaultRulesKey in
        // one call, so elements of the same kind share one ask.
        if (!element || !pseudo.isEmpty() || knownDefaultRules(*element))
            continue;
        const QString key = defaultRulesKey(*element);
        if (defaultKeys.contains(key))
            continue;
        defaultKeys.append(key);
        if (const auto asked = m_defaultsAsked.value(key))
            defaultsAsked.append(asked);
        else
            defaults.append(element);
    }
    QList<std::shared_ptr<Asked>> asked;
    const WebEngineQuestions rest = notAsked(missing(questions), asked);
    // Nothing to ask and nothing to wait for: done runs synchronously, before prefetch returns.
    if (rest.isEmpty() && defaults.isEmpty() && asked.isEmpty() && defaultsAsked.isEmpty()) {
        if (done)
            done();
        return;
    }
    // Boxes of a frame's elements need the frame element's box in the parent
    // too: everything is asked at once, and done runs once, when all is in
    // or at the time-out.
    struct Pending
    {
        qsizetype waiting = 0;
        std::function<void()> done;
    };
    // One count per thing that will call finish: this call's own ask, the frame element's box in
    // the parent when boxes are asked, each new default-rule ask and each joined ask. E.g. boxes
    // asked, two new default asks and one joined ask give 1 + 1 + 2 + 1 = 5. The count is set
    // before any of them starts, so one that finishes synchronously cannot run done early.
    const auto pending = std::make_shared<Pending>(
        Pending{(rest.isEmpty() ? 0 : 1) + (rest.boxes.isEmpty() ? 0 : 1) + defaults.size() + asked.size()
                    + defaultsAsked.size(),
                std::move(done)});
    const auto finish = [pending] {
        if (--pending->waiting == 0) {
            // exchange empties done, so it runs once even when the time-out fired first or further
            // finishes arrive.
            if (const std::function<void()> run = std::exchange(pending->done, {}))
                run();
        }
    };
    for (const std::shared_ptr<Asked> &ask : std::as_const(asked))
        ask->waiting.push_back(finish);
    for (const auto &waiting : std::as_const(defaultsAsked))
        waiting->push_back(finish);
    // Captured instead of relying on this: the reply and the timer may come after the cache is
    // destroyed.
    const std::weak_ptr<bool> alive = m_alive;
    for (const DOMElement *element : std::as_const(defaults))
        askDefaultRules(*element, finish);
    if (!rest.isEmpty()) {
        if (!rest.boxes.isEmpty())
            prefetchOwnerBox(finish);
        auto ask = std::make_shared<Asked>();
        const QJsonObject json = questionJson(rest, ask->keys);
        m_asked.append(ask);
        // Generations taken at ask time let takeAnswers tell whether a mutation or resize came in
        // between.
        const quint64 generation = m_generation;
        const quint64 layoutGeneration = m_layoutGeneration;
        m_bridge.ask(m_frame, json, [this, alive, ask, generation, layoutGeneration, finish](const QJsonObject &reply) {
            if (!alive.expired()) {
                m_asked.removeOne(ask);
                // Any reply, even one after a time-out, ends the silent state, so askNow blocks
                // again for questions not asked ahead.
                m_silent = false;
                takeAnswers(reply, ask->keys, generation, layoutGeneration);
            }
            // finish and the joined waiters run even when the cache is gone, since they hold only
            // shared state and not this.
            finish();
            for (const std::function<void()> &then : std::exchange(ask->waiting, {}))
                then();
        });
    }
    // No question waits for ever on the browser: the caller goes on
    // with what is known, and a question asked later asks the page again.
    if (!pending->done)
        return;
    // No timer is set when there is no done to run or it already ran, and the timer is tied to the
    // bridge, so it goes with it. On time-out the asks on their way are forgotten, so later
    // questions go to the page again instead of joining them, and m_silent stops askNow from
    // blocking.
    QTimer::singleShot(timeoutMs, &m_bridge, [this, alive, pending, timeoutMs] {
        const std::function<void()> run = std::exchange(pending->done, {});
        if (!run)
            return;
        QM_ERROR(QStringLiteral("the page did not answer the program's questions within %1 ms; they stay unanswered")
                     .arg(timeoutMs));
        if (!alive.expired()) {
            m_silent = true;
            m_asked.clear();
            m_defaultsAsked.clear();
        }
        run();
    });
}

// Uses the default time-out; when the box is not known, the frame element's box in the parent is
// fetched too.
void WebEngineCache::prefetchElement(const DOMElement &element, const QStringList &mediaQueries,
                                     const QList<std::pair<QString, QString>> &values, std::function<void()> done)
{
    WebEngineQuestions questions;
    questions.computedStyles.append({&element, QString()});
    questions.boxes.append(&element);
    questions.matchedRules.append({&element, QString()});
    questions.mediaQueries = mediaQueries;
    questions.values = values;
    prefetch(questions, std::move(done));
}

// Blocking fallback: asks everything missing, including what an ask on its way already carries,
// and stores the reply at once. While the page is silent nothing is asked, and the caller gets its
// usual unknown value. A failed wait stores nothing and leaves m_silent as it was.
void WebEngineCache::askNow(const WebEngineQuestions &questions)
{
    const WebEngineQuestions rest = missing(questions);
    if (rest.isEmpty() || !m_frame.document())
        return;
    if (m_silent) {
        qCDebug(lcWeb) << "an engine question was not asked ahead, and the page is silent: it stays unanswered";
        return;
    }
    qCDebug(lcWeb) << "an engine question was not asked ahead; asking it now and waiting";
    Keys keys;
    const QJsonObject json = questionJson(rest, keys);
    const quint64 generation = m_generation;
    const quint64 layoutGeneration = m_layoutGeneration;
    if (const std::optional<QJsonObject> reply = m_bridge.askAndWait(m_frame, json)) {
        m_silent = false;
        takeAnswers(*reply, keys, generation, layoutGeneration);
    }
}

// Left unanswered, this yields an empty DOMComputedStyle, the default of QHash::value.
DOMComputedStyle WebEngineCache::computedStyle(const DOMElement &element, const QString &pseudoElement)
{
    const QString key = elementKey(element, pseudoElement);
    if (!m_computed.contains(key)) {
        WebEngineQuestions questions;
        questions.computedStyles.append({&element, pseudoElement});
        askNow(questions);
    }
    return m_computed.value(key);
}

// Origin::All puts the browser's default rules first, then the page's; any other origin gets only
// the page's rules. An unanswered question yields no page rules.
QList<DOMMatchedRule> WebEngineCache::matchedCSSRules(const DOMElement &element, const QString &pseudoElement,
                                                      Origin origin)
{
    const QString key = elementKey(element, pseudoElement);
    if (!m_matched.contains(key)) {
        WebEngineQuestions questions;
        questions.matchedRules.append({&element, pseudoElement});
        askNow(questions);
    }
    QList<DOMMatchedRule> rules;
    if (origin == Origin::All) {
        // The browser's own list where it gives one; the table for the rest
        // (pseudo-elements, or a browser that did not answer).
        if (pseudoElement.isEmpty() && !knownDefaultRules(element) && !m_silent)
            fetchDefaultRules(element, Wait::Yes, [] {});
        if (const QList<DOMMatchedRule> *known = knownDefaultRules(element))
            rules = *known;
        // Pseudo-elements always use the built-in table, and so does an element whose default
        // rules are unknown or empty, e.g. after a silent page skipped the fetch.
        if (rules.isEmpty() || !pseudoElement.isEmpty())
            rules = UserAgentStyleSheet::instance().matchedRules(element, pseudoElement);
    }
    // The mirror's rules with their texts as they are now: a declaration
    // changed since the answer keeps the answer.
    const DOMStyleSheetList *sheets = m_frame.document() ? &m_frame.document()->styleSheets() : nullptr;
    // rule is a copy, so the cached answer keeps the text it came with.
    for (DOMMatchedRule rule : m_matched.value(key)) {
        if (const DOMCSSRulePtr mirrored = sheets ? sheets->ruleForId(rule.ruleId) : nullptr)
            rule.cssText = mirrored->cssText();
        rules.append(rule);
    }
    return rules;
}

std::optional<bool> WebEngineCache::matchMedia(const QString &query)
{
    if (!m_media.contains(query)) {
        WebEngineQuestions questions;
        questions.mediaQueries.append(query);
        askNow(questions);
    }
    const auto it = m_media.constFind(query);
    // nullopt while unanswered, including after a null answer from the page.
    return it == m_media.cend() ? std::nullopt : std::optional(it.value());
}

// Never asks the page.
std::optional<bool> WebEngineCache::knownSupports(const QString &property, const QString &value)
{
    const auto it = s_values.constFind(valueKey(property, value));
    return it == s_values.cend() ? std::nullopt : std::optional(it.value());
}

// Asks once, blocking, and only while the pair is unknown.
std::optional<bool> WebEngineCache::supports(const QString &property, const QString &value)
{
    if (const std::optional<bool> known = knownSupports(property, value))
        return known;
    WebEngineQuestions questions;
    questions.values.append({property, value});
    askNow(questions);
    return knownSupports(property, value);
}

std::optional<bool> WebEngineCache::supportsCondition(const QString &condition)
{
    if (!s_conditions.contains(condition)) {
        WebEngineQuestions questions;
        questions.conditions.append(condition);
        askNow(questions);
    }
    const auto it = s_conditions.constFind(condition);
    return it == s_conditions.cend() ? std::nullopt : std::optional(it.value());
}

std::optional<QString> WebEngineCache::propertyName(const QString &name)
{
    // Only string answers are stored, so a non-string answer yields nullopt and the name is asked
    // again next time.
    if (!s_propertyNames.contains(name)) {
        WebEngineQuestions questions;
        questions.propertyNames.append(name);
        askNow(questions);
    }
    const auto it = s_propertyNames.constFind(name);
    return it == s_propertyNames.cend() ? std::nullopt : std::optional(it.value());
}

// Asks for the whole table rather than the one name, since one answer serves every name.
std::optional<QStringList> WebEngineCache::propertyLonghands(const QString &name)
{
    if (!s_longhands) {
        WebEngineQuestions questions;
        questions.longhandTable = true;
        askNow(questions);
    }
    return longhandsOf(name);
}

// Custom properties keep their case and other names are lowercased; a name missing from the table
// maps to itself, e.g. "Margin-Top" with no entry gives ["margin-top"] and "--Gap" gives
// ["--Gap"]. nullopt only before the table arrives.
std::optional<QStringList> WebEngineCache::longhandsOf(const QString &name)
{
    if (!s_longhands)
        return std::nullopt;
    const auto it = s_longhands->constFind(name.startsWith(QLatin1String("--")) ? name : name.toLower());
    return it == s_longhands->cend() ? QStringList{name.startsWith(QLatin1String("--")) ? name : name.toLower()} : *it;
}

std::optional<DOMElementBox> WebEngineCache::elementBox(const DOMElement &element)
{
    return nodeBox(element);
}

// The stored box stays in the frame's own view and the offset is added on each read; an unknown
// offset counts as zero.
std::optional<DOMElementBox> WebEngineCache::nodeBox(const DOMNode &node)
{
    if (!m_boxes.contains(node.nodeId())) {
        WebEngineQuestions questions;
        questions.boxes.append(&node);
        askNow(questions);
    }
    const auto it = m_boxes.constFind(node.nodeId());
    if (it == m_boxes.cend())
        return std::nullopt;
    DOMElementBox box = it.value();
    box.viewRect.translate(frameOffset(Wait::Yes).value_or(QPointF()));
    return box;
}

// nullopt when either the node's box or the frame element's box in the parent is not at hand, so a
// caller never gets a rect without its offset.
std::optional<DOMElementBox> WebEngineCache::knownNodeBox(const DOMNode &node)
{
    const auto it = m_boxes.constFind(node.nodeId());
    const std::optional<QPointF> offset = frameOffset(Wait::No);
    if (it == m_boxes.cend() || !offset)
        return std::nullopt;
    DOMElementBox box = it.value();
    box.viewRect.translate(*offset);
    return box;
}

// Recurses through the parent's cache, whose nodeBox adds the parent's own offset, so nested
// frames add up. Example: a frame element at (100, 50) in the top-level view with border 2 and
// padding 10 on its top and left gives (112, 62).
std::optional<QPointF> WebEngineCache::frameOffset(Wait wait)
{
    // A frame's page knows only its own view: where the frame's content
    // sits in the top-level view comes from its frame element in the parent.
    if (m_frame.isMainFrame())
        return QPointF();
    WebFrameMirror *parent = m_bridge.frame(m_frame.parentFrameId());
    DOMNode *owner = parent && parent->document() ? parent->document()->nodeForId(m_frame.ownerNodeId()) : nullptr;
    // A frame element that cannot be found counts as offset zero, in both modes.
    if (!owner || !owner->isElement())
        return QPointF();
    const std::optional<DOMElementBox> ownerBox =
        wait == Wait::Yes ? parent->engine()->nodeBox(*owner) : parent->engine()->knownNodeBox(*owner);
    // Waiting and still no box gives zero; without waiting, nullopt tells the caller the box is
    // not at hand.
    if (!ownerBox)
        return wait == Wait::Yes ? std::optional(QPointF()) : std::nullopt;
    return ownerBox->viewRect.topLeft() + QPointF(ownerBox->border.left() + ownerBox->padding.left(),
                                                  ownerBox->border.top() + ownerBox->padding.top());
}

// Calls done at once when there is no frame element to ask about, as for the main frame; that
// still counts as one finish in prefetch.
void WebEngineCache::prefetchOwnerBox(std::function<void()> done)
{
    WebFrameMirror *parent = m_frame.isMainFrame() ? nullptr : m_bridge.frame(m_frame.parentFrameId());
    DOMNode *owner = parent && parent->document() ? parent->document()->nodeForId(m_frame.ownerNodeId()) : nullptr;
    if (!owner || !owner->isElement()) {
        done();
        return;
    }
    WebEngineQuestions questions;
    questions.boxes.append(static_cast<const DOMElement *>(owner));
    parent->engine()->prefetch(questions, std::move(done));
}

// Asks again for any other point, since only the last point's answer is kept. Returns null when no
// answer came, there is no document, or the hit node is missing or not an element.
DOMElement *WebEngineCache::elementAtPoint(const QPointF &point)
{
    if (!(m_point && m_point->first == point)) {
        WebEngineQuestions questions;
        questions.point = point;
        askNow(questions);
    }
    if (!m_point || !m_frame.document())
        return nullptr;
    DOMNode *node = m_frame.document()->nodeForId(m_point->second);
    return node && node->isElement() ? static_cast<DOMElement *>(node) : nullptr;
}

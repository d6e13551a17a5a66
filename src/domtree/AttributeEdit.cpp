/*
 * Records changes to an element's attributes so they can be replayed onto the file's own text. An
 * edit holds either a whole new value or, for style and class, parts keyed by declaration or class
 * name. These parts come from diffing the before and after texts with stylePieces, styleValues and
 * classNames. follow merges a later edit into an earlier one, so the newest part for a name wins.
 * appliedTo picks a base (the typed text, the whole value or the file's value) and applies the
 * parts through withStyleChanges or withClassChanges, while AttributeEdits keeps one edit per
 * lower-cased attribute name, in the order names first arrive.
 */
#include "AttributeEdit.h"

#include "LayoutSpace.h"

#include "stylesheet/StringCSSProperty.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// One declaration of a style text: where it stands, without its ";".
struct StylePiece
{
    // Offsets into the text the pieces came from; start..end stops before the ";".
    qsizetype start = 0;
    qsizetype end = 0;
    // The piece without white space at either end.
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;
    // The value runs from the first non-blank after the colon to contentEnd; both stay 0 when the
    // content has no colon.
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
    // Lower case; empty for a piece that is no declaration.
    QString name;
    // Whether a ";" directly follows end.
    bool hasSemicolon = false;
};

// Offsets come from the views' data pointers minus text's own, so declarationViews must return
// views into text itself. For " Color : red ;" the name is "color" and the value span covers
// "red". A name that is empty or holds a blank leaves the name empty while the value span is still
// set.
QList<StylePiece> stylePieces(const QString &text)
{
    QList<StylePiece> pieces;
    for (const QStringView view : StringCSSProperty::declarationViews(text)) {
        StylePiece piece;
        piece.start = view.data() - text.constData();
        piece.end = piece.start + view.size();
        piece.hasSemicolon = piece.end < text.size() && text.at(piece.end) == u';';
        piece.contentStart = piece.start;
        piece.contentEnd = piece.end;
        while (piece.contentStart < piece.contentEnd && LayoutSpace::isSpace(text.at(piece.contentStart)))
            ++piece.contentStart;
        while (piece.contentEnd > piece.contentStart && LayoutSpace::isSpace(text.at(piece.contentEnd - 1)))
            --piece.contentEnd;
        const qsizetype colon = text.indexOf(u':', piece.contentStart);
        if (colon >= 0 && colon < piece.contentEnd) {
            const QString name = text.mid(piece.contentStart, colon - piece.contentStart).trimmed();
            if (!name.isEmpty() && std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isSpace(); }))
                piece.name = name.toLower();
            piece.valueStart = colon + 1;
            piece.valueEnd = piece.contentEnd;
            while (piece.valueStart < piece.valueEnd && LayoutSpace::isSpace(text.at(piece.valueStart)))
                ++piece.valueStart;
        }
        pieces.append(piece);
    }
    return pieces;
}

// The same pieces in the same order, whatever the blanks around them and
// their colons.
bool spacedAlike(const QString &a, const QString &b)
{
    // Compares trimmed names and values joined by a bare colon, skipping empty pieces, so "color :
    // red;  top:0" and "color:red; top: 0" are alike; name case and spacing inside a value still
    // count.
    const auto pieces = [](const QString &text) {
        QStringList found;
        for (const StylePiece &piece : stylePieces(text)) {
            if (piece.contentEnd == piece.contentStart)
                continue;
            if (piece.name.isEmpty()) {
                found.append(text.mid(piece.contentStart, piece.contentEnd - piece.contentStart));
                continue;
            }
            const qsizetype colon = text.indexOf(u':', piece.contentStart);
            found.append(text.mid(piece.contentStart, colon - piece.contentStart).trimmed() + u':'
                         + text.mid(piece.valueStart, piece.valueEnd - piece.valueStart));
        }
        return found;
    };
    return pieces(a) == pieces(b);
}

// The value each name has in a style text: its last declaration's.
QHash<QString, QString> styleValues(const QString &text, QStringList *order = nullptr)
{
    // With order given, each name moves to the place of its last declaration: "a:1; b:2; a:3"
    // gives a = "3", b = "2" and order [b, a].
    QHash<QString, QString> values;
    for (const StylePiece &piece : stylePieces(text)) {
        if (piece.name.isEmpty())
            continue;
        if (order) {
            order->removeOne(piece.name);
            order->append(piece.name);
        }
        values.insert(piece.name, text.mid(piece.valueStart, piece.valueEnd - piece.valueStart));
    }
    return values;
}

QStringList classNames(const QString &text)
{
    QStringList names;
    // Splits on HTML white space and drops repeated names, keeping the first: "a  b\ta" gives [a,
    // b].
    for (const QString &name : text.split(QRegularExpression(QStringLiteral("[ \\t\\n\\f\\r]+")), Qt::SkipEmptyParts)) {
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

bool isClassSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

} // namespace

AttributeEdit::Kind AttributeEdit::kindOf(const QString &name)
{
    // Matching ignores case, so "STYLE" is a style edit.
    if (name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)
        return Kind::Style;
    if (name.compare(QLatin1String("class"), Qt::CaseInsensitive) == 0)
        return Kind::Class;
    return Kind::Value;
}

AttributeEdit AttributeEdit::between(const QString &name, const std::optional<QString> &before,
                                     const std::optional<QString> &after, Given given,
                                     const std::optional<QString> &partsFrom)
{
    AttributeEdit edit;
    edit.m_kind = kindOf(name);
    edit.m_made = true;
    edit.m_pageBefore = before;
    edit.m_pageAfter = after;
    // A removed attribute, or any attribute other than style and class, is stored whole; only
    // style and class are diffed into parts.
    if (!after || edit.m_kind == Kind::Value) {
        edit.m_whole = true;
        edit.m_value = after;
        return edit;
    }
    // The diff runs from partsFrom when given, else the before value, else an empty text, in which
    // case every name in after counts as new.
    const QString from = partsFrom.value_or(before.value_or(QString()));
    edit.m_parts = edit.m_kind == Kind::Style ? styleChanges(from, *after) : classChanges(from, *after);
    // Keeping the typed text lets appliedTo write it as it stands when the file still holds the
    // value shown before the edits.
    if (given == Given::Whole)
        edit.m_typed = after;
    return edit;
}

namespace {

// The parts of later over those of earlier: a name's newest part wins.
void followParts(QList<AttributeEdit::Part> &parts, const QList<AttributeEdit::Part> &later)
{
    for (const AttributeEdit::Part &part : later) {
        const auto same = std::find_if(parts.begin(), parts.end(),
                                       [&part](const AttributeEdit::Part &each) { return each.first == part.first; });
        if (same != parts.end())
            same->second = part.second;
        else
            parts.append(part);
    }
}

} // namespace

// An unmade later edit changes nothing, and an unmade edit becomes a copy of later. The chain
// stays unbroken only while each edit starts from the value the previous one left. A whole later
// edit replaces everything; otherwise later parts overwrite same-named ones, and the parts since
// the last typed text follow along.
void AttributeEdit::follow(const AttributeEdit &later)
{
    if (!later.m_made)
        return;
    if (!m_made) {
        *this = later;
        return;
    }
    m_kind = later.m_kind;
    m_unbroken = m_unbroken && later.m_unbroken && later.m_pageBefore == m_pageAfter;
    m_pageAfter = later.m_pageAfter;
    if (later.m_whole) {
        m_whole = true;
        m_value = later.m_value;
        m_parts = later.m_parts;
        m_typed = later.m_typed;
        m_partsSinceTyped = later.m_partsSinceTyped;
        return;
    }
    followParts(m_parts, later.m_parts);
    if (later.m_typed) {
        m_typed = later.m_typed;
        m_partsSinceTyped = later.m_partsSinceTyped;
    } else if (m_typed) {
        followParts(m_partsSinceTyped, later.m_parts);
    }
}

bool AttributeEdit::isTypedOver(const std::optional<QString> &fileValue) const
{
    // The page showed the file's value until the user's edits, which
    // followed one another: no script had a hand in what was typed. A
    // style holds it in another spacing where the style panel wrote it
    // into the page and the file was paired with the page since (#97).
    if (!m_typed || !m_unbroken)
        return false;
    // The file still holds exactly what was shown before the edits.
    if (fileValue == m_pageBefore)
        return true;
    return m_kind == Kind::Style && fileValue && m_pageBefore && spacedAlike(*fileValue, *m_pageBefore);
}

bool AttributeEdit::isEmpty() const
{
    // Empty when nothing is whole, no parts are recorded, and any typed text equals the value
    // shown before with no parts after it.
    if (m_whole || !m_parts.isEmpty())
        return false;
    return !m_typed || (m_typed == m_pageBefore && m_partsSinceTyped.isEmpty());
}

std::optional<QString> AttributeEdit::appliedTo(const std::optional<QString> &fileValue) const
{
    // Over a typed text only the parts since it apply; otherwise the whole value, or the file's
    // own, takes all parts. Class parts {b: removed} over the file's "a b" give "a".
    const bool typed = isTypedOver(fileValue);
    const std::optional<QString> base = typed ? m_typed : m_whole ? m_value : fileValue;
    const QList<Part> &parts = typed ? m_partsSinceTyped : m_parts;
    if (parts.isEmpty())
        return base;
    const QString value = m_kind == Kind::Style ? withStyleChanges(base.value_or(QString()), parts)
                                                : withClassChanges(base.value_or(QString()), parts);
    // An attribute the author never wrote is not left empty.
    if (!base && LayoutSpace::trimmed(value).isEmpty())
        return std::nullopt;
    return value;
}

// Set parts for new or changed names come in the order of their last declarations in after, then
// removed names in before's order: "color:red; top:0" to "top:1; left:2" gives top = "1", left =
// "2", color removed. Unchanged values give no part.
QList<AttributeEdit::Part> AttributeEdit::styleChanges(const QString &before, const QString &after)
{
    const QHash<QString, QString> old = styleValues(before);
    QStringList order;
    const QHash<QString, QString> now = styleValues(after, &order);
    QList<Part> changes;
    for (const QString &name : std::as_const(order)) {
        const auto was = old.constFind(name);
        if (was == old.cend() || was.value() != now.value(name))
            changes.append({name, now.value(name)});
    }
    QStringList removed;
    for (auto it = old.cbegin(); it != old.cend(); ++it) {
        if (!now.contains(it.key()))
            removed.append(it.key());
    }
    // In the order the text had them.
    QStringList oldOrder;
    styleValues(before, &oldOrder);
    for (const QString &name : std::as_const(oldOrder)) {
        if (removed.contains(name))
            changes.append({name, std::nullopt});
    }
    return changes;
}

QString AttributeEdit::withStyleChanges(const QString &text, const QList<Part> &changes)
{
    QString out = text;
    for (const auto &[name, value] : changes) {
        // Each change re-parses the text, since the previous one moved the offsets.
        const QList<StylePiece> pieces = stylePieces(out);
        qsizetype last = -1;
        qsizetype lastNamed = -1;
        qsizetype lastDeclaration = -1;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (pieces.at(i).contentStart < pieces.at(i).contentEnd)
                lastDeclaration = i;
            if (!pieces.at(i).name.isEmpty())
                lastNamed = i;
            if (pieces.at(i).name == name)
                last = i;
        }
        // Only the last declaration of the name gets the new value; earlier ones stay.
        if (value && last >= 0) {
            const StylePiece &piece = pieces.at(last);
            out.replace(piece.valueStart, piece.valueEnd - piece.valueStart, *value);
        } else if (value && lastDeclaration < 0) {
            // An empty text takes the panel's own layout.
            out = name + u':' + *value + u';';
        } else if (value) {
            // After the last declaration, spaced as the text spaces them.
            const StylePiece &tail = pieces.at(lastDeclaration);
            QString colonText = QStringLiteral(":");
            if (lastNamed >= 0) {
                const StylePiece &named = pieces.at(lastNamed);
                const qsizetype colon = out.indexOf(u':', named.contentStart);
                colonText = out.mid(colon, named.valueStart - colon);
            }
            // The white space before the last declaration becomes the separator; a first
            // declaration gets a single blank unless that space holds a line break, so "color:
            // red" plus top = "0" gives "color: red; top: 0".
            QString separator = out.mid(tail.start, tail.contentStart - tail.start);
            if (lastDeclaration == 0 && !separator.contains(u'\n'))
                separator = QStringLiteral(" ");
            const QString declaration = name + colonText + *value;
            // Without a trailing ";" the new declaration brings one before itself and none after,
            // keeping the text's style.
            if (tail.hasSemicolon)
                out.insert(tail.end + 1, separator + declaration + u';');
            else
                out.insert(tail.contentEnd, u';' + separator + declaration);
        } else {
            // Every declaration of the name goes, with its separator.
            for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
                if (pieces.at(i).name != name)
                    continue;
                const QList<StylePiece> now = stylePieces(out);
                qsizetype first = -1;
                qsizetype final = -1;
                for (qsizetype j = 0; j < now.size(); ++j) {
                    if (now.at(j).contentStart < now.at(j).contentEnd) {
                        final = j;
                        if (first < 0)
                            first = j;
                    }
                }
                const StylePiece &piece = now.at(i);
                qsizetype from = piece.contentStart;
                qsizetype to = piece.hasSemicolon ? piece.end + 1 : piece.contentEnd;
                // From "a:1; b:2", removing b cuts from after "a:1;" and leaves "a:1;"; removing a
                // cuts "a:1;" and the blank after it, leaving "b:2". A sole declaration loses just
                // its content and ";".
                if (i == final && first != final) {
                    // The last one takes the separator before it along.
                    from = piece.hasSemicolon ? now.at(i - 1).end + 1 : now.at(i - 1).end;
                } else if (i != final) {
                    // One before others takes the white space after it: the
                    // next keeps this one's.
                    while (to < out.size() && LayoutSpace::isSpace(out.at(to)))
                        ++to;
                }
                out.remove(from, to - from);
            }
        }
    }
    return out;
}

QList<AttributeEdit::Part> AttributeEdit::classChanges(const QString &before, const QString &after)
{
    // Added names get an empty string as value and removed ones nullopt; additions come first in
    // after's order, then removals in before's order.
    const QStringList old = classNames(before);
    const QStringList now = classNames(after);
    QList<Part> changes;
    for (const QString &name : now) {
        if (!old.contains(name))
            changes.append({name, QString()});
    }
    for (const QString &name : old) {
        if (!now.contains(name))
            changes.append({name, std::nullopt});
    }
    return changes;
}

QString AttributeEdit::withClassChanges(const QString &text, const QList<Part> &changes)
{
    QString out = text;
    for (const auto &[name, value] : changes) {
        // Where the name stands as a whole word.
        qsizetype at = -1;
        // Finds the first occurrence bounded by class white space or the text's ends: in "ab a"
        // the name "a" is found at 3, not inside "ab".
        for (qsizetype from = 0; (from = out.indexOf(name, from)) >= 0; ++from) {
            const qsizetype end = from + name.size();
            if ((from == 0 || isClassSpace(out.at(from - 1))) && (end == out.size() || isClassSpace(out.at(end)))) {
                at = from;
                break;
            }
        }
        // An absent name goes after the last name, one blank apart, ahead of trailing white space:
        // "a b  " plus c gives "a b c  ". A present name is not added again.
        if (value && at < 0) {
            qsizetype end = out.size();
            while (end > 0 && isClassSpace(out.at(end - 1)))
                --end;
            out.insert(end, end > 0 ? u' ' + name : name);
        } else if (!value && at >= 0) {
            // Only the first whole-word occurrence goes: "a b c" minus b gives "a c", minus c
            // gives "a b".
            qsizetype from = at;
            qsizetype to = at + name.size();
            // The white space after it goes along, or, for the last name, the white space before it.
            qsizetype after = to;
            while (after < out.size() && isClassSpace(out.at(after)))
                ++after;
            if (after < out.size()) {
                to = after;
            } else {
                while (from > 0 && isClassSpace(out.at(from - 1)))
                    --from;
            }
            out.remove(from, to - from);
        }
    }
    return out;
}

void AttributeEdits::follow(const QString &name, const AttributeEdit &edit)
{
    // Keys are lower-cased, so "Class" and "class" share one entry; entries keep the order names
    // first arrive, and a new one starts unmade so follow copies the given edit.
    const QString key = name.toLower();
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second.follow(edit);
            return;
        }
    }
    AttributeEdit first;
    first.follow(edit);
    m_entries.append({key, first});
}

void AttributeEdits::follow(const AttributeEdits &other)
{
    for (const Entry &entry : other.m_entries)
        follow(entry.first, entry.second);
}

AttributeEdit AttributeEdits::value(const QString &name) const
{
    const QString key = name.toLower();
    for (const Entry &entry : m_entries) {
        if (entry.first == key)
            return entry.second;
    }
    // An unknown name gives a default, unmade edit.
    return {};
}

bool AttributeEdits::contains(const QString &name) const
{
    const QString key = name.toLower();
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&key](const Entry &entry) { return entry.first == key; });
}

QStringList AttributeEdits::names() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names.append(entry.first);
    return names;
}

void AttributeEdits::keepOnly(const QStringList &names)
{
    // Keys are lower case, so only lower-case entries in names keep an entry.
    m_entries.removeIf([&names](const Entry &entry) { return !names.contains(entry.first); });
}

bool AttributeEdits::changesAnything() const
{
    // True when any attribute's edit is non-empty by isEmpty's test.
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) { return !entry.second.isEmpty(); });
}

/*
 * Maps a transform list onto thirteen text fields through an eighteen-row table of functions,
 * split into five groups: perspective, translation, rotation, scale and skew. The groups' list
 * order gives the default orderedList. read() walks the table once and takes the first closed
 * occurrence of each function whose arguments are plain numbers and whose fields no earlier row
 * filled. It then snapshots the texts, fields and units it read, and sorts every function, read or
 * kept verbatim, by its place in the text. write() completes both the snapshot and the live
 * fields, lets writeKept() rewrite only the edited functions of each group that was read, writes
 * every other group whole, and emits everything in orderedList order. Without a read, m_readTexts
 * is empty and every group is written whole.
 */
#include "TransformValue.h"

#include "ValueFunctionList.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

using Field = TransformValue::Field;

// The functions with fields, in the order they are read.
struct Pattern
{
    // Compared with each closed item's name in read(); patternIndex() also looks rows up by it.
    const char *name; // lower case, as matched
    // Key of the function's Entry and of its text in write()'s map, and the name written when the
    // function was not read.
    const char *listName; // as it stands in orderedList
    // Fields set by the arguments in order; translate and scale list a third target, which
    // coveredFields() leaves out.
    std::array<Field, 3> targets;
    int targetCount;
    // unitMap keys by argument; an argument past keyCount reuses the last key, and scale rows have
    // none, so read() refuses their arguments when they carry a unit.
    std::array<const char *, 3> keys;
    int keyCount;
    // Read only when none of the patterns [groupFirst, groupFirst + 4) was.
    int unlessAnyOf;
};

// Marks no pattern and no item, and is the unlessAnyOf of rows that are read unconditionally.
constexpr int None = -1;

// Row order matters. read() takes rows in this order, so translate3d and the single-axis
// translations claim their fields before translate(), the scale rows before scale(), and
// skewX()/skewY() before skew(). The row indexes are shared by groups(), unlessAnyOf and
// m_readTexts.
const std::array<Pattern, 18> &patterns()
{
    using T = TransformValue;
    // unlessAnyOf values 1, 10 and 15 name the first of the more specific rows; for skew, the q <
    // p bound in read() narrows the check to rows 15 and 16.
    static const std::array<Pattern, 18> table{{
        {"perspective", "perspective", {T::Perspective}, 1, {"perspective"}, 1, None},
        {"translate3d", "translate3d", {T::X, T::Y, T::Z}, 3, {"x", "y", "z"}, 3, None},
        {"translatex", "translateX", {T::X}, 1, {"x"}, 1, None},
        {"translatey", "translateY", {T::Y}, 1, {"y"}, 1, None},
        {"translatez", "translateZ", {T::Z}, 1, {"z"}, 1, None},
        {"translate", "translate", {T::X, T::Y, T::Z}, 3, {"x", "y"}, 2, 1},
        {"rotate", "rotate", {T::Rotate}, 1, {"r"}, 1, None},
        {"rotatex", "rotateX", {T::RotateX}, 1, {"rx"}, 1, None},
        {"rotatey", "rotateY", {T::RotateY}, 1, {"ry"}, 1, None},
        {"rotatez", "rotateZ", {T::RotateZ}, 1, {"rz"}, 1, None},
        {"scale3d", "scale3d", {T::ScaleX, T::ScaleY, T::ScaleZ}, 3, {}, 0, None},
        {"scalex", "scaleX", {T::ScaleX}, 1, {}, 0, None},
        {"scaley", "scaleY", {T::ScaleY}, 1, {}, 0, None},
        {"scalez", "scaleZ", {T::ScaleZ}, 1, {}, 0, None},
        {"scale", "scale", {T::ScaleX, T::ScaleY, T::ScaleZ}, 3, {}, 0, 10},
        {"skewx", "skewX", {T::SkewX}, 1, {"sx"}, 1, None},
        {"skewy", "skewY", {T::SkewY}, 1, {"sy"}, 1, None},
        {"skew", "skew", {T::SkewX, T::SkewY}, 2, {"sx", "sy"}, 2, 15},
    }};
    return table;
}

// The groups of orderedList, each in its list order, as pattern indexes.
const QList<QList<int>> &groups()
{
    // Combined forms come first in each group, so an added combined function lands ahead of the
    // single ones at the group's place.
    static const QList<QList<int>> list{
        {0}, {1, 5, 2, 3, 4}, {6, 7, 8, 9}, {10, 14, 11, 12, 13}, {17, 15, 16},
    };
    return list;
}

// Linear search by exact lower-case name; returns None for a name not in the table.
int patternIndex(const QString &lowerName)
{
    const auto &table = patterns();
    for (int i = 0; i < int(table.size()); ++i) {
        if (lowerName == QLatin1String(table[i].name))
            return i;
    }
    return None;
}

QString decimal(const QString &field)
{
    // Reformats the field's leading number in ValueFunctionList's decimal format; callers append
    // the unit from unitMap themselves.
    return ValueFunctionList::formatDecimal(ValueFunctionList::leadingNumber(field));
}

// The fields a function sets: translate() and scale() read two axes at most.
QList<Field> coveredFields(int pattern)
{
    const Pattern &p = patterns()[pattern];
    // translate and scale take a third target when read, but count as covering only x and y. A Z
    // edit is therefore routed to translateZ or scaleZ: with translate(5px) read and Z set,
    // translate(5px) stays as read and a translateZ() joins it.
    const int count = QLatin1String(p.name) == QLatin1String("translate") || QLatin1String(p.name) == QLatin1String("scale")
        ? 2
        : p.targetCount;
    QList<Field> fields;
    for (int t = 0; t < count; ++t)
        fields.append(p.targets[t]);
    return fields;
}

// The function of one field that sets it alone.
int singleFieldPattern(Field field)
{
    // Each field has exactly one single-target row (translateY for Y, scaleZ for ScaleZ, skewX for
    // SkewX), so the search never ends empty for a real field.
    for (int p = 0; p < int(patterns().size()); ++p) {
        if (patterns()[p].targetCount == 1 && patterns()[p].targets[0] == field)
            return p;
    }
    return None;
}

// The unitMap key of a field's unit; scale factors have none.
QString unitKey(Field field)
{
    const int p = singleFieldPattern(field);
    // Scale rows have no keys, so scale fields get an empty key; lookups with it return an empty
    // unit in both unit maps, so a unit never makes a scale differ.
    return patterns()[p].keyCount > 0 ? QLatin1String(patterns()[p].keys[0]) : QString();
}

// Fills the fields a written function needs the way the user sees them: an
// empty axis of a translation or skew is "0", a missing scale factor the
// given one.
void completeFields(std::array<QString, TransformValue::FieldCount> &fields, bool skewApart)
{
    using T = TransformValue;
    // Any given translation axis makes all three present, so translate3d always gets three
    // arguments; read and live fields are completed alike before they are compared.
    if (!fields[T::X].isEmpty() || !fields[T::Y].isEmpty() || !fields[T::Z].isEmpty()) {
        for (Field f : {T::Y, T::X, T::Z}) {
            if (fields[f].isEmpty())
                fields[f] = QStringLiteral("0");
        }
    }
    QString &sx = fields[T::ScaleX];
    QString &sy = fields[T::ScaleY];
    QString &sz = fields[T::ScaleZ];
    // Cases in order: only sy gives sx = 1 (scale(1, sy)); only sz copies sz to all three; sx and
    // sz without sy copy sx to sy; sy and sz without sx copy sy to sx. sx alone and sx with sy
    // stay as they are.
    if (!sx.isEmpty() || !sy.isEmpty() || !sz.isEmpty()) {
        if (sx.isEmpty() && sz.isEmpty()) {
            sx = QStringLiteral("1");
        } else if (sx.isEmpty() && sy.isEmpty()) {
            sx = sz;
            sy = sz;
        } else if (sy.isEmpty() && !sz.isEmpty()) {
            sy = sx;
        } else if (sx.isEmpty()) {
            sx = sy;
        }
    }
    // With skewX()/skewY() read, a missing angle stays empty, so that function is simply not
    // written; a combined skew() needs both angles.
    if (!skewApart && (!fields[T::SkewX].isEmpty() || !fields[T::SkewY].isEmpty())) {
        for (Field f : {T::SkewY, T::SkewX}) {
            if (fields[f].isEmpty())
                fields[f] = QStringLiteral("0");
        }
    }
}

} // namespace

TransformValue::TransformValue(Options options)
    : m_options(std::move(options))
    , m_unitMap(defaultUnitMap())
{
    // Gives an object that was never read the default function order, so write() works before any
    // read().
    resetOrder();
}

const QMap<QString, QString> &TransformValue::defaultUnitMap()
{
    static const QMap<QString, QString> map{
        {QStringLiteral("perspective"), QStringLiteral("px")},
        {QStringLiteral("x"), QStringLiteral("px")},
        {QStringLiteral("y"), QStringLiteral("px")},
        {QStringLiteral("z"), QStringLiteral("px")},
        {QStringLiteral("r"), QStringLiteral("deg")},
        {QStringLiteral("rx"), QStringLiteral("deg")},
        {QStringLiteral("ry"), QStringLiteral("deg")},
        {QStringLiteral("rz"), QStringLiteral("deg")},
        {QStringLiteral("sx"), QStringLiteral("deg")},
        {QStringLiteral("sy"), QStringLiteral("deg")},
    };
    return map;
}

const QStringList &TransformValue::defaultOrder()
{
    // Built once from groups(), so it lists names in the same order read() uses for its groups.
    static const QStringList names = [] {
        QStringList list;
        for (const QList<int> &group : groups()) {
            for (int index : group)
                list.append(QLatin1String(patterns()[index].listName));
        }
        return list;
    }();
    return names;
}

void TransformValue::resetOrder()
{
    m_orderedList.clear();
    // Every default name with no place and no text; entries at NotFound sort last.
    for (const QString &name : defaultOrder())
        m_orderedList.append({name, NotFound, {}, false});
}

void TransformValue::reset()
{
    // Read snapshots, units and orderedList stay, so a write() after reset() still compares
    // against the last read.
    for (QString &field : m_fields)
        field.clear();
}

void TransformValue::setTranslateUnit(const QString &unit)
{
    // Overwrites all three keys, even when the text gave the axes different units.
    for (const char *key : {"x", "y", "z"})
        m_unitMap.insert(QLatin1String(key), unit);
}

void TransformValue::clearTranslate()
{
    m_fields[X].clear();
    m_fields[Y].clear();
    m_fields[Z].clear();
}

void TransformValue::clearRotate()
{
    m_fields[RotateX].clear();
    m_fields[RotateY].clear();
    m_fields[RotateZ].clear();
}

void TransformValue::clearScale()
{
    m_fields[ScaleX].clear();
    m_fields[ScaleY].clear();
    m_fields[ScaleZ].clear();
}

void TransformValue::clearSkew()
{
    m_fields[SkewX].clear();
    m_fields[SkewY].clear();
}

QList<qsizetype> TransformValue::fillRanges(const QList<qsizetype> &locations)
{
    // Fills from the first found location in list order, not the smallest: {NotFound, 30, 12}
    // becomes {30, 30, 12}. A list with nothing found is returned unchanged, all NotFound.
    const auto first = std::find_if(locations.begin(), locations.end(), [](qsizetype l) { return l != NotFound; });
    QList<qsizetype> filled = locations;
    if (first == locations.end())
        return filled;
    for (qsizetype &location : filled) {
        if (location == NotFound)
            location = *first;
    }
    return filled;
}

QString TransformValue::inputXYZ(const QStringList &arguments, int index) const
{
    // Falls back to the option's missingArgument; read() only passes indexes inside its own
    // argument list.
    return index < arguments.size() ? arguments.at(index) : m_options.missingArgument;
}

void TransformValue::read(const QString &text)
{
    // Drops the state of a previous read. The snapshots are taken here as well, so that after a
    // blank text, later edits are compared with the fields as they stood.
    m_unitMap = defaultUnitMap();
    resetOrder();
    m_skewApart = false;
    m_readTexts = {};
    m_readFields = m_fields;
    m_readUnits = m_unitMap;
    // A blank text leaves orderedList at the default and every field as it was.
    if (text.trimmed().isEmpty())
        return;

    const QList<ValueFunctionList::Item> items = ValueFunctionList::split(text);
    const auto &table = patterns();
    // The item each pattern read, by pattern.
    std::array<int, 18> readItem;
    // Row index to index of the item it read, None for a row not read; fixed at 18 like the table.
    readItem.fill(None);
    // Fields claimed by an earlier row in this read; a second function on the same field, such as
    // translateX after translate3d, stays verbatim.
    std::array<bool, FieldCount> filled{};
    QList<bool> itemRead(items.size(), false);

    for (int p = 0; p < int(table.size()); ++p) {
        const Pattern &pattern = table[p];
        if (pattern.unlessAnyOf != None) {
            bool other = false;
            // The bound q < p counts only rows already processed in this loop.
            for (int q = pattern.unlessAnyOf; q < pattern.unlessAnyOf + 4 && q < p; ++q)
                other = other || readItem[q] != None;
            if (other)
                continue;
        }
        // Only the first occurrence is read; later ones stay as written.
        int found = None;
        // Only closed items are matched, so an unclosed function is never read into fields.
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].closed && items[i].name == QLatin1String(pattern.name)) {
                found = i;
                break;
            }
        }
        if (found == None)
            continue;
        const QStringList pieces = items[found].arguments.split(u',');
        // More arguments than targets leaves the item verbatim; fewer are accepted, so
        // translate(5px) sets only X.
        if (pieces.size() > pattern.targetCount)
            continue;
        QList<ValueFunctionList::Number> numbers;
        bool readable = true;
        for (const QString &piece : pieces) {
            ValueFunctionList::Number number;
            // Every piece must parse; one that does not leaves the whole function verbatim, and so
            // does any unit on a scale factor.
            readable = readable && ValueFunctionList::readNumber(piece, &number);
            numbers.append(number);
        }
        for (int t = 0; readable && t < int(pieces.size()); ++t)
            readable = !filled[pattern.targets[t]];
        // A unit on a scale factor is no scale the fields can hold.
        for (int t = 0; readable && pattern.keyCount == 0 && t < numbers.size(); ++t)
            readable = numbers[t].unit.isEmpty();
        if (!readable)
            continue;

        QStringList arguments;
        for (int t = 0; t < numbers.size(); ++t) {
            // Each key records whatever unit its number carried, even none.
            arguments.append(numbers[t].number);
            if (pattern.keyCount > 0)
                m_unitMap.insert(QLatin1String(pattern.keys[std::min(t, pattern.keyCount - 1)]), numbers[t].unit);
        }
        for (int t = 0; t < int(arguments.size()); ++t) {
            // t is always below the argument count here, so inputXYZ returns the argument itself.
            m_fields[pattern.targets[t]] = inputXYZ(arguments, t);
            filled[pattern.targets[t]] = true;
        }
        readItem[p] = found;
        itemRead[found] = true;
    }
    // Either single skew function read is enough to write the skew apart.
    m_skewApart = readItem[patternIndex(QStringLiteral("skewx"))] != None
        || readItem[patternIndex(QStringLiteral("skewy"))] != None;
    for (int p = 0; p < int(table.size()); ++p) {
        // Trimmed, so functionText() can take the written name up to the '('.
        if (readItem[p] != None)
            m_readTexts[p] = items[readItem[p]].text.trimmed();
    }
    // Final snapshots that isFieldChanged() and write() compare against.
    m_readFields = m_fields;
    m_readUnits = m_unitMap;

    QList<Entry> entries;
    for (const QList<int> &group : groups()) {
        QList<qsizetype> locations;
        for (int p : group)
            locations.append(readItem[p] == None ? NotFound : items[readItem[p]].location);
        // A group's unread functions take the location of its first read one, so an added function
        // is written at the group's place; a group with nothing read stays at NotFound.
        locations = fillRanges(locations);
        for (int k = 0; k < group.size(); ++k)
            entries.append({QLatin1String(table[group[k]].listName), locations[k], {}, false});
    }
    // Items no row read, second occurrences included, are kept by their text; anything that is not
    // a function is marked as a keyword.
    for (int i = 0; i < items.size(); ++i) {
        // An unclosed function would swallow what follows it: it goes last.
        if (!itemRead[i])
            entries.append({{}, items[i].closed ? items[i].location : NotFound, items[i].text, !items[i].isFunction()});
    }
    // The sort is stable, so tied locations keep the order they were appended in: group order,
    // then NotFound groups before unread items placed last.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.location < b.location; });
    m_orderedList = entries;
}

bool TransformValue::isFieldChanged(Field field, const std::array<QString, FieldCount> &readFields) const
{
    const QString &was = readFields[field];
    const QString &now = m_fields[field];
    // Text against empty counts as changed; two empties as unchanged.
    if (was.isEmpty() || now.isEmpty())
        return was.isEmpty() != now.isEmpty();
    const double number = ValueFunctionList::leadingNumber(now);
    // Compares numbers, not text, so "10" and "10.0" are the same.
    if (ValueFunctionList::leadingNumber(was) != number)
        return true;
    // A zero is the same in every unit.
    const QString key = unitKey(field);
    // Example: with X read as 10px, setTranslateUnit("em") makes X changed; at 0 it would not.
    return number != 0 && m_readUnits.value(key) != m_unitMap.value(key);
}

std::optional<QString> TransformValue::functionText(int pattern) const
{
    const Pattern &p = patterns()[pattern];
    const QString &read = m_readTexts[pattern];
    // A function read keeps its name as written.
    const QString name = read.isEmpty() ? QLatin1String(p.listName) : read.left(read.indexOf(u'(')).trimmed();
    // For scale, after completeFields() an empty ScaleY means only sx was given.
    QList<Field> fields = coveredFields(pattern);
    // scale(a) is a factor for both axes.
    if (QLatin1String(p.name) == QLatin1String("scale") && m_fields[ScaleY].isEmpty())
        fields.removeLast();
    QStringList arguments;
    // translateX with X cleared gives empty text, so the function is dropped; translate3d with
    // every axis cleared gives none, and writeKept() falls back to the whole group.
    for (Field field : fields) {
        if (m_fields[field].isEmpty()) {
            // A function of one field emptied goes; one of several cannot lose an argument.
            if (fields.size() == 1)
                return QString();
            return std::nullopt;
        }
        // Perspective uses ValueFunctionList's shortest format and the other fields the decimal
        // one, as write() does.
        const QString number = field == Perspective
            ? ValueFunctionList::formatShortest(ValueFunctionList::leadingNumber(m_fields[field]))
            : decimal(m_fields[field]);
        arguments.append(number + m_unitMap.value(unitKey(field)));
    }
    return name + u'(' + arguments.join(QStringLiteral(", ")) + u')';
}

bool TransformValue::writeKept(const QList<int> &group, const std::array<QString, FieldCount> &readFields,
                               QMap<QString, QString> &texts) const
{
    QList<int> read;
    for (int p : group) {
        if (!m_readTexts[p].isEmpty())
            read.append(p);
    }
    // Nothing of the group was read, so the caller writes the group whole.
    if (read.isEmpty())
        return false;
    QList<int> edited;
    QList<int> added;
    // Each changed field is assigned once: to the first read function that covers it (edited),
    // else to its single-field function (added), which then appears beside the read ones.
    for (int p : group) {
        for (Field field : coveredFields(p)) {
            if (!isFieldChanged(field, readFields))
                continue;
            const auto reader = std::find_if(read.begin(), read.end(),
                                             [field](int r) { return coveredFields(r).contains(field); });
            const int target = reader != read.end() ? *reader : singleFieldPattern(field);
            QList<int> &list = reader != read.end() ? edited : added;
            if (!list.contains(target))
                list.append(target);
        }
    }
    // Built apart from texts, so a failure leaves texts untouched for this group and write()
    // writes the group whole.
    QMap<QString, QString> groupTexts;
    // Read functions start with their text as read; edited and added functions replace or join
    // them by listName.
    for (int p : read)
        groupTexts.insert(QLatin1String(patterns()[p].listName), m_readTexts[p]);
    for (int p : edited + added) {
        const std::optional<QString> text = functionText(p);
        if (!text)
            return false;
        groupTexts.insert(QLatin1String(patterns()[p].listName), *text);
    }
    // Empty texts, from a single-field function emptied, are left out, so that entry writes
    // nothing.
    for (auto it = groupTexts.begin(); it != groupTexts.end(); ++it) {
        if (!it.value().isEmpty())
            texts.insert(it.key(), it.value());
    }
    return true;
}

QString TransformValue::write()
{
    std::array<QString, FieldCount> readFields = m_readFields;
    // Both are completed the same way, so filling in defaults is not seen as an edit; m_fields
    // itself is completed, so field() afterwards returns the filled texts.
    completeFields(readFields, m_skewApart);
    completeFields(m_fields, m_skewApart);

    QMap<QString, QString> texts;
    const auto unit = [this](const char *key) { return m_unitMap.value(QLatin1String(key)); };
    const QList<QList<int>> &groupList = groups();

    // A group of which a function was read writes only the functions edited
    // (#99): the others keep their text, and a field no function read comes
    // as a function of its own beside them.
    std::array<bool, 5> kept{};
    // kept has one slot per group of groups(), in the same order.
    for (int g = 0; g < int(groupList.size()); ++g)
        kept[g] = writeKept(groupList[g], readFields, texts);

    // Groups not kept are written whole from the fields, under names that orderedList holds
    // entries for.
    if (!kept[0] && !m_fields[Perspective].isEmpty()) {
        texts.insert(QStringLiteral("perspective"),
                     QStringLiteral("perspective(%1%2)")
                         .arg(ValueFunctionList::formatShortest(ValueFunctionList::leadingNumber(m_fields[Perspective])),
                              unit("perspective")));
    }
    // When written whole, a translation is always translate3d, whatever form was read.
    if (!kept[1] && (!m_fields[X].isEmpty() || !m_fields[Y].isEmpty() || !m_fields[Z].isEmpty())) {
        texts.insert(QStringLiteral("translate3d"), QStringLiteral("translate3d(%1%2, %3%4, %5%6)")
                                                        .arg(decimal(m_fields[X]), unit("x"), decimal(m_fields[Y]),
                                                             unit("y"), decimal(m_fields[Z]), unit("z")));
    }
    const std::array<std::tuple<Field, const char *, const char *>, 4> rotations{{
        {Rotate, "rotate", "r"}, {RotateX, "rotateX", "rx"}, {RotateY, "rotateY", "ry"}, {RotateZ, "rotateZ", "rz"},
    }};
    // Each rotation is written as its own function.
    for (const auto &[field, name, key] : rotations) {
        if (!kept[2] && !m_fields[field].isEmpty())
            texts.insert(QLatin1String(name),
                         QStringLiteral("%1(%2%3)").arg(QLatin1String(name), decimal(m_fields[field]), unit(key)));
    }

    const QString &sx = m_fields[ScaleX];
    const QString &sy = m_fields[ScaleY];
    const QString &sz = m_fields[ScaleZ];
    // The form follows what completeFields() left: sz set gives scale3d, sy set gives scale(x, y),
    // and sx alone gives scale(x); scale factors carry no unit.
    if (!kept[3] && (!sx.isEmpty() || !sy.isEmpty() || !sz.isEmpty())) {
        QString scale;
        if (!sz.isEmpty())
            scale = QStringLiteral("scale3d(%1, %2, %3)").arg(decimal(sx), decimal(sy), decimal(sz));
        else if (!sy.isEmpty())
            scale = QStringLiteral("scale(%1, %2)").arg(decimal(sx), decimal(sy));
        else
            scale = QStringLiteral("scale(%1)").arg(decimal(sx));
        texts.insert(QStringLiteral("scale"), scale);
    }

    // A kept skew group has already put its texts in the map.
    if (kept[4]) {
        // Written above.
    } else if (m_skewApart) {
        // skewX(a) skewY(b) is another transform than skew(a, b): each
        // stays a function of its own where it was read.
        for (const auto &[field, name, key] : {std::tuple{SkewX, "skewX", "sx"}, std::tuple{SkewY, "skewY", "sy"}}) {
            if (!m_fields[field].isEmpty())
                texts.insert(QLatin1String(name),
                             QStringLiteral("%1(%2%3)").arg(QLatin1String(name), decimal(m_fields[field]), unit(key)));
        }
    } else if (!m_fields[SkewX].isEmpty() || !m_fields[SkewY].isEmpty()) {
        texts.insert(QStringLiteral("skew"), QStringLiteral("skew(%1%2, %3%4)")
                                                 .arg(decimal(m_fields[SkewX]), unit("sx"), decimal(m_fields[SkewY]),
                                                      unit("sy")));
    }

    QStringList parts;
    QStringList keywords;
    // Walks entries in sorted order: verbatim text as kept, and named ones only if texts holds
    // them; a named entry that was not written adds nothing.
    for (const Entry &entry : m_orderedList) {
        if (entry.isKeyword)
            keywords.append(entry.verbatim);
        else if (!entry.verbatim.isEmpty())
            parts.append(entry.verbatim);
        else if (texts.contains(entry.name))
            parts.append(texts.value(entry.name));
    }
    // Bare words are written only when no function is, so "none" disappears once any field is set.
    return (parts.isEmpty() ? keywords : parts).join(u' ');
}

QString TransformValue::debugDump() const
{
    QStringList out;
    for (int f = 0; f < FieldCount; ++f)
        out.append(m_fields[f]);
    QStringList units;
    for (auto it = m_unitMap.begin(); it != m_unitMap.end(); ++it)
        units.append(it.key() + u'=' + it.value());
    QStringList order;
    for (const Entry &entry : m_orderedList)
        order.append(entry.name.isEmpty() ? u'[' + entry.verbatim + u']' : entry.name);
    // Fields joined by '|', units as key=value joined by ',', and the order with kept items in
    // brackets, the three parts separated by spaces.
    return out.join(u'|') + u' ' + units.join(u',') + u' ' + order.join(u',');
}

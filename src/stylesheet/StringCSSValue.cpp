#include "StringCSSValue.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace StringCSSValue {

QStringList getValues(const QString &value)
{
    QStringList entries;
    QString group;
    bool inGroup = false;
    const QStringList words = value.split(u' ');
    for (const QString &word : words) {
        if (inGroup) {
            group += u' ';
            group += word;
            if (word.contains(u')')) {
                entries.append(group);
                group.clear();
                inGroup = false;
            }
        } else if (word.contains(u'(') && !word.contains(u')')) {
            group = word;
            inGroup = true;
        } else {
            entries.append(word);
        }
    }
    return entries;
}

QStringList components(const QString &value)
{
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    const auto endPart = [&] {
        if (!current.isEmpty())
            parts.append(current);
        current.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (!quote.isNull()) {
            current += c;
            if (c == u'\\' && i + 1 < value.size())
                current += value.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u']') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0 && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')) {
            endPart();
            continue;
        } else if (depth == 0 && c == u'/') {
            endPart();
            parts.append(QStringLiteral("/"));
            continue;
        }
        current += c;
    }
    endPart();
    return parts;
}

bool hasSubstitution(const QString &value)
{
    for (const char *function : {"var(", "env(", "attr("}) {
        if (value.contains(QLatin1String(function), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString compactedEdit(const QString &before, const QString &after)
{
    // The part that differs: after the common beginning, before the common end.
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype changedEnd = after.size() - suffix;
    if (prefix >= changedEnd)
        return after;
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; };
    QString compact;
    compact.reserve(after.size());
    QChar quote;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QChar c = after.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (isBlank(c) && i >= prefix && i < changedEnd) {
            qsizetype previous = compact.size() - 1;
            while (previous >= 0 && isBlank(compact.at(previous)))
                --previous;
            qsizetype next = i + 1;
            while (next < after.size() && isBlank(after.at(next)))
                ++next;
            const QChar before = previous >= 0 ? compact.at(previous) : QChar();
            const QChar following = next < after.size() ? after.at(next) : QChar();
            // "!important" needs no blank before it either.
            if (before == u',' || before == u'(' || following == u',' || following == u')' || following == u'!')
                continue;
        }
        compact += c;
    }
    return compact;
}

// --- An edit written over the value it was made from ---------------------------------------------

namespace {

bool isBlankChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'-' || c == u'_' || c.unicode() >= 0x80 || c == u'\\';
}

// The end of the comment that begins at i ("/*"), or of the text.
qsizetype commentEnd(QStringView text, qsizetype i)
{
    const qsizetype close = text.indexOf(u"*/", i + 2);
    return close < 0 ? text.size() : close + 2;
}

bool commentAt(QStringView text, qsizetype i)
{
    return text.at(i) == u'/' && i + 1 < text.size() && text.at(i + 1) == u'*';
}

// The end of the quoted text that begins at i.
qsizetype stringEnd(QStringView text, qsizetype i)
{
    const QChar quote = text.at(i);
    for (++i; i < text.size(); ++i) {
        if (text.at(i) == u'\\')
            ++i;
        else if (text.at(i) == quote)
            return i + 1;
    }
    return text.size();
}

// The blanks and comments from i on.
qsizetype skipBlanks(QStringView text, qsizetype i)
{
    while (i < text.size()) {
        if (isBlankChar(text.at(i)))
            ++i;
        else if (commentAt(text, i))
            i = commentEnd(text, i);
        else
            break;
    }
    return i;
}

// The end of the number that begins at i ("-1.5e3"), or i when none does.
qsizetype numberAt(QStringView text, qsizetype i)
{
    qsizetype at = i;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        ++at;
    const qsizetype digitsFrom = at;
    while (at < text.size() && text.at(at).isDigit())
        ++at;
    bool digits = at > digitsFrom;
    if (at + 1 < text.size() && text.at(at) == u'.' && text.at(at + 1).isDigit()) {
        at += 2;
        while (at < text.size() && text.at(at).isDigit())
            ++at;
        digits = true;
    }
    if (!digits)
        return i;
    if (at + 1 < text.size() && (text.at(at) == u'e' || text.at(at) == u'E')) {
        qsizetype exponent = at + 1;
        if (exponent < text.size() && (text.at(exponent) == u'-' || text.at(exponent) == u'+'))
            ++exponent;
        if (exponent < text.size() && text.at(exponent).isDigit()) {
            at = exponent;
            while (at < text.size() && text.at(at).isDigit())
                ++at;
        }
    }
    return at;
}

// The tokens of a text as CSS reads them, in a form in which two texts that
// read the same are equal: no blanks or comments, names and units in lower
// case, numbers by their value, quoted text without its quotes.
QStringList readingOf(QStringView text)
{
    QStringList tokens;
    qsizetype i = 0;
    while ((i = skipBlanks(text, i)) < text.size()) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype end = stringEnd(text, i);
            tokens.append(u'"' + text.mid(i + 1, std::max<qsizetype>(0, end - i - 2)).toString());
            i = end;
            continue;
        }
        if (const qsizetype numberEnd = numberAt(text, i); numberEnd > i) {
            qsizetype end = numberEnd;
            const qsizetype unitStart = end;
            if (end < text.size() && text.at(end) == u'%') {
                ++end;
            } else {
                while (end < text.size() && isNameChar(text.at(end)) && !(text.at(end) == u'-' && end == unitStart))
                    ++end;
            }
            const double value = text.mid(i, numberEnd - i).toString().toDouble();
            tokens.append(QStringLiteral("#n") + QString::number(double(float(value)), 'g', 9)
                          + text.mid(unitStart, end - unitStart).toString().toLower());
            i = end;
            continue;
        }
        if (isNameChar(c) || c == u'#' || c == u'@') {
            qsizetype end = i + 1;
            while (end < text.size() && isNameChar(text.at(end)))
                ++end;
            const QString name = text.mid(i, end - i).toString().toLower();
            // An unquoted url() is taken whole, in its own case.
            if (name == u"url" && end < text.size() && text.at(end) == u'(') {
                const qsizetype inner = skipBlanks(text, end + 1);
                if (inner < text.size() && text.at(inner) != u'"' && text.at(inner) != u'\'') {
                    qsizetype close = text.indexOf(u')', inner);
                    close = close < 0 ? text.size() : close;
                    tokens.append(QStringLiteral("url(") + text.mid(inner, close - inner).trimmed().toString());
                    i = std::min(close + 1, text.size());
                    continue;
                }
            }
            tokens.append(name);
            i = end;
            continue;
        }
        tokens.append(QString(c));
        ++i;
    }
    return tokens;
}

bool readsAlike(QStringView a, QStringView b)
{
    return a == b || readingOf(a) == readingOf(b);
}

enum class SplitAt { Commas, Blanks };

// The pieces of a text at its top level, as ranges [start, end): the members
// between its commas (blanks and comments around them left out), or the parts
// between its blanks and comments (a "/" or "," standing alone).
QList<std::pair<qsizetype, qsizetype>> piecesOf(QStringView text, SplitAt at)
{
    QList<std::pair<qsizetype, qsizetype>> pieces;
    int depth = 0;
    qsizetype start = -1;
    qsizetype lastEnd = 0;
    const auto close = [&](qsizetype end) {
        if (start >= 0)
            pieces.append({start, end});
        start = -1;
    };
    qsizetype memberStart = 0;
    const auto closeMember = [&](qsizetype end) {
        const qsizetype from = skipBlanks(text, memberStart);
        qsizetype to = std::max(from, lastEnd);
        to = std::min(to, end);
        pieces.append({from, std::max(from, to)});
    };
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (commentAt(text, i)) {
            if (at == SplitAt::Blanks && depth == 0)
                close(i);
            i = commentEnd(text, i);
            continue;
        }
        if (isBlankChar(c)) {
            if (at == SplitAt::Blanks && depth == 0)
                close(i);
            ++i;
            continue;
        }
        if (depth == 0 && (c == u',' || (c == u'/' && at == SplitAt::Blanks))) {
            if (at == SplitAt::Commas) {
                closeMember(i);
                memberStart = i + 1;
                lastEnd = i + 1;
            } else {
                close(i);
                pieces.append({i, i + 1});
            }
            ++i;
            continue;
        }
        if (start < 0)
            start = i;
        qsizetype next = i + 1;
        if (c == u'"' || c == u'\'')
            next = stringEnd(text, i);
        else if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if ((c == u')' || c == u']' || c == u'}') && depth > 0)
            --depth;
        i = next;
        lastEnd = i;
    }
    if (at == SplitAt::Commas)
        closeMember(text.size());
    else
        close(text.size());
    return pieces;
}

QString keptIn(QStringView before, QStringView after, int level);

// Two lists of pieces, the pieces read alike at either end kept, those in
// between paired in order, the rest added or left out.
std::optional<QString> keptList(QStringView before, QStringView after, SplitAt at, int level)
{
    const auto was = piecesOf(before, at);
    const auto now = piecesOf(after, at);
    if (was.size() < 2 && now.size() < 2)
        return std::nullopt;
    const auto wasText = [&](qsizetype k) { return before.mid(was[k].first, was[k].second - was[k].first); };
    const auto nowText = [&](qsizetype k) { return after.mid(now[k].first, now[k].second - now[k].first); };
    const qsizetype n = was.size();
    const qsizetype m = now.size();
    QList<QStringList> wasReading;
    QList<QStringList> nowReading;
    for (qsizetype k = 0; k < n; ++k)
        wasReading.append(readingOf(wasText(k)));
    for (qsizetype k = 0; k < m; ++k)
        nowReading.append(readingOf(nowText(k)));

    // The pieces that read alike, in order (the longest such run of pairs;
    // in long lists only those at either end), and the pieces of before each
    // piece of after stands for: -1 when it is new.
    QList<qsizetype> alike(m, -1);
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && wasReading[prefix] == nowReading[prefix]) {
        alike[prefix] = prefix;
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && wasReading[n - 1 - suffix] == nowReading[m - 1 - suffix]) {
        alike[m - 1 - suffix] = n - 1 - suffix;
        ++suffix;
    }
    const qsizetype wasMiddle = n - prefix - suffix;
    const qsizetype nowMiddle = m - prefix - suffix;
    if (wasMiddle > 0 && nowMiddle > 0 && wasMiddle * nowMiddle <= 4096) {
        QList<QList<int>> longest(wasMiddle + 1, QList<int>(nowMiddle + 1, 0));
        for (qsizetype i = wasMiddle - 1; i >= 0; --i) {
            for (qsizetype j = nowMiddle - 1; j >= 0; --j) {
                longest[i][j] = wasReading[prefix + i] == nowReading[prefix + j]
                    ? longest[i + 1][j + 1] + 1
                    : std::max(longest[i + 1][j], longest[i][j + 1]);
            }
        }
        for (qsizetype i = 0, j = 0; i < wasMiddle && j < nowMiddle;) {
            if (wasReading[prefix + i] == nowReading[prefix + j]) {
                alike[prefix + j] = prefix + i;
                ++i;
                ++j;
            } else if (longest[i + 1][j] >= longest[i][j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
    }
    if (std::all_of(alike.cbegin(), alike.cend(), [](qsizetype k) { return k < 0; }) && n != m)
        return std::nullopt;

    // The separator a new neighbour gets: a list's own, a single blank between parts.
    QString own = at == SplitAt::Commas ? QStringLiteral(", ") : QStringLiteral(" ");
    for (qsizetype k = 0; at == SplitAt::Commas && k + 1 < n; ++k) {
        const QStringView gap = before.mid(was[k].second, was[k + 1].first - was[k].second);
        if (!gap.contains(u"/*")) {
            own = gap.toString();
            break;
        }
    }

    // Each piece of the answer: its text and the piece of before it stands
    // for (-1 when new). Between two pieces read alike, those that differ are
    // paired in order, the rest added or left out.
    QList<std::pair<QString, qsizetype>> out;
    qsizetype wasAt = 0;
    for (qsizetype j = 0; j < m;) {
        if (alike[j] >= 0) {
            out.append({wasText(alike[j]).toString(), alike[j]});
            wasAt = alike[j] + 1;
            ++j;
            continue;
        }
        qsizetype runEnd = j;
        while (runEnd < m && alike[runEnd] < 0)
            ++runEnd;
        const qsizetype wasEnd = runEnd < m ? alike[runEnd] : n;
        for (qsizetype k = j; k < runEnd; ++k) {
            const qsizetype paired = wasAt + (k - j);
            if (paired < wasEnd)
                out.append({keptIn(wasText(paired), nowText(k), level + 1), paired});
            else
                out.append({nowText(k).toString(), -1});
        }
        wasAt = wasEnd;
        j = runEnd;
    }

    const auto gapAfter = [&](qsizetype k) { return before.mid(was[k].second, was[k + 1].first - was[k].second); };
    QString text = before.left(n ? was.first().first : 0).toString();
    for (qsizetype k = 0; k < out.size(); ++k) {
        if (k > 0) {
            const qsizetype left = out[k - 1].second;
            const qsizetype right = out[k].second;
            if (left >= 0 && right == left + 1) {
                text += gapAfter(left);
            } else if (at == SplitAt::Blanks && now[k - 1].second == now[k].first) {
                // Parts the new text writes together ("12px/1.5") stay together.
            } else if (left >= 0 && left + 1 < n) {
                // A piece before one added, or before one taken out, keeps the gap that followed it.
                text += gapAfter(left);
            } else {
                text += own;
            }
        }
        text += out[k].first;
    }
    text += before.mid(n ? was.last().second : before.size());
    return text;
}

QString keptIn(QStringView before, QStringView after, int level)
{
    if (readsAlike(before, after))
        return before.toString();
    if (level > 32 || before.trimmed().isEmpty() || after.trimmed().isEmpty())
        return after.toString();
    if (const std::optional<QString> list = keptList(before, after, SplitAt::Commas, level))
        return *list;
    if (const std::optional<QString> parts = keptList(before, after, SplitAt::Blanks, level))
        return *parts;
    // One part each: a function of the same name keeps its name and what stays of its arguments.
    qsizetype wasFrom = 0;
    while (wasFrom < before.size() && isBlankChar(before.at(wasFrom)))
        ++wasFrom;
    qsizetype wasTo = before.size();
    while (wasTo > wasFrom && isBlankChar(before.at(wasTo - 1)))
        --wasTo;
    const QStringView wasCore = before.mid(wasFrom, wasTo - wasFrom);
    const QStringView nowCore = after.trimmed();
    const qsizetype wasOpen = wasCore.indexOf(u'(');
    const qsizetype nowOpen = nowCore.indexOf(u'(');
    if (wasOpen > 0 && nowOpen > 0 && wasCore.endsWith(u')') && nowCore.endsWith(u')')
        && wasCore.left(wasOpen).compare(nowCore.left(nowOpen), Qt::CaseInsensitive) == 0) {
        return before.left(wasFrom + wasOpen + 1).toString()
            + keptIn(wasCore.mid(wasOpen + 1, wasCore.size() - wasOpen - 2), nowCore.mid(nowOpen + 1, nowCore.size() - nowOpen - 2),
                     level + 1)
            + before.mid(wasTo - 1).toString();
    }
    return before.left(wasFrom).toString() + nowCore.toString() + before.mid(wasTo).toString();
}

} // namespace

QString keptEdit(const QString &before, const QString &after)
{
    if (before.trimmed().isEmpty() || after.trimmed().isEmpty())
        return after;
    // A value of one word is the part edited: it goes out as the editor wrote it ("2.0px" typed).
    if (piecesOf(before, SplitAt::Blanks).size() < 2 && !before.trimmed().endsWith(u')'))
        return after;
    const QString kept = keptIn(before, after, 0);
    // However the pieces paired, the answer must read as the edit does.
    return readsAlike(kept, after) ? kept : after;
}

} // namespace StringCSSValue

#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>

// What an edit of a value changed, for the tests of the editors that write
// lists (#99).
namespace ValueChanges {

using Range = std::pair<qsizetype, qsizetype>;

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

// The pieces of text[from, to) at its top level, blanks around them left
// out: the members between its commas, or (byBlanks) the parts between its blanks.
inline QList<Range> piecesIn(const QString &text, qsizetype from, qsizetype to, bool byBlanks)
{
    QList<Range> pieces;
    int depth = 0;
    qsizetype start = -1;
    qsizetype end = -1;
    const auto close = [&] {
        if (start >= 0)
            pieces.append({start, end});
        start = -1;
    };
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (depth == 0 && (c == u',' || (byBlanks && isBlank(c)))) {
            close();
            continue;
        }
        if (isBlank(c))
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (start < 0)
            start = i;
        end = i + 1;
    }
    close();
    return pieces;
}

// Whether the change from before to after, the bytes between their common
// beginning and end, lies in one member of one list (a member added or taken
// out with one separator); at each level the member holding it is looked
// into: its parts, a function's arguments. The answer says what is wrong.
inline QString changeOutsideOneMember(const QString &before, const QString &after)
{
    // A member added or taken out: the longer text is the shorter with one
    // member and one separator more.
    const QString &longText = before.size() > after.size() ? before : after;
    const QString &shortText = before.size() > after.size() ? after : before;
    const QList<Range> members = piecesIn(longText, 0, longText.size(), false);
    if (members.size() == piecesIn(shortText, 0, shortText.size(), false).size() + 1) {
        for (qsizetype k = 0; k < members.size(); ++k) {
            const qsizetype from = k + 1 < members.size() ? members[k].first : members[k - 1].second;
            const qsizetype to = k + 1 < members.size() ? members[k + 1].first : members[k].second;
            if (QString(longText).remove(from, to - from) == shortText)
                return {};
        }
    }

    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const qsizetype changeFrom = prefix;
    const qsizetype changeTo = before.size() - suffix;
    const qsizetype growth = after.size() - before.size();
    qsizetype from = 0;
    qsizetype to = before.size();
    // Inside a call other than a gradient's (a colour's channels) the call is what was edited.
    bool wholeCall = false;
    for (int level = 0; level < 20 && !wholeCall; ++level) {
        bool descended = false;
        for (const bool byBlanks : {false, true}) {
            const QList<Range> was = piecesIn(before, from, to, byBlanks);
            const QList<Range> now = piecesIn(after, from, to + growth, byBlanks);
            QList<Range> touched;
            for (const Range &piece : was) {
                if (changeFrom < piece.second && changeTo > piece.first)
                    touched.append(piece);
            }
            if (touched.size() > 1)
                return QStringLiteral("the change touches %1 members").arg(touched.size());
            if (touched.isEmpty()) {
                if (changeFrom != changeTo)
                    return QStringLiteral("a separator changed");
                return {};
            }
            const Range piece = touched.first();
            if (changeFrom < piece.first || changeTo > piece.second) {
                if (was.size() == now.size())
                    return QStringLiteral("the change reaches past its member");
                return {};
            }
            if (was.size() > 1 || now.size() > 1) {
                from = piece.first;
                to = piece.second;
                descended = true;
                break;
            }
        }
        if (!descended) {
            // One part: a function's arguments are looked into.
            const qsizetype open = before.indexOf(u'(', from);
            if (open < 0 || open >= to || before.at(to - 1) != u')' || changeFrom <= open || changeTo >= to)
                return {};
            wholeCall = !before.mid(from, open - from).endsWith(QLatin1String("gradient"), Qt::CaseInsensitive);
            from = open + 1;
            to = to - 1;
        }
    }
    return {};
}

} // namespace ValueChanges

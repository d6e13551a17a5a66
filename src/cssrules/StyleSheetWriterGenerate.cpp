// StyleSheetWriter: the text of single items, as the formatted and the
// minified layout write them.

#include "StyleSheetWriter.h"
#include "CSSRules_p.h"

#include "platform/web/cssom/DOMCSSParser.h"
#include "stylesheet/GradientColorParser.h"
#include "stylesheet/StringVendarPrefix.h"
#include "stylesheet/StyleComment.h"
#include "workspace/AppConfig.h"
#include "workspace/File.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

using StringVendarPrefix::formalPropertyName;

// Negative counts give an empty string: venderPrefixIndentCount returns a negative number for a
// prefix longer than every configured one.
QString spaces(int count)
{
    return QString(std::max(0, count), u' ');
}

// The second of exactly two blank-separated words.
QString animationName(const QString &selector)
{
    // Splitting on single blanks means "@keyframes spin" gives "spin", while "@keyframes  spin"
    // (two blanks) yields three words and so an empty name, which matches only other empty names.
    const QStringList words = selector.split(u' ');
    return words.size() == 2 ? words.at(1) : QString();
}

bool isWebkitKeyframes(const StyleDeclaration &declaration)
{
    // Only a keyframes rule whose selector starts with "@-webkit" counts; unprefixed and other
    // prefixed keyframes do not.
    return declaration.type() == RuleType::Keyframes && declaration.selector().startsWith(QLatin1String("@-webkit"));
}

// "-webkit" as "-webkit-": a dash, the word after the first dash up to the next, a dash.
QString dashed(const QString &prefix)
{
    // For "-moz-x" the word is "moz", giving "-moz-"; the first character is always dropped, so
    // the prefix is expected to begin with a dash.
    const QString word = prefix.mid(1).section(u'-', 0, 0);
    return QLatin1Char('-') + word + QLatin1Char('-');
}

// Maps a keyframe selector to a sort position: "from" is 0, "to" is 100, otherwise the leading run
// of digits and dots is read, so "12.5%" gives 12.5 and "0%, 100%" gives 0. A key with no leading
// number, such as "FROM", gives -1.
double keyPercent(const QString &key)
{
    if (key == QLatin1String("from"))
        return 0;
    if (key == QLatin1String("to"))
        return 100;
    qsizetype end = 0;
    while (end < key.size() && (key.at(end).isDigit() || key.at(end) == u'.'))
        ++end;
    bool ok = false;
    const double number = key.left(end).toDouble(&ok);
    return ok ? number : -1;
}

// Sorts its own copy and leaves the caller's list untouched; the sort is stable, so equal
// positions keep model order, and keys read as -1 come before "from".
QList<StyleDeclarationPtr> sortedByKey(QList<StyleDeclarationPtr> keyframes)
{
    std::stable_sort(keyframes.begin(), keyframes.end(), [](const StyleDeclarationPtr &a, const StyleDeclarationPtr &b) {
        return keyPercent(a->selector().trimmed()) < keyPercent(b->selector().trimmed());
    });
    return keyframes;
}

// Runs of white space made one blank, trimmed: minified text keeps the
// blank between two words.
QString collapsedWhiteSpace(const QString &text)
{
    return text.simplified();
}

using CSSRulesPrivate::isWhite;
using CSSRulesPrivate::isWritten;

// The rules nested in a style rule's body (the model keeps them as text):
// each top-level piece of the body that opens a block, through its "}".
QStringList nestedRuleTexts(const QString &body)
{
    // Skips quoted strings and comments so their braces and semicolons are ignored; parentheses
    // and brackets raise the depth, so a "{" inside them opens no block. For "color: red; &:hover
    // { color: blue; } margin: 0;" the result is the single entry "&:hover { color: blue; }".
    QStringList rules;
    qsizetype pieceStart = 0;
    int depth = 0;
    bool block = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == u'"' || c == u'\'') {
            // An unterminated quote runs to the end of the body, which ends the scan.
            const qsizetype close = body.indexOf(c, i + 1);
            i = close < 0 ? body.size() : close;
        } else if (c == u'/' && i + 1 < body.size() && body.at(i + 1) == u'*') {
            const qsizetype close = body.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? body.size() : close + 1;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if ((c == u')' || c == u']') && depth > 0) {
            --depth;
        } else if (c == u'{' && depth == 0) {
            // A custom property's value may hold a block: "--x: {a; b}".
            const QString head = body.mid(pieceStart, i - pieceStart).trimmed();
            if (!head.startsWith(QLatin1String("--")))
                block = true;
            ++depth;
            // Only braces are counted inside a block; the loop leaves i one past the matching "}",
            // or at the end of the body when the block never closes, and then the piece runs to
            // the end.
            while (++i < body.size() && depth > 0) {
                if (body.at(i) == u'{')
                    ++depth;
                else if (body.at(i) == u'}')
                    --depth;
            }
            if (block)
                rules.append(body.mid(pieceStart, i - pieceStart).trimmed());
            // A custom property's block is stepped over the same way but not kept.
            block = false;
            pieceStart = i;
            // Steps back one so the for loop's increment lands on the character right after the
            // "}".
            --i;
        } else if (c == u';' && depth == 0) {
            // A top-level semicolon starts the next piece, so a declaration before a nested rule
            // never becomes part of that rule's head.
            pieceStart = i + 1;
        }
    }
    return rules;
}

} // namespace

// An empty map gives the defaults with hasSettings left false. prefixesOn keeps, in config order,
// the prefix of each vendarPrefix entry whose "on" flag is true.
StyleSheetWriterSettings StyleSheetWriterSettings::fromConfig(const QVariantMap &config)
{
    StyleSheetWriterSettings settings;
    if (config.isEmpty())
        return settings;
    settings.hasSettings = true;
    settings.overrideCSS = config.value(QStringLiteral("overrideCSS")).toBool();
    settings.minify = config.value(QStringLiteral("minifyCSS")).toBool();
    for (const QVariant &entry : config.value(QStringLiteral("vendarPrefix")).toList()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("on")).toBool())
            settings.prefixesOn.append(map.value(QStringLiteral("prefix")).toString());
    }
    settings.prefixes = VendarPrefixSettings::fromConfig(config).indexed();
    return settings;
}

// m_layout reads m_settings.minify, which holds the moved settings only if m_settings is declared
// before m_layout, since members are initialized in declaration order.
StyleSheetWriter::StyleSheetWriter(StyleSheetWriterSettings settings)
    : m_settings(std::move(settings))
    , m_layout(StyleSheetLayout::generated(m_settings.minify, AppConfig::getInstance()->indent()))
{
}

// Pads prefixed names so they line up: with configured prefixes "-webkit" (7) and "-moz" (4),
// "-moz" gets 3, "-webkit" 0 and the empty prefix 7, to which the caller adds 1 for the missing
// dash, so "-webkit-", "   -moz-" and eight blanks all end at the same column.
int StyleSheetWriter::venderPrefixIndentCount(const QString &prefix)
{
    qsizetype longest = 0;
    for (const QString &each : AppConfig::getInstance()->vendarPrefixes())
        longest = std::max(longest, each.size());
    return int(longest - prefix.size());
}

// Replaces every "-webkit-" in names and values alike: with "-moz-", "-webkit-transform" becomes
// "-moz-transform", and with an empty prefix the vendor part is dropped.
QString StyleSheetWriter::replaceVendarPrefixWithKeyframes(const QString &text, const QString &prefix)
{
    return QString(text).replace(QLatin1String("-webkit-"), prefix);
}

// Line breaks are removed first, so a selector typed over several lines is rejoined before being
// split again: "h1,\n h2:is(.a, .b)" becomes "h1,\nh2:is(.a, .b)". Only one white character after
// each comma is dropped, so "a,  b" keeps one blank on the second line.
QString StyleSheetWriter::selectorAsWritten(const QString &selector)
{
    QString joined = selector;
    joined.remove(u'\r');
    joined.remove(u'\n');
    // Only the commas between selectors break the line: not those inside
    // :is(a, b) or an attribute's quoted value.
    const QStringList parts = DOMCSSParser::splitTopLevel(joined, u',');
    QString written;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (i > 0) {
            // One blank after the comma is taken up by the line break.
            if (!part.isEmpty() && isWhite(part.at(0)))
                part.remove(0, 1);
            written += QStringLiteral(",\n");
        }
        written += part;
    }
    return written;
}

QList<StyleDeclarationPtr> StyleSheetWriter::childrenOf(const StyleDeclaration &declaration) const
{
    // Without a parent file a rule has no children here, which sends keyframes and at-rules to
    // their body-text or declaration paths in generateSelector.
    File *file = declaration.parentFile();
    return file ? file->getMediaChildren(declaration) : QList<StyleDeclarationPtr>();
}

bool StyleSheetWriter::isSuppressedTwin(const StyleDeclaration &declaration) const
{
    // Any keyframes rule not starting with "@-webkit" can be a twin; it is suppressed when a live
    // @-webkit keyframes rule has the same animation name.
    if (declaration.type() != RuleType::Keyframes || isWebkitKeyframes(declaration))
        return false;
    const QString name = animationName(declaration.selector());
    // A removed twin is no twin: it suppresses nothing.
    if (m_keyframesOf) {
        m_tempKeyframeDeclarations = m_keyframesOf->keyframesDeclarations();
        m_keyframesOf = nullptr;
    }
    return std::any_of(m_tempKeyframeDeclarations.cbegin(), m_tempKeyframeDeclarations.cend(),
                       [&name](const StyleDeclarationPtr &other) {
                           return !other->isRemoved() && isWebkitKeyframes(*other)
                                  && animationName(other->selector()) == name;
                       });
}

QString StyleSheetWriter::wrapped(const StyleDeclaration &declaration, const QString &body) const
{
    // Minified text keeps the selector as it is and lets m_layout.closed finish the body; the
    // formatted layout puts each top-level selector on its own line and adds the rule gap after
    // the brace.
    if (m_layout.minified)
        return m_layout.opening(declaration.selector()) + m_layout.closed(body) + QLatin1Char('}');
    return m_layout.opening(selectorAsWritten(declaration.selector())) + body + QStringLiteral("\n}") + m_layout.ruleGap;
}

QString StyleSheetWriter::valueForPrefix(const QString &name, const QString &value, const QString &prefix) const
{
    // An empty prefix means the plain line, whose value is never rewritten.
    if (prefix.isEmpty())
        return value;
    // The whole value is one property name here: with prefix "-webkit", "transform" becomes
    // "-webkit-transform" when that property is marked as prefixed.
    if (name == QLatin1String("transition-property") && m_settings.prefixes.isPrefixed(formalPropertyName(value)))
        return prefix + QLatin1Char('-') + value;
    if (name == QLatin1String("transition")) {
        // The properties a transition names stand between commas and blanks.
        static const QRegularExpression words(QStringLiteral("[^\\s,]+"));
        QString written;
        qsizetype last = 0;
        // Text between the matches, such as ", " and blanks, is copied unchanged, so "transform
        // 1s, opacity 2s" with only transform prefixed becomes "-webkit-transform 1s, opacity 2s".
        for (const QRegularExpressionMatch &match : words.globalMatch(value)) {
            written += value.mid(last, match.capturedStart() - last);
            const QString word = match.captured();
            written += m_settings.prefixes.isPrefixed(word) ? prefix + QLatin1Char('-') + word : word;
            last = match.capturedEnd();
        }
        return written + value.mid(last);
    }
    return value;
}

QStringList StyleSheetWriter::copyPrefixesOf(const CSSProperty &property) const
{
    // Outside an edit of an existing rule, every prefix switched on gets a copy.
    if (!m_copiesOfRule)
        return m_settings.prefixesOn;
    // An edit writes a prefixed copy only where the rule already has that
    // pattern, never a copy the file did not ask for.
    const QStringList own = property.vendorPrefixes().value_or(QStringList());
    QStringList prefixes;
    for (const QString &prefix : m_settings.prefixesOn) {
        // The property's own prefixes carry a trailing dash ("-webkit-") and the configured ones
        // do not, hence the added dash; the result follows the order of prefixesOn.
        if (m_copiesOfRule->contains(prefix) || own.contains(prefix + u'-'))
            prefixes.append(prefix);
    }
    return prefixes;
}

// Returns the lines one property writes, each with prefix, name and value; the unprefixed line,
// whenever present, comes last.
QList<StyleSheetWriter::Line> StyleSheetWriter::linesOf(const CSSProperty &property) const
{
    const QString name = property.property().trimmed();
    const QString value = property.value().trimmed();
    QList<Line> lines;
    if (name == QLatin1String("background-image")) {
        // A url() or "none" has no gradient, so only the plain line is written; gradient copies
        // keep the unprefixed name and carry the prefix in the value.
        if (!value.startsWith(QLatin1String("url")) && value != QLatin1String("none")) {
            for (const QString &prefix : copyPrefixesOf(property)) {
                // A value with no gradient to prefix has no copy: it would be the plain line again.
                const QString copy = GradientColorParser::convertFormalToVendarPrefix(value, prefix + u'-');
                if (copy != value)
                    lines.append({prefix, name, copy});
            }
        }
    } else if (!property.isFormalWritten()) {
        // Copies the text held without their formal declaration are written
        // back as they were, whatever prefixes the project has on (#97).
        for (const QString &own : property.vendorPrefixes().value_or(QStringList())) {
            // A held copy "-webkit-" gives the prefix "-webkit" and, for transition, the name
            // "-webkit-transition"; with no held copies control falls through to the plain line.
            const QString prefix = own.chopped(1);
            lines.append({prefix, own + name, valueForPrefix(name, value, prefix)});
        }
        // Returning here leaves out the plain line: only the copies the text held are written.
        if (!lines.isEmpty())
            return lines;
    } else if (m_settings.prefixes.isPrefixed(name)) {
        for (const QString &prefix : copyPrefixesOf(property))
            lines.append({prefix, prefix + u'-' + name, valueForPrefix(name, value, prefix)});
    }
    lines.append({QString(), name, value});
    return lines;
}

QString StyleSheetWriter::generatePropertyText(const StyleDeclaration &declaration, const QString &indent) const
{
    QString text;
    for (const CSSPropertyPtr &property : declaration.properties()) {
        // Properties with a null name and those isWritten rejects produce no text.
        if (property->property().isNull() || !isWritten(*property))
            continue;
        const QList<Line> lines = linesOf(*property);
        // Only a group whose names differ by prefix is aligned; background-image copies all share
        // one name, so padding them would push them out of line.
        const bool prefixedGroup = lines.size() > 1 && property->property().trimmed() != QLatin1String("background-image");
        for (const Line &line : lines) {
            QString lineIndent = indent;
            if (!m_layout.minified && prefixedGroup)
                lineIndent += spaces(line.prefix.isEmpty() ? venderPrefixIndentCount(QString()) + 1
                                                           : venderPrefixIndentCount(line.prefix));
            if (!m_layout.minified)
                text += QLatin1Char('\n');
            text += lineIndent + m_layout.declaration(line.name, line.value);
            if (!line.value.endsWith(u';'))
                text += QLatin1Char(';');
        }
    }
    // Rules nested in a style rule stay as they were written.
    if (declaration.type() == RuleType::Style) {
        // Nested rule texts follow all declarations, whatever their place in the body; minified
        // they are collapsed to single blanks, formatted only their first line is indented and
        // their inner lines stay as read.
        for (const QString &nested : nestedRuleTexts(declaration.body())) {
            if (m_layout.minified)
                text += collapsedWhiteSpace(nested);
            else
                text += QLatin1Char('\n') + indent + nested;
        }
    }
    return text;
}

QString StyleSheetWriter::mediaBody(const StyleDeclaration &declaration) const
{
    const bool minify = m_layout.minified;
    const QString indent = m_layout.indent;
    const QString indent2 = indent + indent;
    // The block's rules, with the comments between them kept as written.
    QList<StyleDeclarationPtr> items = childrenOf(declaration);
    // With the file's full list at hand, the children are put back in file order together with the
    // comment rules lying strictly inside this block's range but inside none of its children, so a
    // comment belongs to the innermost block holding it.
    if (File *file = declaration.parentFile(); file && file->styleDeclarations()) {
        const QList<StyleDeclarationPtr> &all = *file->styleDeclarations();
        const Range block = declaration.range();
        QList<StyleDeclarationPtr> withComments;
        for (const StyleDeclarationPtr &entry : all) {
            const bool child = items.contains(entry);
            const Range range = entry->range();
            const bool comment = entry->type() == RuleType::Comment && block.length > 0
                                 && block.location < range.location && range.end() <= block.end()
                                 && std::none_of(items.cbegin(), items.cend(), [&range](const StyleDeclarationPtr &c) {
                                        return c->range().location < range.location && range.end() <= c->range().end();
                                    });
            if (child || comment)
                withComments.append(entry);
        }
        items = withComments;
    }
    // Comments that stood between the rules of the block stay where they stood.
    QList<std::pair<qsizetype, QString>> comments = commentsInside(declaration);
    QString body;
    const auto writeComments = [&](qsizetype before) {
        // Takes comments from the front while they begin before the given position, so
        // commentsInside is expected to return them in ascending position order.
        while (!comments.isEmpty() && comments.constFirst().first < before) {
            const QString comment = comments.takeFirst().second;
            body += minify ? comment : QLatin1Char('\n') + indent + comment;
        }
    };
    for (const StyleDeclarationPtr &item : std::as_const(items)) {
        if (item->isRemoved())
            continue;
        // Pending comments are flushed only before items m_previous still has text for.
        if (const StyleSheetSource::ItemText *was = m_previous ? m_previous->itemText(item.get()) : nullptr)
            writeComments(was->whole.location);
        if (item->type() == RuleType::Comment) {
            const QString comment = static_cast<const StyleComment &>(*item).commentBody();
            body += minify ? comment : QLatin1Char('\n') + indent + comment;
            continue;
        }
        // Nested @media, @supports and other at-rules with a body are written by recursion;
        // formatted, each line break of the inner text gains one indent, so every nesting level
        // adds one.
        if (item->type() == RuleType::Media || item->type() == RuleType::Supports
            || (item->type() == RuleType::Other && item->hasBody())) {
            // A block inside the block: its own rules one level deeper.
            const QString inner = mediaBody(*item);
            body += minify ? m_layout.opening(item->selector()) + inner + QLatin1Char('}')
                           : QLatin1Char('\n') + indent + m_layout.opening(item->selector())
                                 + QString(inner).replace(QLatin1Char('\n'), QLatin1Char('\n') + indent) + QLatin1Char('\n')
                                 + indent + QLatin1Char('}');
            continue;
        }
        // A statement at-rule in the block is written as its selector and a semicolon.
        if (item->type() == RuleType::Other && !item->hasBody()) {
            body += minify ? item->selector() + QLatin1Char(';') : QLatin1Char('\n') + indent + item->selector() + QLatin1Char(';');
            continue;
        }
        // Everything else is written as a style rule, its declarations two indents deep when
        // formatted.
        const QString declarations = generatePropertyText(*item, minify ? QString() : indent2);
        if (minify)
            body += m_layout.opening(item->selector()) + m_layout.closed(declarations) + QLatin1Char('}');
        else
            body += QLatin1Char('\n') + indent + m_layout.opening(item->selector()) + declarations + QLatin1Char('\n')
                    + indent + QLatin1Char('}');
    }
    // Comments after the last item, or never flushed because no item had earlier text, are written
    // at the end.
    writeComments(std::numeric_limits<qsizetype>::max());
    return body;
}

// Unlike wrapped, the selector stays on one line: commas in the prelude do not break it.
QString StyleSheetWriter::blockAtRuleText(const StyleDeclaration &declaration) const
{
    if (m_layout.minified)
        return m_layout.opening(declaration.selector()) + mediaBody(declaration) + QLatin1Char('}');
    return m_layout.opening(declaration.selector()) + mediaBody(declaration) + QStringLiteral("\n}") + m_layout.ruleGap;
}

// Minified ignores indent and oneLine; the block form puts declarations one indent deeper than the
// rule; the one-line form joins declarations with single blanks, padded by one blank each side,
// leaves an empty rule with nothing before "}", and skips only removed properties rather than
// those isWritten rejects.
QString StyleSheetWriter::innerRuleText(const StyleDeclaration &rule, const QString &indent, bool oneLine) const
{
    if (m_layout.minified)
        return m_layout.opening(rule.selector()) + m_layout.closed(generatePropertyText(rule, QString())) + QLatin1Char('}');
    if (!oneLine)
        return indent + m_layout.opening(rule.selector()) + generatePropertyText(rule, indent + m_layout.indent) + QLatin1Char('\n')
               + indent + QLatin1Char('}');
    QStringList declarations;
    for (const CSSPropertyPtr &property : rule.properties()) {
        if (property->property().isNull() || property->isRemoved())
            continue;
        for (const Line &line : linesOf(*property))
            declarations.append(m_layout.declaration(line.name, line.value) + QLatin1Char(';'));
    }
    const QString inside = declarations.isEmpty() ? QString() : u' ' + declarations.join(u' ') + u' ';
    return indent + m_layout.opening(rule.selector()) + inside + QLatin1Char('}');
}

// Writes a @-webkit keyframes rule's keyframes in key order: a property whose formal name is
// marked as prefixed gets "-webkit-" before that name, others keep the formal name, and values are
// written as held, with no copies.
QString StyleSheetWriter::keyframesBody(const StyleDeclaration &declaration) const
{
    const bool minify = m_layout.minified;
    const QString indent = m_layout.indent;
    const QString indent2 = indent + indent;
    QString body;
    for (const StyleDeclarationPtr &keyframe : sortedByKey(childrenOf(declaration))) {
        QString lines;
        for (const CSSPropertyPtr &property : keyframe->properties()) {
            if (!isWritten(*property))
                continue;
            const QString formal = formalPropertyName(property->property());
            const QString name = m_settings.prefixes.isPrefixed(formal) ? QStringLiteral("-webkit-") + formal : formal;
            if (minify)
                lines += name + m_layout.keyframeColon + property->value() + QLatin1Char(';');
            else
                lines += QLatin1Char('\n') + indent2 + name + m_layout.keyframeColon + property->value() + QLatin1Char(';');
        }
        const QString key = keyframe->selector().trimmed();
        if (minify)
            body += m_layout.opening(key) + m_layout.closed(lines) + QLatin1Char('}');
        else
            body += QLatin1Char('\n') + indent + m_layout.opening(key) + lines + QLatin1Char('\n') + indent + QLatin1Char('}');
    }
    return body;
}

// Unlike keyframesBody, this goes through generatePropertyText, so each property gets the copies
// and alignment linesOf and the layout give it.
QString StyleSheetWriter::keyframesBodyAsWritten(const StyleDeclaration &declaration) const
{
    const QString indent = m_layout.indent;
    const QString indent2 = indent + indent;
    QString body;
    for (const StyleDeclarationPtr &keyframe : sortedByKey(childrenOf(declaration))) {
        const QString key = keyframe->selector().trimmed();
        if (m_layout.minified)
            body += m_layout.opening(key) + m_layout.closed(generatePropertyText(*keyframe, QString())) + QLatin1Char('}');
        else
            body += QLatin1Char('\n') + indent + m_layout.opening(key) + generatePropertyText(*keyframe, indent2)
                    + QLatin1Char('\n') + indent + QLatin1Char('}');
    }
    return body;
}

QString StyleSheetWriter::generateSelector(const StyleDeclaration &declaration) const
{
    const bool minify = m_layout.minified;
    // A comment ends with a line break even in the minified layout.
    if (declaration.type() == RuleType::Comment)
        return static_cast<const StyleComment &>(declaration).commentBody() + QLatin1Char('\n');
    if (declaration.isRemoved() || declaration.isInBraket())
        return {};
    switch (declaration.type()) {
    case RuleType::Keyframes: {
        // Keyframes take the first matching path: @-webkit rebuilt from the model, a twin of a
        // live @-webkit rule dropped, a rule with model children rebuilt, otherwise the body text
        // kept.
        if (isWebkitKeyframes(declaration))
            return wrapped(declaration, keyframesBody(declaration));
        if (isSuppressedTwin(declaration))
            return {};
        // The keyframes as the model has them now (an edit changes them, not
        // the body text they were read from).
        if (!childrenOf(declaration).isEmpty())
            return wrapped(declaration, keyframesBodyAsWritten(declaration));
        // Minified, the stored body is reduced to single blanks; formatted, it is written exactly
        // as read.
        const QString body = minify ? collapsedWhiteSpace(declaration.body()) : declaration.body();
        return wrapped(declaration, body);
    }
    case RuleType::Media:
        // Through wrapped the media selector passes selectorAsWritten, so "@media screen, print"
        // is split onto two lines.
        return wrapped(declaration, mediaBody(declaration));
    case RuleType::Charset:
    case RuleType::Import:
        return declaration.selector() + QLatin1Char(';') + (minify ? QString() : QStringLiteral("\n"));
    case RuleType::Supports:
        return blockAtRuleText(declaration);
    case RuleType::Other:
        // @-moz-document is written from cssText; minified, only its line breaks are removed.
        if (declaration.selector().startsWith(QLatin1String("@-moz-document"))) {
            const QString text = declaration.cssText();
            return minify ? QString(text).remove(u'\n') : text + m_layout.ruleGap;
        }
        // A statement at-rule ("@namespace", "@layer a, b") has no block to write.
        if (!declaration.hasBody())
            return declaration.selector() + QLatin1Char(';') + (minify ? QString() : QStringLiteral("\n"));
        // A block at-rule with model children is written like @supports; one without falls to the
        // declaration path below, which also serves style rules.
        if (!childrenOf(declaration).isEmpty())
            return blockAtRuleText(declaration);
        break;
    default:
        break;
    }
    return wrapped(declaration, generatePropertyText(declaration, minify ? QString() : m_layout.indent));
}

// The prefix here is the dashed form such as "-moz-", or empty for the unprefixed block. Names
// first get "-webkit-" where prefixed and are then rewritten, so "transform" becomes
// "-moz-transform", or stays "transform" with an empty prefix.
QString StyleSheetWriter::genKeyframeSelectorString(const StyleDeclaration &keyframe, const QString &prefix) const
{
    const QString indent = m_layout.indent;
    const QString indent2 = indent + indent;
    QString lines;
    for (const CSSPropertyPtr &property : keyframe.properties()) {
        if (!isWritten(*property))
            continue;
        const QString formal = formalPropertyName(property->property());
        QString name = m_settings.prefixes.isPrefixed(formal) ? QStringLiteral("-webkit-") + formal : formal;
        QString value = property->value();
        // A gradient is brought to its formal form first and then given this block's prefix, so a
        // value held in one vendor's syntax is rewritten for the block's own.
        if (formal == QLatin1String("background-image")) {
            value = GradientColorParser::convertVendarPrefixToFormal(value);
            if (!prefix.isEmpty())
                value = GradientColorParser::convertFormalToVendarPrefix(value, prefix);
        }
        // The prefix already ends in a dash: "-moz-" and "transform" give "-moz-transform".
        if (formal == QLatin1String("transition-property")
            && m_settings.prefixes.isPrefixed(formalPropertyName(value)))
            value = prefix + formalPropertyName(value);
        name = replaceVendarPrefixWithKeyframes(name, prefix);
        // Any "-webkit-" still inside the value, as in a transition list, takes this block's
        // prefix too.
        value = replaceVendarPrefixWithKeyframes(value, prefix);
        if (m_layout.minified)
            lines += m_layout.declaration(name, value) + QLatin1Char(';');
        else
            lines += indent2 + name + m_layout.keyframeColon + value + QStringLiteral(";\n");
    }
    const QString key = keyframe.selector().trimmed();
    if (m_layout.minified)
        return m_layout.opening(key) + m_layout.closed(lines) + QLatin1Char('}');
    return indent + m_layout.opening(key) + QStringLiteral("\n") + lines + indent + QStringLiteral("}\n");
}

// Writes one keyframes rule per prefix switched on, then the unprefixed one, all from the same
// sorted keyframes: with prefixesOn "-webkit" and "-moz" and name "spin", the heads are
// "@-webkit-keyframes spin", "@-moz-keyframes spin" and "@keyframes spin".
QString StyleSheetWriter::duplicateVendarPrefixKeyframes(const StyleDeclaration &declaration) const
{
    const bool minify = m_layout.minified;
    const QString name = animationName(declaration.selector());
    const QList<StyleDeclarationPtr> keyframes = sortedByKey(childrenOf(declaration));
    const auto block = [&](const QString &head, const QString &prefix) {
        QString text = head + (minify ? QString() : QStringLiteral("\n"));
        for (const StyleDeclarationPtr &keyframe : keyframes)
            text += genKeyframeSelectorString(*keyframe, prefix);
        return text + (minify ? QStringLiteral("}") : QStringLiteral("}") + m_layout.ruleGap);
    };
    QString text;
    for (const QString &prefix : m_settings.prefixesOn) {
        const QString dash = dashed(prefix);
        // Prefixed heads go through m_layout.opening, while the unprefixed head adds
        // unprefixedKeyframesBrace and "{" itself.
        text += block(m_layout.opening(QLatin1Char('@') + dash + QStringLiteral("keyframes ") + name), dash);
    }
    return text + block(QStringLiteral("@keyframes ") + name + m_layout.unprefixedKeyframesBrace + QLatin1Char('{'), QString());
}

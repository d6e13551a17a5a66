/*
 * Translates a CSS filter value into one slider value for each of eight functions and back again.
 * read splits the text with ValueFunctionList, takes the first usable, non-neutral occurrence of
 * each function as its slider value, and records that occurrence's text, value and position.
 * Everything else is kept as text: functions and unclosed items in one list, bare words in
 * another. write emits the read functions in their original order, then any function newly moved
 * off neutral, in the Options' order, then the kept text. Bare words are written only when nothing
 * else is. reset, called by the constructor and by read, sets every slider back to neutral.
 */
#include "FilterValue.h"

#include "ValueFunctionList.h"

#include <cmath>
#include <numbers>

namespace {

const std::array<const char *, FilterValue::FunctionCount> &names()
{
    // Indexed by Function value, so this order must follow the enum.
    static const std::array<const char *, FilterValue::FunctionCount> list{
        "contrast", "brightness", "grayscale", "saturate", "hue-rotate", "sepia", "invert", "blur"};
    return list;
}

int functionIndex(const QString &lowerName)
{
    // An exact comparison, so the caller must pass a lower-case name; -1 means the name is not one
    // of the eight.
    for (int f = 0; f < FilterValue::FunctionCount; ++f) {
        if (lowerName == QLatin1String(names()[f]))
            return f;
    }
    return -1;
}

// A converted number without the binary rest of the conversion: 1.1 as a
// fraction is 110, not 110.00000000000001.
double rounded(double value)
{
    // Keeps nine decimal places.
    return std::round(value * 1e9) / 1e9;
}

// The slider value of one argument, or nothing when the slider cannot hold
// it as written.
std::optional<double> sliderValue(FilterValue::Function function, const QString &argument)
{
    ValueFunctionList::Number number;
    // Text that is not a number cannot drive a slider, so read keeps it as text.
    if (!ValueFunctionList::readNumber(argument, &number))
        return std::nullopt;
    bool ok = false;
    const double value = number.number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const QString &unit = number.unit;
    switch (function) {
    case FilterValue::Blur:
        // "4px" gives 4 and a bare "0" gives 0; "1em" gives nothing.
        if (unit == QLatin1String("px") || (unit.isEmpty() && value == 0))
            return value;
        return std::nullopt;
    case FilterValue::Hue:
        if (unit == QLatin1String("deg") || (unit.isEmpty() && value == 0))
            return value;
        // Other angle units are converted to degrees: "0.5turn" gives 180, "100grad" gives 90, and
        // "1rad" gives 57.29577951.
        if (unit == QLatin1String("turn"))
            return rounded(value * 360);
        if (unit == QLatin1String("grad"))
            return rounded(value * 0.9);
        if (unit == QLatin1String("rad"))
            return rounded(value * 180 / std::numbers::pi);
        return std::nullopt;
    default:
        // For the percentage functions "50%" gives 50, and a bare fraction is scaled up, so "0.5"
        // gives 50.
        if (unit == QLatin1String("%"))
            return value;
        if (unit.isEmpty())
            return rounded(value * 100);
        return std::nullopt;
    }
}

} // namespace

FilterValue::Options FilterValue::panelOptions()
{
    // These two orders decide only where newly set functions go in write; functions that were read
    // keep their place.
    return {{Hue, Saturate, Brightness, Grayscale, Contrast, Invert, Sepia, Blur}};
}

FilterValue::Options FilterValue::popoverOptions()
{
    return {{Blur, Brightness, Contrast, Grayscale, Hue, Invert, Saturate, Sepia}};
}

FilterValue::FilterValue(Options options)
    : m_options(std::move(options))
{
    reset();
}

QString FilterValue::functionName(Function function)
{
    return QLatin1String(names()[function]);
}

QString FilterValue::unit(Function function)
{
    switch (function) {
    case Hue:
        return QStringLiteral("deg");
    case Blur:
        return QStringLiteral("px");
    default:
        return QStringLiteral("%");
    }
}

// The three functions whose identity is 100% are neutral at 100; the rest are neutral at 0.
double FilterValue::neutralValue(Function function)
{
    switch (function) {
    case Contrast:
    case Brightness:
    case Saturate:
        return 100;
    default:
        return 0;
    }
}

void FilterValue::reset()
{
    for (int f = 0; f < FunctionCount; ++f)
        m_values[f] = neutralValue(Function(f));
    // m_readTexts and m_readValues are not cleared; they are reached only through m_readOrder,
    // which is.
    m_kept.clear();
    m_keywords.clear();
    m_readOrder.clear();
}

void FilterValue::read(const QString &text)
{
    reset();
    std::array<bool, FunctionCount> seen{};
    for (const ValueFunctionList::Item &item : ValueFunctionList::split(text)) {
        // An unclosed item is never taken as a function.
        const int f = item.closed ? functionIndex(item.name) : -1;
        // A repeat of a function already taken falls through and is kept as text, so "blur(2px)
        // blur(3px)" sets the slider to 2 and keeps "blur(3px)".
        if (f >= 0 && !seen[f]) {
            if (const std::optional<double> value = sliderValue(Function(f), item.arguments)) {
                // A neutral function changes nothing and is not written: a
                // later one of its kind takes the slider, or it would come
                // back as the slider's once its first was dropped.
                m_values[f] = *value;
                // "brightness(100%) brightness(50%)" leaves the first unseen, so the second sets
                // the slider to 50; the neutral one is dropped, not kept.
                seen[f] = *value != neutralValue(Function(f));
                if (seen[f]) {
                    m_readOrder.append(Function(f));
                    m_readTexts[f] = item.text;
                    m_readValues[f] = *value;
                }
                continue;
            }
        }
        // A bare word ("none", "inherit") stands only while nothing else does.
        if (item.isFunction() || !item.closed)
            m_kept.append(item.text);
        else
            m_keywords.append(item.text);
    }
}

QString FilterValue::write() const
{
    QString text;
    // The functions read first, where they were; a value not changed keeps its text.
    for (Function f : m_readOrder) {
        const double value = m_values[f];
        // A function the user moved back to neutral is dropped.
        if (value == neutralValue(f))
            continue;
        // An unchanged value writes its original text, so "hue-rotate(0.5turn)" stays as written
        // instead of becoming "hue-rotate(180deg)".
        text += (value == m_readValues[f] ? m_readTexts[f] : functionName(f) + u'(' + ValueFunctionList::formatShortest(value) + unit(f) + u')')
            + u' ';
    }
    for (Function f : m_options.writeOrder) {
        const double value = m_values[f];
        // Functions already written in their read position are skipped.
        if (value == neutralValue(f) || m_readOrder.contains(f))
            continue;
        // A blur set to 3 is written as "blur(3px) ".
        text += functionName(f) + u'(' + ValueFunctionList::formatShortest(value) + unit(f) + QStringLiteral(") ");
    }
    for (const QString &kept : m_kept)
        text += kept + u' ';
    // Any text ends with a trailing space. "none" reads back as "none", but "none blur(2px)"
    // writes "blur(2px) ", because the word yields once a function stands.
    return text.isEmpty() ? m_keywords.join(u' ') : text;
}

QString FilterValue::debugDump() const
{
    // Lists every slider as name=value, including neutral ones, followed by the kept text
    // separated by bars.
    QStringList out;
    for (int f = 0; f < FunctionCount; ++f)
        out.append(functionName(Function(f)) + u'=' + ValueFunctionList::formatShortest(m_values[f]));
    return out.join(u' ') + QStringLiteral(" kept=[") + m_kept.join(u'|') + u']';
}

#pragma once

#include <QStringList>

// Word splitting of CSS values.
namespace StringCSSValue {

// The words of a value, split at single blanks (two blanks in a row give an
// empty word), with a parenthesised group such as "rgb(0, 0, 0)" kept as one
// word. A group still open at the end is dropped.
QStringList getValues(const QString &value);

// The components of a value as CSS reads them: split at white space outside
// parentheses, brackets and quotes, with a "/" there standing alone ("calc(1px
// + 2px)  0/1px" gives "calc(1px + 2px)", "0", "/", "1px"); no empty ones.
QStringList components(const QString &value);

// Whether the value holds a substitution (var(), env(), attr()), which may
// stand for any number of components: such a value cannot be split.
bool hasSubstitution(const QString &value);

// The value after an edit as a minified sheet writes it: in the part that
// differs from the value before, the blanks CSS does not need (around a
// comma, after "(", before ")" and before "!important") are left out;
// quoted text, and the rest of the value, stay as they are ("rgb(1, 2, 3)"
// gives "rgb(1,2,3)").
QString compactedEdit(const QString &before, const QString &after);

// The value an editor built (after) written over the value it was given
// (before) so that only what the edit changed is new text: the members of a
// comma list, the parts of a member and the arguments of a function that
// read the same as before (blanks, comments, case and a number's form aside)
// keep their text as before, and so do the separators between them. A member
// or part added is set apart as the value's own separators are (", " when it
// has none). The answer always reads as after does; when before is empty it
// is after.
QString keptEdit(const QString &before, const QString &after);

} // namespace StringCSSValue

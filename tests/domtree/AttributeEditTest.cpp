/*
 * Checks how AttributeEdit turns a change made to an attribute on the page into the value to write
 * into the file's own text. between(name, before, after, ...) records one edit, follow() chains a
 * later edit onto it, and appliedTo(file's value) gives the text to write, where std::nullopt on
 * either side means the attribute is absent. Style edits are checked row by row in a parameterized
 * suite. The plain tests cover class words, removals and whole values overriding earlier edits,
 * other attributes, and values typed whole with Given::Whole.
 */
#include "TestPrinters.h"

#include "domtree/AttributeEdit.h"

#include <gtest/gtest.h>

namespace AttributeEditTest {

namespace {

// One style case: the file's attribute text, the page's value before and after the user's edit,
// and the text expected in the file afterwards.
struct Row
{
    // Becomes the generated test's name through the lambda at the instantiation, so it must be
    // unique and made only of letters, digits and underscores.
    const char *name;
    const char *file;
    const char *before;
    const char *after;
    const char *written;
};

// The file's style takes the declarations that differ between the page's
// style before and after an edit, in the file's own layout.
const Row s_styleRows[] = {
    {"AddedAfterTheLastWithItsSpacing", "color: red", "color: red", "color: red; width:10px;", "color: red; width: 10px"},
    {"AddedAfterATrailingSemicolon", "color:red;", "color:red;", "color:red; top:1px;", "color:red; top:1px;"},
    {"AddedOnItsOwnLine", "\n  color: red;\n", "color: red;", "color: red; top: 1px;", "\n  color: red;\n  top: 1px;\n"},
    {"ChangedWhereItStands", "top: 1px; color: red", "top: 1px; color: red", "top: 2px; color: red", "top: 2px; color: red"},
    {"RemovedFirst", "a: 1; b: 2; c: 3", "a: 1; b: 2; c: 3", "b: 2; c: 3", "b: 2; c: 3"},
    {"RemovedInTheMiddle", "a: 1; b: 2; c: 3", "a: 1; b: 2; c: 3", "a: 1; c: 3", "a: 1; c: 3"},
    {"RemovedLastWithoutSemicolon", "a: 1; b: 2", "a: 1; b: 2", "a: 1", "a: 1"},
    {"RemovedLastWithSemicolon", "a: 1; b: 2;", "a: 1; b: 2;", "a: 1;", "a: 1;"},
    {"RemovedFromItsOwnLine", "\n  a: 1;\n  b: 2;\n", "a: 1; b: 2;", "b: 2;", "\n  b: 2;\n"},
    {"TheScriptsDeclarationsStayOut", "color: red", "color: red; display: list-item; top: 206.5px;",
     "color: red; display: list-item; top: 206.5px; width:10px;", "color: red; width: 10px"},
    {"AValueWithASemicolonInsideIsOnePiece", "background: url('a;b.png')", "background: url('a;b.png')",
     "background: url('a;b.png'); top: 0", "background: url('a;b.png'); top: 0"},
    {"ANameOfAnyCaseIsTheSame", "COLOR: red", "color: red", "color: blue", "COLOR: blue"},
    {"APieceWithoutANameChangesNothing", "color: red", "color: red", "color: red; w", "color: red"},
};

class StyleChanges : public testing::TestWithParam<Row>
{
};

} // namespace

TEST_P(StyleChanges, GoIntoTheFilesOwnText)
{
    const Row &row = GetParam();
    const AttributeEdit edit = AttributeEdit::between(QStringLiteral("style"), QString::fromUtf8(row.before),
                                                      QString::fromUtf8(row.after));
    // The edit is computed from the page's two values only and then laid onto the file's text,
    // which may be spaced differently or lack what a script added.
    EXPECT_EQ(edit.appliedTo(QString::fromUtf8(row.file)), QString::fromUtf8(row.written));
}

// Without the naming lambda, gtest would number the cases, and a failure would not show which row
// broke.
INSTANTIATE_TEST_SUITE_P(Rows, StyleChanges, testing::ValuesIn(s_styleRows),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(AttributeEdit, AStyleOrClassTheAuthorNeverWroteIsMadeOrLeftOut)
{
    // Only the user's declaration, in the panel's layout.
    const AttributeEdit width = AttributeEdit::between(QStringLiteral("style"), QStringLiteral("display: block;"),
                                                       QStringLiteral("display:block; width:10px;"));
    // With no attribute in the file, only the added declaration is written, spaced as in the
    // page's after value: "width:10px;".
    EXPECT_EQ(width.appliedTo(std::nullopt), QStringLiteral("width:10px;"));
    // Taken back: no empty attribute.
    AttributeEdit back = width;
    // Chaining the removal of the same declaration leaves a net edit of nothing.
    back.follow(AttributeEdit::between(QStringLiteral("style"), QStringLiteral("display:block; width:10px;"),
                                       QStringLiteral("display:block;")));
    // An absent attribute stays absent, while an empty one stays empty: std::nullopt and QString()
    // are different inputs here.
    EXPECT_EQ(back.appliedTo(std::nullopt), std::nullopt);
    // The author's empty attribute stays.
    EXPECT_EQ(back.appliedTo(QString()), QString());

    const AttributeEdit added = AttributeEdit::between(QStringLiteral("class"), QStringLiteral("slide present"),
                                                       QStringLiteral("slide present big"));
    // Only "big" was added. "slide" and "present" were on the page before, so they are not written
    // into a file that lacks the attribute.
    EXPECT_EQ(added.appliedTo(std::nullopt), QStringLiteral("big"));
    // The file's own "slide" is kept, and "present", which the user never touched, is not added.
    EXPECT_EQ(added.appliedTo(QStringLiteral("slide")), QStringLiteral("slide big"));
}

TEST(AttributeEdit, ClassNamesComeAndGoAsWholeWords)
{
    const AttributeEdit edit = AttributeEdit::between(QStringLiteral("class"), QStringLiteral("a present b"),
                                                      QStringLiteral("b c present"));
    // The edit removes "a" and adds "c". "ab" is a different word and stays, "a" goes, "b" stays
    // and "c" is appended. With a word changed, the double space does not survive: "ab b c".
    EXPECT_EQ(edit.appliedTo(QStringLiteral("ab a  b")), QStringLiteral("ab b c"));
    // "b a" loses "a" and gains "c", giving "b c".
    EXPECT_EQ(edit.appliedTo(QStringLiteral("b a")), QStringLiteral("b c"));
    // Nothing the user changed: the file's text as it is.
    EXPECT_EQ(AttributeEdit::between(QStringLiteral("class"), QStringLiteral("a"), QStringLiteral(" a ")).appliedTo(QStringLiteral("x  y")),
              QStringLiteral("x  y"));
}

TEST(AttributeEdit, AWholeValueOrARemovalWinsOverWhatCameBefore)
{
    AttributeEdit edit = AttributeEdit::between(QStringLiteral("style"), QString(), QStringLiteral("top: 1px"));
    edit.follow(AttributeEdit::between(QStringLiteral("style"), QStringLiteral("top: 1px"), std::nullopt));
    // A removal of the whole attribute wins over the file's "color: red", whatever the file held.
    EXPECT_EQ(edit.appliedTo(QStringLiteral("color: red")), std::nullopt);
    // Given again after the removal: from nothing, not from the file's.
    edit.follow(AttributeEdit::between(QStringLiteral("style"), std::nullopt, QStringLiteral("left: 0")));
    // After the removal, the new value is built from nothing and written compactly as "left:0;".
    // The file's "color: red" plays no part.
    EXPECT_EQ(edit.appliedTo(QStringLiteral("color: red")), QStringLiteral("left:0;"));

    AttributeEdit title = AttributeEdit::between(QStringLiteral("title"), QStringLiteral("a"), QStringLiteral("b"));
    // An attribute other than style or class is replaced whole: the file's "x" becomes the page's
    // new "b".
    EXPECT_EQ(title.appliedTo(QStringLiteral("x")), QStringLiteral("b"));
    // "a: 1" and "a:1;" hold the same declaration and differ only in spacing and the final
    // semicolon, so the edit is empty.
    EXPECT_TRUE(AttributeEdit::between(QStringLiteral("style"), QStringLiteral("a: 1"), QStringLiteral("a:1;")).isEmpty());
}

TEST(AttributeEdit, AValueTypedWholeIsWrittenAsTypedWhereThePageHeldTheFilesValue)
{
    using Given = AttributeEdit::Given;
    const QString style = QStringLiteral("style");
    // Spacing of its own, and pieces that are no declarations.
    EXPECT_EQ(AttributeEdit::between(style, std::nullopt, QStringLiteral("color: red; margin: 018"), Given::Whole)
                  .appliedTo(std::nullopt),
              QStringLiteral("color: red; margin: 018"));
    // The page's before value equals the file's value, so the typed text goes in exactly as typed,
    // including a piece that is no declaration.
    EXPECT_EQ(AttributeEdit::between(style, QStringLiteral("color: red"), QStringLiteral("a b  c10"), Given::Whole)
                  .appliedTo(QStringLiteral("color: red")),
              QStringLiteral("a b  c10"));
    EXPECT_EQ(AttributeEdit::between(QStringLiteral("class"), QStringLiteral("button"), QStringLiteral("button  large"), Given::Whole)
                  .appliedTo(QStringLiteral("button")),
              QStringLiteral("button  large"));
    // Typed back to what it was: nothing to write.
    EXPECT_FALSE(AttributeEdit::between(style, QStringLiteral("a: 1"), QStringLiteral("a:1;"), Given::Whole).isEmpty());
    // Unlike the same change split into declarations, a whole typed value is not empty even when
    // it only respaces the text.
    AttributeEdit back = AttributeEdit::between(style, QStringLiteral("a: 1"), QStringLiteral("a:1;"), Given::Whole);
    back.follow(AttributeEdit::between(style, QStringLiteral("a:1;"), QStringLiteral("a: 1"), Given::Whole));
    // Typing the earlier text back undoes the respacing, so the chained edit becomes empty.
    EXPECT_TRUE(back.isEmpty());

    // A script had changed the page's value: only the user's declarations
    // go into the file's own.
    const AttributeEdit scripted = AttributeEdit::between(style, QStringLiteral("color: red; top: 1px"),
                                                          QStringLiteral("color: blue;top: 1px; junk"), Given::Whole);
    // The page's before value had "top: 1px", which the file lacks, so only the user's change
    // applies: color becomes blue, top is not copied, and "junk" is dropped.
    EXPECT_EQ(scripted.appliedTo(QStringLiteral("color: red")), QStringLiteral("color: blue"));
    // Or changed it between two of the user's edits.
    AttributeEdit broken = AttributeEdit::between(style, QStringLiteral("a: 1"), QStringLiteral("a: 2"), Given::Whole);
    // This edit's before value is not the first edit's after value ("a: 2"), which shows the page
    // changed between the two edits.
    broken.follow(AttributeEdit::between(style, QStringLiteral("a: 2; top: 1px"), QStringLiteral("a: 3;top: 1px"), Given::Whole));
    // The file's "a: 1" takes only the user's final value for a, "a: 3". The "top: 1px" that
    // appeared on the page does not go into the file.
    EXPECT_EQ(broken.appliedTo(QStringLiteral("a: 1")), QStringLiteral("a: 3"));

    // The page held the file's declarations as the style panel spaced them
    // (paired again since, after an Undo): the typed value is written (#97).
    EXPECT_EQ(AttributeEdit::between(style, QStringLiteral("a b  c4 ; --u6: 6;"), QStringLiteral("a b  c9; --u9: 9"), Given::Whole)
                  .appliedTo(QStringLiteral("a b  c4 ;--u6:6")),
              QStringLiteral("a b  c9; --u9: 9"));

    // A panel's declaration after the typed value goes into it, spaced as it is.
    AttributeEdit typed = AttributeEdit::between(style, std::nullopt, QStringLiteral("color:red ;x"), Given::Whole);
    // A Parts edit follows a Whole one. The extra last argument is passed as the panel's text.
    typed.follow(AttributeEdit::between(style, QStringLiteral("color:red ;x"), QStringLiteral("color:red; top:1px;"),
                                        Given::Parts, QStringLiteral("color:red;")));
    // The typed text is kept as it stands, including " ;x". The panel's new declaration is joined
    // after it with ";" and no space.
    EXPECT_EQ(typed.appliedTo(std::nullopt), QStringLiteral("color:red ;x;top:1px"));
}

} // namespace AttributeEditTest

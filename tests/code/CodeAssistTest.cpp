/*
 * Drives the code-assist popup through a real code view with simulated keys, clicks and
 * notifications. The tests check what each completion writes, where the caret lands, and when the
 * list shows or hides. The CodeAssist fixture puts one ReferenceView into an RBLPopover under a
 * ViewController and attaches both to the fixture's view. It resets the shared CodeAssistContext
 * first, since popupShown and codeType live there and would otherwise carry over between tests.
 * Style-sheet classes come from a FakeRulesPanel set as the popup's outline delegate.
 * CodeAssistTyping sends one character at a time and waits out each delayed "research", so
 * searches run in the order a user's typing would start them.
 */
#include "FakeRulesPanel.h"
#include "CodeViewFixture.h"
#include "TextFileViewer.h"

#include "code/CodeAssistContext.h"
#include "code/ReferenceView.h"
#include "cssrules/CSSRule.h"
#include "interfaces/CSSOutlineDelegateInterface.h"
#include "interfaces/FileViewControllerInterface.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/OutlineView.h"
#include "platform/kit/ViewController.h"
#include "stylesheet/WebCoreObjects.h"
#include "toolkit/RBLPopover.h"

#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

namespace {

// The file viewer as the jump uses it.
using Viewer = TextFileViewer;

// A code view with the shared popup in its popover, as the shell sets them up.
class CodeAssist : public CodeViewFixture
{
protected:
    void SetUp() override
    {
        CodeViewFixture::SetUp();
        // The context is a shared object, so a list left shown or a code type set by an earlier
        // test would break the first assertions here.
        CodeAssistContext::shared() = CodeAssistContext();
        controller.setView(popup);
        // The controller is both owner and parent of the popover. The popover may not become key,
        // and the tests check that the view keeps focus while the list is shown.
        popover = new RBLPopover(&controller, &controller);
        popover->setCanBecomeKey(false);
        // With no animation, showing and hiding take effect at once, so shown() can be asserted
        // right after a key.
        popover->setAnimates(false);
        view.setPopup(popup);
        view.setPopover(popover);
        popup->setCssOutlineDelegate(&sheets);
    }

    void TearDown() override
    {
        // The list is hidden before the fixture's own teardown, so shared state is left with no
        // popup shown.
        view.hidePopupNow();
        CodeViewFixture::TearDown();
    }

    static bool shown() { return CodeAssistContext::shared().popupShown; }

    // The display name of the highlighted row, or an empty string when nothing is selected.
    QString selected() const
    {
        const MarkUpElement *element = popup->selectedElement();
        return element ? element->displayName() : QString();
    }

    // Walks the tag names in the order the list shows them, so the result is the row a typed
    // prefix should select. It is empty when no tag matches.
    static QString firstTagStartingWith(const QString &start)
    {
        for (const QString &tag : WebCoreObjects::getTagNames()) {
            if (tag.startsWith(start))
                return tag;
        }
        return {};
    }

    void type(const QString &text) { QTest::keyClicks(&view, text); }
    // Shift+Space asks for the list; one test checks it types no blank.
    void openList() { key(Qt::Key_Space, Qt::ShiftModifier); }

    ViewController controller;
    // Owned by the controller, as the shell's is.
    ReferenceView *popup = new ReferenceView;
    RBLPopover *popover = nullptr;
    FakeRulesPanel sheets;
};

} // namespace

TEST_F(CodeAssist, TypingALessThanAndALetterListsTagsWithTheFirstMatchSelected)
{
    open(QStringLiteral("a.html"), QStringLiteral("<body>\n"));
    type(QStringLiteral("<"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(popup->assistType(), 1);
    EXPECT_EQ(CodeAssistContext::shared().codeType, 1);
    EXPECT_EQ(selected(), WebCoreObjects::getTagNames().first());
    type(QStringLiteral("d"));
    EXPECT_EQ(selected(), firstTagStartingWith(QStringLiteral("d")));
    type(QStringLiteral("iv"));
    EXPECT_EQ(selected(), QStringLiteral("div"));
    EXPECT_TRUE(view.hasFocus());

    // At the end of the text the caret goes after the closing tag.
    key(Qt::Key_Return);
    // At the end of the text, Return writes both tags and leaves the caret after the closing one.
    EXPECT_EQ(marked(), QStringLiteral("<body>\n<div></div>|"));
    EXPECT_FALSE(shown());

    // The list goes with the focus.
    type(QStringLiteral("<"));
    ASSERT_TRUE(shown());
    // Focus moving to another window must close the list, so the wait ends once the shared context
    // reports it hidden.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    ASSERT_TRUE(TestUtil::waitUntil([] { return !CodeAssistContext::shared().popupShown; }));
}

TEST_F(CodeAssist, ReturnMidTextPutsTheCaretBetweenTheTagsAndAVoidElementGetsOnlyItsBracket)
{
    open(QStringLiteral("a.html"), QStringLiteral("<body>\n|\n</body>"));
    type(QStringLiteral("<p"));
    EXPECT_EQ(selected(), QStringLiteral("p"));
    key(Qt::Key_Return);
    // Mid-text the caret goes between the tags, while a void element such as br or wbr gets only
    // its start tag.
    EXPECT_EQ(marked(), QStringLiteral("<body>\n<p>|</p>\n</body>"));

    open(QStringLiteral("b.html"), QStringLiteral("<p>\n|\n</p>"));
    type(QStringLiteral("<br"));
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("<p>\n<br>|\n</p>"));

    // #77: a word break is one too.
    open(QStringLiteral("c.html"), QStringLiteral("<p>\n|\n</p>"));
    type(QStringLiteral("<wbr"));
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("<p>\n<wbr>|\n</p>"));
}

TEST_F(CodeAssist, AnAttributeLeavesTheCaretBetweenItsQuotes)
{
    open(QStringLiteral("a.html"), QStringLiteral("<div |></div>"));
    type(QStringLiteral("cl"));
    openList();
    EXPECT_EQ(marked(), QStringLiteral("<div cl|></div>")) << "Shift+Space types no blank";
    EXPECT_EQ(CodeAssistContext::shared().codeType, 2);
    EXPECT_EQ(selected(), QStringLiteral("class"));
    key(Qt::Key_Return);
    // The attribute is written as name="" with the caret between the quotes, ready for its value.
    EXPECT_EQ(marked(), QStringLiteral("<div class=\"|\"></div>"));
}

TEST_F(CodeAssist, AStyleAttributeTakesTheCSSWordAndAPropertyOpensItsValues)
{
    // Inside a style attribute the caret counts as a CSS property (type 4). Choosing one writes
    // "name:" and opens the value list at once (type 5).
    open(QStringLiteral("a.html"), QStringLiteral("<div style=\"back|\"></div>"));
    openList();
    EXPECT_EQ(CodeAssistContext::shared().codeType, 4);
    EXPECT_TRUE(selected().startsWith(QStringLiteral("back")));
    const QString property = selected();
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("<div style=\"%1:|\"></div>").arg(property));
    EXPECT_TRUE(shown());
    EXPECT_EQ(CodeAssistContext::shared().codeType, 5);
}

TEST_F(CodeAssist, TheAssistKeysOnAnEmptyTextOrAtItsEndsChangeNothing)
{
    // On an empty text, every assist key but Return leaves the text as it is, and writeCode and
    // research must not fail.
    open(QStringLiteral("a.html"), QString());
    openList();
    key(Qt::Key_Escape);
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("\n|")) << "only the Return is typed";
    view.writeCode();
    view.research();

    // With the caret before the first "<" there is no word to complete, so no list opens and
    // writeCode changes nothing.
    open(QStringLiteral("b.html"), QStringLiteral("|<p>"));
    openList();
    EXPECT_FALSE(shown());
    view.writeCode();
    EXPECT_EQ(marked(), QStringLiteral("|<p>"));
}

TEST_F(CodeAssist, NoTagListRightAfterAnOpeningStyleOrScriptTag)
{
    // Right after an opening style or script tag, neither Shift+Space nor Escape shows a tag list.
    open(QStringLiteral("a.html"), QStringLiteral("<style>"));
    openList();
    EXPECT_FALSE(shown());
    open(QStringLiteral("b.html"), QStringLiteral("<script>"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(shown());
}

TEST_F(CodeAssist, APropertyOpensItsValueListAndAValueGetsASemicolon)
{
    open(QStringLiteral("a.css"), QStringLiteral("a {\n\tcolo|\n}"));
    openList();
    EXPECT_EQ(CodeAssistContext::shared().codeType, 4);
    EXPECT_EQ(selected(), QStringLiteral("color"));
    key(Qt::Key_Return);
    // A chosen property is written with its colon and no blank, and the value list opens with
    // colour names such as "red".
    EXPECT_EQ(marked(), QStringLiteral("a {\n\tcolor:|\n}"));
    ASSERT_TRUE(shown()) << "the value list opens at once";
    EXPECT_EQ(CodeAssistContext::shared().codeType, 5);
    EXPECT_TRUE(popup->original().contains(QStringLiteral("red")));

    type(QStringLiteral("re"));
    ASSERT_TRUE(selected().startsWith(QStringLiteral("re")));
    const QString value = selected();
    key(Qt::Key_Return);
    // A value gets a semicolon after the caret, so "re" becomes e.g. "color:red|;".
    EXPECT_EQ(marked(), QStringLiteral("a {\n\tcolor:%1|;\n}").arg(value));
}

TEST_F(CodeAssist, ASemicolonTypedOverTheListWritesTheValueWithOneSemicolon)
{
    open(QStringLiteral("a.css"), QStringLiteral("a {\n\tdisplay:blo|\n}"));
    openList();
    EXPECT_EQ(selected(), QStringLiteral("block"));
    type(QStringLiteral(";"));
    // A semicolon typed while a value row is selected writes that value, then one semicolon, with
    // the caret after it, and closes the list.
    EXPECT_EQ(marked(), QStringLiteral("a {\n\tdisplay:block;|\n}"));
    EXPECT_FALSE(shown());
}

TEST_F(CodeAssist, AValueBeforeASemicolonOrABlankGetsNone)
{
    // Where a semicolon or a blank already follows the caret, the value is written with no
    // semicolon of its own.
    open(QStringLiteral("a.css"), QStringLiteral("a { display:blo|; }"));
    openList();
    EXPECT_EQ(selected(), QStringLiteral("block"));
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("a { display:block|; }"));

    open(QStringLiteral("b.css"), QStringLiteral("a { display:blo| }"));
    openList();
    key(Qt::Key_Return);
    EXPECT_EQ(marked(), QStringLiteral("a { display:block| }"));
}

TEST_F(CodeAssist, AHashAfterAColonShowsTheColourPageAndAColourIsWrittenInSixHexDigits)
{
    // panel records each colour the panel is asked to show, plus an invalid QColor whenever it is
    // told to close.
    QList<QColor> panel;
    QObject::connect(popup, &ReferenceView::colorWellActivated, &controller, [&panel](const QColor &c) { panel << c; });
    QObject::connect(popup, &ReferenceView::colorWellDeactivated, &controller, [&panel] { panel << QColor(); });
    // "#0ff" after a colon opens the colour page, and its three digits are read as QColor(0, 255,
    // 255).
    open(QStringLiteral("a.css"), QStringLiteral("a {\n\tcolor: #0ff|\n}"));
    openList();
    ASSERT_TRUE(shown());
    EXPECT_EQ(popup->assistType(), 2);
    EXPECT_EQ(popup->tabview()->currentIndex(), 2);
    // The colour panel is asked for, showing the well's colour.
    EXPECT_EQ(panel, QList<QColor>{QColor(0, 255, 255)});

    // A colour from the panel is written; Return hides the well and writes nothing.
    popup->changeColor(QColor(255, 128, 0));
    EXPECT_EQ(marked(), QStringLiteral("a {\n\tcolor: #ff8000|\n}"));
    key(Qt::Key_Return);
    EXPECT_FALSE(shown());
    EXPECT_EQ(view.toPlainText(), QStringLiteral("a {\n\tcolor: #ff8000\n}"));
    EXPECT_EQ(panel.size(), 2);
    EXPECT_FALSE(panel.last().isValid()) << "the colour panel closes with the list";
}

TEST_F(CodeAssist, ADoubleClickedRowIsWrittenAtTheCaret)
{
    open(QStringLiteral("a.css"), QStringLiteral("a {\n\tmarg|\n}"));
    openList();
    ASSERT_EQ(selected(), QStringLiteral("margin"));
    // The row after "margin" is selected and then double-clicked. Its name is written with a
    // colon, and focus returns to the view.
    popup->referenceOutlineView()->selectRowIndexes({popup->referenceOutlineView()->selectedRow() + 1}, false);
    const QString chosen = selected();
    Q_EMIT popup->referenceOutlineView()->rowDoubleClicked();
    EXPECT_EQ(marked(), QStringLiteral("a {\n\t%1:|\n}").arg(chosen));
    EXPECT_TRUE(view.hasFocus());
}

TEST_F(CodeAssist, CtrlArrowsWriteTheLastRowReachedAfterAPause)
{
    open(QStringLiteral("a.html"), QStringLiteral("<div |></div>"));
    openList();
    ASSERT_EQ(CodeAssistContext::shared().codeType, 2);
    // Two Ctrl+Down presses from row 0 reach row 2, which is why original().at(2) is the expected
    // attribute. Nothing is written until the pause ends.
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    const QString chosen = popup->original().at(2);
    EXPECT_EQ(marked(), QStringLiteral("<div |></div>")) << "nothing yet";
    ASSERT_TRUE(TestUtil::waitUntil([this] { return view.toPlainText() != QStringLiteral("<div ></div>"); }));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("<div %1=\"\"></div>").arg(chosen));
}

TEST_F(CodeAssist, ArrowsMoveTheListNotTheCaretAndStopAtBothEnds)
{
    open(QStringLiteral("a.css"), QStringLiteral("a {\n\t|\n}"));
    openList();
    ASSERT_EQ(popup->referenceOutlineView()->selectedRow(), 0);
    // Up on row 0 and Down on the last row leave the selection where it is, and no arrow moves the
    // caret.
    key(Qt::Key_Up);
    EXPECT_EQ(popup->referenceOutlineView()->selectedRow(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(popup->referenceOutlineView()->selectedRow(), 2);
    EXPECT_EQ(marked(), QStringLiteral("a {\n\t|\n}"));

    const int last = popup->referenceOutlineView()->numberOfRows() - 1;
    popup->referenceOutlineView()->selectRowIndexes({last}, false);
    key(Qt::Key_Down);
    EXPECT_EQ(popup->referenceOutlineView()->selectedRow(), last);
    EXPECT_EQ(marked(), QStringLiteral("a {\n\t|\n}"));
    EXPECT_TRUE(view.hasFocus());
}

TEST_F(CodeAssist, ACompletionIsOneUndoStep)
{
    File *file = open(QStringLiteral("a.html"), QStringLiteral("<body>\n|\n</body>"));
    type(QStringLiteral("<p"));
    // endTurn closes the typing as its own undo step. One undo after Return then takes back the
    // whole completion, leaving "<p".
    endTurn();
    key(Qt::Key_Return);
    EXPECT_EQ(file->content(), QStringLiteral("<body>\n<p></p>\n</body>"));
    endTurn();
    undo.undo();
    EXPECT_EQ(file->currentContent(), QStringLiteral("<body>\n<p\n</body>"));
}

TEST_F(CodeAssist, ClassesComeFromWhatTheSheetsHoldEachOnceWithItsFirstSheet)
{
    // On disk a.css holds only ".old", but the unsaved text set below is what the list must read.
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/a.css")), ".old {}\n"));
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/b.css")), ".c { top: 0 }\n.e .f {}\n"));
    File *page = open(QStringLiteral("a.html"), QStringLiteral("<div class=\"|\"></div>"));
    File *a = nullptr;
    File *b = nullptr;
    for (File *child : root->children()) {
        if (child->displayName() == QLatin1String("a.css"))
            a = child;
        if (child->displayName() == QLatin1String("b.css"))
            b = child;
    }
    ASSERT_TRUE(a && b && page);
    // Unsaved edits of the first sheet.
    const QString unsaved = QStringLiteral(".fresh { }\n.b:hover {}\n.c, .d:focus {}\n.fresh {}\n");
    a->setContent(unsaved);
    sheets.files = {a, b};

    openList();
    // The expected list from these rules is "fresh", "c", "e". "fresh" and "c" appear once each,
    // although both are written twice, and no class is listed from ".old", ".b:hover", ".d:focus"
    // or ".f".
    EXPECT_EQ(popup->original(), (QStringList{QStringLiteral("fresh"), QStringLiteral("c"), QStringLiteral("e")}));
    ASSERT_EQ(popup->elements().size(), 3);
    // "c" is in both sheets, yet its row names a.css, the first sheet in sheets.files.
    EXPECT_EQ(popup->elements().at(1)->fileName(), QStringLiteral("a.css"));
    EXPECT_EQ(popup->elements().at(2)->fileName(), QStringLiteral("b.css"));
    EXPECT_EQ(a->content(), unsaved) << "the sheet's File is only read";
    EXPECT_FALSE(b->content().has_value()) << "nor is a sheet without text given one";
}

TEST_F(CodeAssist, AJumpFindsAClassWhoseNameHoldsPatternCharacters)
{
    // The file holds two classes, where the second one's name contains a "+".
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/s.css")), ".ab {}\n.a+b { top: 0 }\n"));
    open(QStringLiteral("a.html"), QStringLiteral("<div class=\"|\"></div>"));
    File *sheet = nullptr;
    for (File *child : root->children()) {
        if (child->displayName() == QLatin1String("s.css"))
            sheet = child;
    }
    ASSERT_TRUE(sheet);
    sheets.files = {sheet};
    Viewer viewer;
    popup->setFileViewController(&viewer);
    openList();
    ASSERT_EQ(popup->original(), (QStringList{QStringLiteral("ab"), QStringLiteral("a+b")}));

    QStringList posted;
    QObject listener;
    NotificationCenter::defaultCenter().addObserver(&listener, QStringLiteral("forceClose"), nullptr,
                                                    [&posted](const Notification &n) { posted << n.name; });
    // The sheet's own code view, in front once the jump shows it.
    CodeView sheetView;
    // A second code view on the sheet, with its caret at 3, must not get the class name written
    // into it by the jump.
    sheetView.setFile(sheet);
    sheetView.setString(sheet->currentContent());
    sheetView.setPopup(popup);
    sheetView.setFileviewController(&viewer);
    QTextCursor caret = sheetView.textCursor();
    caret.setPosition(3);
    sheetView.setTextCursor(caret);
    // Row 1 is "a+b". The selection found starts at 7, just past the seven characters of ".ab
    // {}\n", so ".a+b" was matched as written and not as ".ab".
    popup->jumpButtonClicked(JumpButton(sheet, 1));
    EXPECT_EQ(viewer.shown, sheet);
    EXPECT_EQ(sheetView.string(), QStringLiteral(".ab {}\n.a+b { top: 0 }\n")) << "no class name lands in the sheet";
    EXPECT_FALSE(shown());
    EXPECT_EQ(viewer.text.textCursor().selectedText(), QStringLiteral(".a+b"));
    EXPECT_EQ(viewer.text.textCursor().selectionStart(), 7);
    // The jump closes the list and posts forceClose exactly once.
    EXPECT_EQ(posted, QStringList{QStringLiteral("forceClose")});
    NotificationCenter::defaultCenter().removeObserver(&listener);
}

TEST_F(CodeAssist, TheValueModePostsARowChangeAndAKeyEntersTheValue)
{
    const CSSRulePtr rule = CSSRule::initWithPropertyText(QStringLiteral("display: bl"));
    ASSERT_EQ(rule->propName(), QStringLiteral("display"));
    QList<Notification> posted;
    QObject listener;
    for (const QString &name : {QStringLiteral("cssValueChanged"), QStringLiteral("cssValueEnterd")}) {
        NotificationCenter::defaultCenter().addObserver(&listener, name, nullptr,
                                                        [&posted](const Notification &n) { posted << n; });
    }
    // A rule whose value is being edited puts the popup into value mode, with "bl" selecting
    // "block" and nothing posted yet.
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("cssValueBecomeEdited"), this,
                                                             {{QStringLiteral("rule"), QVariant::fromValue(rule)}});
    EXPECT_TRUE(popup->isInValueMode());
    EXPECT_EQ(selected(), QStringLiteral("block"));
    EXPECT_TRUE(posted.isEmpty()) << "the list's own choice changes nothing yet";

    const int row = int(popup->original().indexOf(QStringLiteral("inline")));
    ASSERT_GE(row, 0);
    // Only a selection made after the list opens posts cssValueChanged. It carries the rule,
    // property and value, and it also stores the value in the rule.
    popup->referenceOutlineView()->selectRowIndexes({row}, false);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.at(0).name, QStringLiteral("cssValueChanged"));
    EXPECT_EQ(posted.at(0).userInfo.value(QStringLiteral("css")).value<CSSRulePtr>(), rule);
    EXPECT_EQ(posted.at(0).userInfo.value(QStringLiteral("prop")), QStringLiteral("display"));
    EXPECT_EQ(posted.at(0).userInfo.value(QStringLiteral("value")), QStringLiteral("inline"));
    EXPECT_EQ(rule->valueName2(), QStringLiteral("inline"));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return sent to the popup itself posts cssValueEnterd and leaves value mode.
    QCoreApplication::sendEvent(popup, &enter);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(1).name, QStringLiteral("cssValueEnterd"));
    EXPECT_FALSE(popup->isInValueMode());
    NotificationCenter::defaultCenter().removeObserver(&listener);
}

TEST_F(CodeAssist, ProjectFilesForSourcesAndLinks)
{
    open(QStringLiteral("a.html"), QStringLiteral("<script src=\"|\"></script>"));
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/img/logo.png")), "x"));
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/data.json")), "{}"));
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/app.js")), ""));
    ASSERT_TRUE(TestUtil::writeFile(dir.filePath(QStringLiteral("site/s.css")), ""));
    // Links back up are listed once, never followed.
    ASSERT_TRUE(QFile::link(QStringLiteral("."), dir.filePath(QStringLiteral("site/loop1"))));
    ASSERT_TRUE(QFile::link(QStringLiteral(".."), dir.filePath(QStringLiteral("site/img/up"))));
    auto project = std::make_unique<File>(dir.filePath(QStringLiteral("site")), true, nullptr);
    File *projectRoot = nullptr;
    // The root is read through a callback at each opening, so the first opening sees nullptr and
    // lists no files (assistType 0).
    popup->setProjectRoot([&projectRoot] { return projectRoot; });

    openList();
    EXPECT_EQ(popup->assistType(), 0) << "no project selected, no files";
    view.hidePopupNow();

    projectRoot = project.get();
    openList();
    // A script's src lists only app.js and data.json, leaving out the image and the style sheet.
    EXPECT_EQ(popup->original(), (QStringList{QStringLiteral("app.js"), QStringLiteral("data.json")}));
    view.hidePopupNow();

    // Images are listed by their path from the project root.
    EXPECT_EQ(popup->getImages(), QStringList{QStringLiteral("img/logo.png")});
    // A link tag's rel decides its href list: a stylesheet link lists the CSS files, while an icon
    // link falls back to the attribute names.
    popup->setHtmlNodeAttrubuteList(QStringLiteral("link"), QStringLiteral(" href"), QString(),
                                   QStringLiteral("<link rel=\"stylesheet\" href=\"\">"));
    EXPECT_EQ(popup->original(), QStringList{QStringLiteral("s.css")});
    popup->setHtmlNodeAttrubuteList(QStringLiteral("link"), QStringLiteral(" href"), QString(),
                                   QStringLiteral("<link rel=\"icon\" href=\"\">"));
    EXPECT_EQ(popup->original(), WebCoreObjects::getAttrNames());
}

namespace {

// What a user typed before pressing a key that a list could take: the
// page's text with the caret, the keys, and the text the key must leave.
struct TypedThenKey
{
    const char *name;
    const char *file;
    const char *start;
    const char *typed;
};

// Every typed string ends with a complete tag, value, rule entry or plain text, so no name is open
// when the key comes.
const TypedThenKey kTypedThenKey[] = {
    {"start tag", "a.html", "<head>\n|\n<title>t</title>\n</head>", "<meta name=\"q\" content=\"1\">"},
    {"start tag at the end", "b.html", "<body>\n", "<div id=\"x\">"},
    {"end tag", "c.html", "<body>\n|\n<p>t</p>\n</body>", "<p>x</p>"},
    {"attribute", "d.html", "<body>\n|\n<p>t</p>\n</body>", "<div class=\"a b\""},
    {"style attribute", "e.html", "<body>\n|\n<p>t</p>\n</body>", "<div style=\"color:red\">"},
    {"text", "f.html", "<p>|</p>\n<p>t</p>", "<b>hello there"},
    {"rule", "g.css", "a {\n\t|\n}\nb {}", "color:red;"},
};

} // namespace

// The keys come one at a time, as a user's do: the searches they start run
// before the next key comes.
class CodeAssistTyping : public CodeAssist
{
protected:
    void typeAsAUser(const QString &text)
    {
        for (const QChar c : text) {
            type(QString(c));
            // After each character the loop waits for the delayed "research" to finish, so a
            // search started by one key ends before the next key is sent.
            ASSERT_TRUE(TestUtil::waitUntil([this] { return !DelayedPerform::isPending(&view, "research"); }));
        }
    }

    // The text as typed, the caret after it.
    static QString typedInto(const TypedThenKey &row)
    {
        QString text = QString::fromUtf8(row.start);
        const QString typed = QString::fromUtf8(row.typed) + u'|';
        const qsizetype caret = text.indexOf(u'|');
        // With a caret, typed text replaces the "|": "<p>|</p>..." becomes "<p><b>hello
        // there|</p>...". Without one, it goes at the end: "<body>\n<div id=\"x\">|".
        return caret < 0 ? text + typed : text.replace(caret, 1, typed);
    }

    void typeRow(const TypedThenKey &row)
    {
        open(QString::fromUtf8(row.file), QString::fromUtf8(row.start));
        // A rule's list is asked for; a tag's opens on its "<".
        if (QString::fromUtf8(row.file).endsWith(QLatin1String(".css")))
            openList();
        typeAsAUser(QString::fromUtf8(row.typed));
    }
};

TEST_F(CodeAssistTyping, ReturnTabAndEscapeAfterAWholeTagOrTextAreKeysNotListEntries)
{
    struct Key
    {
        Qt::Key key;
        const char *typed;
    };
    // With no list shown, each key must be typed as itself: Return as a newline, Tab as a tab, and
    // Escape as nothing.
    for (const Key &k : {Key{Qt::Key_Return, "\n"}, Key{Qt::Key_Tab, "\t"}, Key{Qt::Key_Escape, ""}}) {
        for (const TypedThenKey &row : kTypedThenKey) {
            SCOPED_TRACE(std::string(row.name) + ", key " + QKeySequence(k.key).toString().toStdString());
            typeRow(row);
            EXPECT_EQ(marked(), typedInto(row)) << "the keys are typed as they come";
            EXPECT_FALSE(shown()) << "no name is being typed";
            key(k.key);
            EXPECT_EQ(marked(), typedInto(row).replace(u'|', QString::fromUtf8(k.typed) + u'|'));
            // The list is hidden before the next row opens its file.
            view.hidePopupNow();
        }
    }
}

TEST_F(CodeAssistTyping, TheCharacterThatEndsANameClosesTheList)
{
    // ">", a blank or a tab typed after "<di" each end the tag name and must close the list.
    for (const QString &end : {QStringLiteral(">"), QStringLiteral(" "), QStringLiteral("\t")}) {
        SCOPED_TRACE(end.toStdString());
        open(QStringLiteral("a.html"), QStringLiteral("<body>\n|\n<p>t</p>\n</body>"));
        typeAsAUser(QStringLiteral("<di"));
        ASSERT_TRUE(shown());
        typeAsAUser(end);
        EXPECT_FALSE(shown());
    }

    // A quote that opens a value keeps a list for the value; the one that
    // closes it ends the list.
    open(QStringLiteral("b.html"), QStringLiteral("<div |></div>"));
    openList();
    ASSERT_EQ(CodeAssistContext::shared().codeType, 2);
    // The quote after "id=" opens a value and keeps a list shown, and the quote that closes the
    // value hides it.
    typeAsAUser(QStringLiteral("id=\""));
    EXPECT_TRUE(shown());
    typeAsAUser(QStringLiteral("x\""));
    EXPECT_FALSE(shown());

    open(QStringLiteral("c.css"), QStringLiteral("a {\n\t|\n}"));
    openList();
    typeAsAUser(QStringLiteral("color:re"));
    ASSERT_TRUE(shown());
    // A blank after a CSS value ends it and closes the list.
    typeAsAUser(QStringLiteral(" "));
    EXPECT_FALSE(shown());
}

TEST_F(CodeAssistTyping, AClickInTheTextStartsNoSearchThere)
{
    open(QStringLiteral("a.html"), QStringLiteral("<body>\n<div class=\"ab\"></div>\n|\n</body>"));
    typeAsAUser(QStringLiteral("<di"));
    ASSERT_TRUE(shown());
    // Into the attribute's value, where a list of classes could open.
    select(19);
    // The click lands at the caret's own rectangle, so the caret stays in the value. Once any
    // research settles, no class list may have opened there.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect().center());
    ASSERT_TRUE(TestUtil::waitUntil([this] { return !DelayedPerform::isPending(&view, "research"); }));
    EXPECT_FALSE(shown());
}

#include "WorkspaceTestSupport.h"

#include "WebTestFixture.h"

#include "app/BlockSheet.h"
#include "app/EXWindow.h"
#include "app/FileViewController.h"
#include "app/MainInterface.h"
#include "code/CodeView.h"
#include "code/TypingRun.h"
#include "cssrules/CSSOutlineDelegate.h"
#include "domtree/DomTreeDelegate.h"
#include "foundation/InspectUndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/cssom/DOMCSSRule.h"
#include "platform/web/cssom/DOMCSSStyleSheet.h"
#include "platform/web/cssom/DOMStyleSheetList.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/WebPage.h"
#include "preview/ExWebView.h"
#include "preview/PreviewDelegate.h"
#include "stylesheet/StyleDeclaration.h"

#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

// Typing into the code view of a sheet the page links (with a version query)
// reaches the page at once, as its Undo and Redo do: the page's copy of the
// sheet takes the text without a load, its rules kept where they stay (#84).
namespace SheetTypingInWindowTest {

namespace {

const QByteArray kPage = "<!DOCTYPE html>\n<html>\n<head>\n  <link rel=\"stylesheet\" href=\"css/site.css?v=1\">\n</head>\n"
                         "<body>\n  <p id=\"note\" class=\"card\">Note</p>\n  <div id=\"box\">Box</div>\n</body>\n</html>\n";
const QByteArray kSheet = ".card {\n  color: rgb(0, 0, 255);\n}\n@media screen {\n  #box {\n    padding-left: 4px;\n  }\n}\n"
                          "@keyframes pulse {\n  0% {\n    opacity: 1;\n  }\n  100% {\n    opacity: 0.5;\n  }\n}\n"
                          "#note {\n  --gap: 7px;\n  margin: var(--gap) 0;\n  margin-left: 8px;\n}\n";

class SheetTyping : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        TestUtil::writeFile(path("site/index.html"), kPage);
        TestUtil::writeFile(path("site/css/site.css"), kSheet);
        remember({path("site")});
        UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("clearUndoAlert"));
        launch();
        preview = dynamic_cast<PreviewDelegate *>(controller()->previewHalf());
        domTree = dynamic_cast<DomTreeDelegate *>(delegate->domTreeController());
        ASSERT_TRUE(preview && domTree);
        delegate->ui().window->show();
        File *page = node("site/index.html");
        ASSERT_TRUE(page);
        ASSERT_NO_FATAL_FAILURE(select(page));
        controller()->doubleClick();
        ASSERT_TRUE(TestUtil::waitUntil(
            [&] {
                return domTree->indexFile() == page && domTree->document() && domTree->document()->getElementById(QStringLiteral("box"))
                       && domTree->document()->styleSheets().length() == 1 && !preview->isLoading();
            },
            20000));
        document = domTree->document();
    }

    InspectUndoManager *undo() const { return delegate->sharedUndoManager(); }

    // The page's computed values of #note's colour, #box's left padding and
    // top margin, as the page itself answers.
    QString shown()
    {
        return pageAnswer(QStringLiteral("(function(){var n=getComputedStyle(document.getElementById('note'));"
                                              "var b=getComputedStyle(document.getElementById('box'));"
                                              "return n.color+'|'+b.paddingLeft+'|'+b.marginTop;})()"));
    }

    // What the page answers to a script, as a text.
    QString pageAnswer(const QString &script)
    {
        std::optional<QString> answer;
        preview->webview()->webPage()->runJavaScript(script, WebPage::World::Bridge,
                                                     [&answer](const QVariant &value) { answer = value.toString(); });
        TestUtil::waitUntil([&] { return answer.has_value(); }, 5000);
        return answer.value_or(QStringLiteral("(no answer)"));
    }

    bool pageShows(const QString &expected)
    {
        return TestUtil::waitUntil([&] { return shown() == expected; }, 5000);
    }

    DOMCSSRulePtr liveRule(int index) const
    {
        const DOMCSSStyleSheetPtr sheet = document->styleSheets().item(0);
        return sheet ? sheet->cssRules().item(index) : nullptr;
    }

    File *sheet() const { return node("site/css/site.css"); }
    CSSOutlineDelegate *rules() const { return dynamic_cast<CSSOutlineDelegate *>(delegate->cssOutlineDelegate()); }
    bool sheetHolds(const char *text) const
    {
        return TestUtil::waitUntil([&] { return sheet()->currentContent().value_or(QString()).contains(QLatin1String(text)); });
    }
    void typeAfter(const char *text, const QString &typed)
    {
        CodeView *view = codeViewAfter("site/css/site.css", QString::fromLatin1(text));
        ASSERT_TRUE(view);
        keys(view, typed);
    }

    // Undo of everything gives the page and the sheet back as loaded, and a
    // save writes the sheet's bytes without loading the page again or
    // covering the rules panel.
    void undoAllAndSave()
    {
        for (int i = 0; i < 200 && undo()->canUndo(); ++i) {
            undo()->undo();
            TestUtil::spin(2);
        }
        ASSERT_EQ(sheet()->currentContent(), QString::fromUtf8(kSheet));
        EXPECT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|4px|0px"))) << shown().toStdString();
        EXPECT_TRUE(TestUtil::waitUntil([&] { return document->styleSheets().item(0)->cssRules().length() == 4; }));
        int loads = 0;
        QObject::connect(preview->webview()->webPage(), &WebPage::loadStarted, preview, [&loads] { ++loads; });
        delegate->save();
        TestUtil::spin(500);
        EXPECT_EQ(loads, 0);
        EXPECT_FALSE(delegate->ui().cssUIBlock->isActive());
        EXPECT_EQ(TestUtil::readFile(path("site/css/site.css")), kSheet);
        EXPECT_EQ(domTree->document(), document);
    }

    PreviewDelegate *preview = nullptr;
    DomTreeDelegate *domTree = nullptr;
    DOMDocument *document = nullptr;
};

} // namespace

TEST_F(SheetTyping, TypingIntoTheSheetsCodeViewReachesThePageAtOnceAndSoDoUndoAndRedo)
{
    // No pause between keys ends a run here, however slow the machine.
    TypingRun::setClock([] { return qint64(0); });
    const auto realClock = qScopeGuard([] { TypingRun::setClock({}); });
    const QString loaded = QStringLiteral("rgb(0, 0, 255)|4px|0px");
    ASSERT_TRUE(pageShows(loaded)) << shown().toStdString();
    const DOMCSSRulePtr card = liveRule(0);
    const DOMCSSRulePtr media = liveRule(1);
    ASSERT_TRUE(card && media);

    // A value of a rule, one inside a media block, and a new rule.
    CodeView *view = codeViewAfter("site/css/site.css", QStringLiteral("color: rgb(0, 0, "));
    ASSERT_TRUE(view);
    keys(view, QStringLiteral("\x7f\x7f\x7f" "0"));
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 0)|4px|0px"))) << shown().toStdString();
    view = codeViewAfter("site/css/site.css", QStringLiteral("padding-left: "));
    ASSERT_TRUE(view);
    keys(view, QStringLiteral("\x7f" "9"));
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 0)|9px|0px"))) << shown().toStdString();
    view = codeViewAfter("site/css/site.css", QStringLiteral("9px;\n  }\n}\n"));
    ASSERT_TRUE(view);
    keys(view, QStringLiteral("#box { margin-top: 3px; }"));
    const QString typed = QStringLiteral("rgb(0, 0, 0)|9px|3px");
    ASSERT_TRUE(pageShows(typed)) << shown().toStdString();

    // Without a load: the same document, the rules that stayed the same objects.
    EXPECT_EQ(domTree->document(), document);
    EXPECT_EQ(liveRule(0), card);
    EXPECT_EQ(liveRule(1), media);
    EXPECT_TRUE(TestUtil::waitUntil([&] { return document->styleSheets().item(0)->cssRules().length() == 5; }));

    // The line typed is one step: one Undo takes it out of the sheet and the
    // page, one Redo puts it back (#97).
    const QString withLine = sheet()->currentContent().value_or(QString());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("type"));
    undo()->undo();
    EXPECT_EQ(sheet()->currentContent(), QString(withLine).remove(QStringLiteral("#box { margin-top: 3px; }")));
    EXPECT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 0)|9px|0px"))) << shown().toStdString();
    undo()->redo();
    EXPECT_EQ(sheet()->currentContent(), withLine);
    EXPECT_TRUE(pageShows(typed)) << shown().toStdString();

    for (int i = 0; i < 200 && undo()->canUndo(); ++i) {
        undo()->undo();
        TestUtil::spin(2);
    }
    EXPECT_EQ(node("site/css/site.css")->currentContent(), QString::fromUtf8(kSheet));
    EXPECT_TRUE(pageShows(loaded)) << shown().toStdString();
    for (int i = 0; i < 200 && undo()->canRedo(); ++i) {
        undo()->redo();
        TestUtil::spin(2);
    }
    EXPECT_TRUE(pageShows(typed)) << shown().toStdString();
    EXPECT_EQ(domTree->document(), document);
    EXPECT_EQ(liveRule(0), card);
}

// A rule created before typing: its undo takes it out of the page again.
// The page kept it, its rule looked for in a pairing of the sheet made
// before the rule was.
TEST_F(SheetTyping, ARuleCreatedBeforeTypingIsTakenOutOfThePageByItsUndo)
{
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|4px|0px"))) << shown().toStdString();
    rules()->createSelector(QStringLiteral("div"), QStringLiteral("margin-top: 5px;"), sheet(), nullptr);
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|4px|5px"))) << shown().toStdString();
    ASSERT_TRUE(sheetHolds("margin-top: 5px"));
    ASSERT_NO_FATAL_FAILURE(typeAfter("padding-left: ", QStringLiteral("\x7f" "9")));
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|9px|5px"))) << shown().toStdString();
    ASSERT_NO_FATAL_FAILURE(undoAllAndSave());
}

// A keyframe renamed before typing: once both are undone the page shows the
// text through its rules, and a save loads nothing again. The save
// reloaded the page, the keyframe's undo taken for the typing before it,
// which the page lacked.
TEST_F(SheetTyping, AKeyframeRenamedBeforeTypingIsUndoneWithoutAReloadAtTheSave)
{
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|4px|0px"))) << shown().toStdString();
    StyleDeclarationPtr pulse;
    for (const StyleDeclarationPtr &item : sheet()->styleDeclarations().value_or(QList<StyleDeclarationPtr>())) {
        if (item->type() == RuleType::Keyframes)
            pulse = item;
    }
    ASSERT_TRUE(pulse);
    rules()->changeKeyframeNameIn(pulse, sheet()->getMediaChildren(*pulse).first(), CSSOutlineDelegate::createNewKeyframe(QStringLiteral("13%")));
    ASSERT_TRUE(sheetHolds("13% {"));
    ASSERT_NO_FATAL_FAILURE(typeAfter("padding-left: ", QStringLiteral("\x7f" "9")));
    ASSERT_TRUE(pageShows(QStringLiteral("rgb(0, 0, 255)|9px|0px"))) << shown().toStdString();
    ASSERT_NO_FATAL_FAILURE(undoAllAndSave());
}

// A rule whose shorthand is written with var() beside another longhand of
// it, removed in the rules panel: Undo puts it back in the page with the
// shorthand's values, which the engine's text of it leaves empty.
TEST_F(SheetTyping, ARuleWhoseShorthandUsesAVariableComesBackWholeWhenItsRemovalIsUndone)
{
    const QString margins = QStringLiteral("(function(){var n=getComputedStyle(document.getElementById('note'));"
                                           "return n.marginTop+' '+n.marginBottom+' '+n.marginLeft;})()");
    const auto noteHas = [&](const QString &expected) {
        return TestUtil::waitUntil([&] { return pageAnswer(margins) == expected; }, 5000);
    };
    ASSERT_TRUE(noteHas(QStringLiteral("7px 7px 8px"))) << pageAnswer(margins).toStdString();
    StyleDeclarationPtr note;
    for (const StyleDeclarationPtr &item : sheet()->styleDeclarations().value_or(QList<StyleDeclarationPtr>())) {
        if (item->selector() == QLatin1String("#note"))
            note = item;
    }
    ASSERT_TRUE(note);
    rules()->doRemoveSelector(note);
    ASSERT_TRUE(noteHas(QStringLiteral("16px 16px 0px"))) << pageAnswer(margins).toStdString();
    ASSERT_TRUE(TestUtil::waitUntil([&] { return !sheet()->currentContent().value_or(QString()).contains(QLatin1String("#note")); }));
    undo()->undo();
    EXPECT_TRUE(noteHas(QStringLiteral("7px 7px 8px"))) << pageAnswer(margins).toStdString();
    EXPECT_EQ(sheet()->currentContent(), QString::fromUtf8(kSheet));
}

} // namespace SheetTypingInWindowTest

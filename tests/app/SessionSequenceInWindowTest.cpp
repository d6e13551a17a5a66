#include "WorkspaceTestSupport.h"

#include "ProjectCopy.h"
#include "SessionChecks.h"
#include "SessionSequence.h"
#include "SessionShell.h"

#include "app/EXWindow.h"
#include "cssrules/CSSOutlineDelegate.h"
#include "cssrules/CSSRule.h"
#include "foundation/InspectUndoManager.h"
#include "domtree/DOMNodeEx.h"
#include "domtree/DomInfoDelegate.h"
#include "domtree/DomTreeDelegate.h"
#include "domtree/DomTreeOutlineView.h"
#include "platform/kit/DraggingInfo.h"
#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/dom/DOMNodeList.h"
#include "preview/PreviewDelegate.h"
#include "stylesheet/StyleDeclaration.h"
#include "workspace/File.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Alert.h"

#include <QLineEdit>
#include <QMimeData>

#include <gtest/gtest.h>

#include <functional>

// The short run of the session sequence that bench/templates' program runs
// over real templates: on the fixture site, a few seeds of a few steps, in
// the whole program with the real engine. QUILLMARK_SEEDS="1 2 ..." and
// QUILLMARK_STEPS run others by hand.
namespace SessionSequenceInWindowTest {

namespace {

// A division holding a form, and a division dragged into it after the form.
const QByteArray kForm = "<!DOCTYPE html>\n<html>\n<body>\n  <div id=\"d\">\n    <form id=\"f\">\n      <p>x</p>\n    </form>\n  </div>\n"
                         "  <div id=\"m\"><form id=\"g\"><p>y</p></form></div>\n</body>\n</html>\n";

// A sheet linked with a version query.
const QByteArray kVersioned = "<!DOCTYPE html>\n<html>\n<head>\n<link rel=\"stylesheet\" href=\"css/versioned.css?v=3.1\">\n</head>\n"
                              "<body>\n<p id=\"v\" class=\"v\">x</p>\n</body>\n</html>\n";

// A rule whose shorthand's lists are longer in a later longhand, with a
// shorthand given twice.
const QByteArray kListed = "<!DOCTYPE html>\n<html>\n<head>\n<link rel=\"stylesheet\" href=\"css/listed.css\">\n</head>\n"
                           "<body>\n<input id=\"i\" class=\"i\">\n</body>\n</html>\n";
const QByteArray kListedSheet = ".i {\n  border: 0 none;\n  color: #666;\n  border: 1px solid #e5e5e5;\n"
                                "  transition: 0.2s ease-in-out;\n  transition-property: color, background-color, border;\n}\n";

// A block pasted into another, as a copied navigation into a header; a
// footer whose script writes the year as the page loads.
const QByteArray kBlocks = "<!DOCTYPE html>\n<html>\n<head>\n<title>t</title>\n</head>\n<body>\n"
                           "  <div class=\"container\">\n    <nav>\n      <ul class=\"nav\">\n        <li>A</li>\n      </ul>\n"
                           "    </nav>\n  </div>\n  <div class=\"header\">\n    <a class=\"btn\" href=\"#\">Go</a>\n"
                           "    <footer>&copy; <script>document.write(new Date().getFullYear())</script></footer>\n  </div>\n"
                           "</body>\n</html>\n";

class SessionSequenceRun : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        QString failure;
        ASSERT_TRUE(copy.make(QStringLiteral(QUILLMARK_TEST_DATA "/../../e2e/data/site"), path("copy"), failure))
            << failure.toStdString();
        ASSERT_TRUE(copy.add(QStringLiteral("form.html"), kForm));
        ASSERT_TRUE(copy.add(QStringLiteral("versioned.html"), kVersioned));
        ASSERT_TRUE(copy.add(QStringLiteral("css/versioned.css"), ".v { color: red; }\n"));
        ASSERT_TRUE(copy.add(QStringLiteral("listed.html"), kListed));
        ASSERT_TRUE(copy.add(QStringLiteral("blocks.html"), kBlocks));
        ASSERT_TRUE(copy.add(QStringLiteral("css/listed.css"), kListedSheet));
        remember({copy.root()});
        UserDefaults::standardUserDefaults().setBool(true, QStringLiteral("clearUndoAlert"));
        // Questions are answered as useOnlyProject() has the program answer them.
        Alert::setResponder([](Alert &) { return int(Alert::SecondButtonReturn); });
        launch();
        delegate->ui().window->show();
        shell = std::make_unique<SessionShell>(*delegate);
        ASSERT_TRUE(shell->isReady());
    }
    void TearDown() override
    {
        checks.reset();
        shell.reset();
        Alert::setResponder({});
        WorkspaceTest::TearDown();
    }

    // Opens the page of the copy, its state then the checks' baseline.
    void openPage(const char *name)
    {
        page = shell->file(copy.pathOf(QString::fromLatin1(name)));
        QString failure;
        ASSERT_TRUE(shell->openPage(page, failure)) << failure.toStdString();
        checks = std::make_unique<SessionChecks>(*shell, copy);
        checks->takeBaseline(page);
    }
    void reload()
    {
        const int before = shell->loads;
        shell->preview->reloadPage();
        ASSERT_TRUE(SessionShell::waitUntil([&] { return shell->loads > before && shell->isShowing(page); }));
        shell->settle();
    }

    // Undo of everything, then Redo of everything, the check holding after each step.
    void undoAndRedoEverything(const std::function<QString()> &check)
    {
        for (const bool redo : {false, true}) {
            while (redo ? shell->undo->canRedo() : shell->undo->canUndo()) {
                const QString name = redo ? shell->undo->redoActionName() : shell->undo->undoActionName();
                redo ? shell->undo->redo() : shell->undo->undo();
                shell->settle();
                EXPECT_EQ(check(), QString()) << (redo ? "redo " : "undo ") << name.toStdString();
            }
        }
    }

    ProjectCopy copy;
    std::unique_ptr<SessionShell> shell;
    File *page = nullptr;
    std::unique_ptr<SessionChecks> checks;
};

QList<quint32> seedsToRun(QList<quint32> seeds)
{
    if (const QString chosen = qEnvironmentVariable("QUILLMARK_SEEDS"); !chosen.isEmpty()) {
        seeds.clear();
        for (const QString &seed : chosen.split(u' ', Qt::SkipEmptyParts))
            seeds.append(seed.toUInt());
    }
    return seeds;
}

} // namespace

TEST_F(SessionSequenceRun, EveryStepOnTheFixtureSiteKeepsPagePanelsAndFilesAlikeAndUndoOfAllGivesTheBytesBack)
{
    const int steps = qEnvironmentVariableIsSet("QUILLMARK_STEPS") ? qEnvironmentVariableIntValue("QUILLMARK_STEPS") : 14;
    SessionSequence sequence(*shell, copy);
    for (const quint32 seed : seedsToRun({3, 8})) {
        SessionSequence::Options options;
        options.seed = seed;
        options.steps = steps;
        // Typing in the code views is left out until Undo takes it back
        // with the panels' edits (#84); QUILLMARK_TYPING=1 puts it in.
        options.typing = qEnvironmentVariableIsSet("QUILLMARK_TYPING");
        const SessionSequence::Outcome outcome = sequence.run(copy.pathOf(QStringLiteral("index.html")), options);
        ASSERT_TRUE(outcome.held) << outcome.report(seed).toStdString() << outcome.summary().toStdString();
        EXPECT_GT(outcome.checks, steps);
    }
}

TEST_F(SessionSequenceRun, AnElementDroppedOnAnElementEndingWithAFormGoesAfterTheFormInTheText)
{
    ASSERT_NO_FATAL_FAILURE(openPage("form.html"));
    DOMDocument *document = shell->document();
    DOMNodeEx *moved = shell->tree->searchDomNodeFromRoot(document->getElementById(QStringLiteral("m")));
    DOMNodeEx *onto = shell->tree->searchDomNodeFromRoot(document->getElementById(QStringLiteral("d")));
    ASSERT_TRUE(moved && onto);
    QMimeData mime;
    ASSERT_TRUE(shell->tree->writeItems(shell->tree->outline(), {moved}, &mime));
    DraggingInfo drag;
    drag.pasteboard = &mime;
    drag.source = shell->tree->outline();
    drag.sourceOperationMask = Qt::CopyAction | Qt::MoveAction;
    ASSERT_NE(shell->tree->validateDrop(shell->tree->outline(), drag, onto, -1), Qt::IgnoreAction);
    ASSERT_TRUE(shell->tree->acceptDrop(shell->tree->outline(), drag, onto, -1));
    shell->settle();
    const QString text = page->currentContent().value_or(QString());
    EXPECT_LT(text.indexOf(QLatin1String("</form>")), text.indexOf(QLatin1String("id=\"m\""))) << text.toStdString();
    EXPECT_EQ(checks->pageAgainstText(), QString()) << text.toStdString();
}

// A reload gave a sheet linked with a version query its saved text, not
// the unsaved edits the rules panel shows.
TEST_F(SessionSequenceRun, AReloadShowsTheUnsavedEditsOfASheetLinkedWithAVersionQuery)
{
    ASSERT_NO_FATAL_FAILURE(openPage("versioned.html"));
    File *sheet = shell->file(copy.pathOf(QStringLiteral("css/versioned.css")));
    ASSERT_TRUE(sheet && sheet->styleDeclarations() && !sheet->styleDeclarations()->isEmpty());
    shell->rules->doAddDeclaration(sheet->styleDeclarations()->constFirst(), QStringLiteral("top"), QStringLiteral("3px"));
    shell->settle();
    ASSERT_EQ(checks->sheetsAgainstTexts(), QString());
    ASSERT_TRUE(sheet->isModified());
    ASSERT_NO_FATAL_FAILURE(reload());
    EXPECT_EQ(checks->sheetsAgainstTexts(), QString());
}

// Undo and Redo after a reload gave the page a rule of the engine's own
// text, whose shorthand lists came back longer than the file's.
TEST_F(SessionSequenceRun, ADeclarationSwitchedOffBeforeAReloadIsUndoneAndRedoneWithTheRuleAsItsTextHasIt)
{
    ASSERT_NO_FATAL_FAILURE(openPage("listed.html"));
    DOMElement *input = shell->document()->getElementById(QStringLiteral("i"));
    ASSERT_TRUE(input);
    shell->tree->selectNode(input);
    ASSERT_TRUE(SessionShell::waitUntil([&] { return shell->rules->lastSelectedElement() == input; }));
    CSSRulePtr color;
    for (const CSSRulePtr &rule : shell->rules->rules()) {
        for (const CSSRulePtr &row : rule->children()) {
            if (row->property() && row->propName() == QLatin1String("color"))
                color = row;
        }
    }
    ASSERT_TRUE(color);
    shell->rules->commitStyleEnabled(color, false);
    shell->settle();
    ASSERT_EQ(checks->sheetsAgainstTexts(), QString());
    shell->delegate.save();
    shell->settle();
    ASSERT_NO_FATAL_FAILURE(reload());
    undoAndRedoEverything([&] { return checks->sheetsAgainstTexts(); });
    // A rule removed is put back with its declarations by Undo.
    File *sheet = shell->file(copy.pathOf(QStringLiteral("css/listed.css")));
    ASSERT_TRUE(sheet && sheet->styleDeclarations() && !sheet->styleDeclarations()->isEmpty());
    shell->rules->doRemoveSelector(sheet->styleDeclarations()->constFirst());
    shell->settle();
    ASSERT_EQ(checks->sheetsAgainstTexts(), QString());
    shell->undo->undo();
    shell->settle();
    EXPECT_EQ(checks->sheetsAgainstTexts(), QString());
}

// Undo of a removal put back the footer's script, which ran again in the
// loaded page and wrote over the whole document.
TEST_F(SessionSequenceRun, ABlockPutBackWithItsScriptIsUndoneAndRedoneWithThePageAfterAReload)
{
    ASSERT_NO_FATAL_FAILURE(openPage("blocks.html"));
    DOMDocument *document = shell->document();
    const auto select = [&](DOMElement *element) {
        shell->tree->selectNode(element);
        return SessionShell::waitUntil([&] {
            const DOMNodeEx *inspected = shell->tree->domInfoDelegate()->inspectedNode();
            return inspected && inspected->node() == element;
        });
    };
    ASSERT_TRUE(select(document->querySelector(QStringLiteral("div.container"))));
    shell->tree->copy();
    ASSERT_TRUE(select(document->querySelector(QStringLiteral("a.btn"))));
    shell->tree->paste();
    shell->settle();
    ASSERT_EQ(document->querySelectorAll(QStringLiteral("ul.nav")).length(), 2);
    ASSERT_TRUE(select(document->querySelector(QStringLiteral("ul.nav"))));
    DomInfoDelegate *inspector = shell->tree->domInfoDelegate();
    inspector->attrName()->setText(QStringLiteral("data-qs-1"));
    inspector->attrValue()->setText(QStringLiteral("v4"));
    inspector->addAttr();
    shell->settle();
    ASSERT_TRUE(select(document->querySelector(QStringLiteral("div.header"))));
    shell->tree->removeNode();
    shell->settle();
    ASSERT_EQ(checks->checkAll(), QString());
    shell->delegate.save();
    shell->settle();
    ASSERT_NO_FATAL_FAILURE(reload());
    undoAndRedoEverything([&] { return checks->checkAll(); });
}

// A file's own layout, as the checks read it from the file.
TEST(SessionChecksLayout, NewLinesFollowTheFilesLineBreaksAndIndentation)
{
    const QString twoSpaces = QStringLiteral(".a {\n  color: red;\n}\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(twoSpaces, twoSpaces + QStringLiteral(".b {\n  top: 1px;\n}\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(twoSpaces, twoSpaces + QStringLiteral(".b {\n top: 1px;\n}\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(twoSpaces, twoSpaces + QStringLiteral(".b {\n\ttop: 1px;\n}\n")), QString());
    const QString tabs = QStringLiteral(".a {\r\n\tcolor: red;\r\n}\r\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(tabs, tabs + QStringLiteral(".b {\r\n\ttop: 1px;\r\n}\r\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(tabs, tabs + QStringLiteral(".b {\n\ttop: 1px;\n}\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(tabs, tabs + QStringLiteral(".b {\r\n    top: 1px;\r\n}\r\n")), QString());
    // Spaces after the tabs, where the author aligns so within a level.
    const QString aligned = QStringLiteral("<pre>\n\tf() {\n\t  g();\n\t}\n</pre>\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(aligned, aligned + QStringLiteral("<div>\n\t\tf() {\n\t\t  g();\n\t\t}\n</div>\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(aligned, aligned + QStringLiteral("<div>\n  \tx\n</div>\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(tabs, tabs + QStringLiteral(".b {\r\n\t  top: 1px;\r\n}\r\n")), QString());
    // A line moved with its element keeps its offset off the file's steps, shifted by whole steps.
    const QString offSteps = QStringLiteral("<div>\n    <ul>\n      <li>a</li>\n    </ul>\n</div>\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(offSteps, offSteps + QStringLiteral("<p>\n          <li>a</li>\n</p>\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(offSteps, offSteps + QStringLiteral("<p>\n         <li>a</li>\n</p>\n")), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(offSteps, offSteps + QStringLiteral("<p>\n      <b>b</b>\n</p>\n")), QString());
    // #99: a page whose outer step differs from the inner one, its head and
    // body at 4 spaces and each level in them 2 more.
    const QString outerFour = QStringLiteral("<html>\n    <body>\n      <main>\n        <p>a</p>\n      </main>\n"
                                             "      <footer>\n        <p>b</p>\n      </footer>\n    </body>\n</html>\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(outerFour, QString(outerFour).replace(QStringLiteral("<footer>"),
                                                                                  QStringLiteral("<footer data-qs-1=\"x\">"))),
              QString());
    EXPECT_EQ(SessionChecks::layoutBrokenBy(outerFour, QString(outerFour).replace(QStringLiteral("        <p>b</p>\n"),
                                                                                  QStringLiteral("        <p>b</p>\n        <i>c</i>\n"))),
              QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(outerFour, QString(outerFour).replace(QStringLiteral("        <p>b</p>\n"),
                                                                                  QStringLiteral("        <p>b</p>\n         <i>c</i>\n"))),
              QString());
    // Prefixed copies aligned under their standard name, as the file aligns them.
    const QString cascade = QStringLiteral(".a {\n  -webkit-appearance: none;\n     -moz-appearance: none;\n          appearance: none;\n}\n");
    EXPECT_EQ(SessionChecks::layoutBrokenBy(cascade, QString(cascade).replace(QStringLiteral("none"), QStringLiteral("unset"))), QString());
    EXPECT_NE(SessionChecks::layoutBrokenBy(cascade, cascade + QStringLiteral(".b {\n     color: red;\n}\n")), QString());
    // A comment's continued lines and a minified file say nothing.
    EXPECT_EQ(SessionChecks::layoutBrokenBy(QStringLiteral("/*\n * x\n */\n\t.a{}\n"), QStringLiteral("/*\n * y\n */\n\t.a{}\n\t.b{}\n")),
              QString());
    EXPECT_EQ(SessionChecks::layoutBrokenBy(QStringLiteral(".a{top:0}"), QStringLiteral(".a{top:1px}\n.b {\n  top: 0;\n}")), QString());
}

} // namespace SessionSequenceInWindowTest

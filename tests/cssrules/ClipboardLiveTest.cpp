/*
 * Tests the live CSS rules panel held by LivePanel against a page whose element #t matches every
 * rule of a small sheet: copying and pasting declarations and rules, dragging rows, menus, the
 * !important toggle, the style-sheet filter, the vendor-prefix check, snippets and opening a rule
 * in a code view. The Clipboard fixture writes site.css and index.html, selects #t, keeps a copy
 * of the sheet's text and offers helpers that select outline rows, drive a drag through write,
 * validate and accept, and read back the file text or the page's cssText. Each test calls load
 * first; edits reach the file only after live.settleWrites(), and rows are fetched again after
 * rebuild(). Alerts go to a responder that records them, and any recorded alert fails the test
 * when the fixture is destroyed.
 */
#include "LivePanel.h"
#include "TextFileViewer.h"

#include "cssrules/CSSCopyInfo.h"
#include "interfaces/DomNodeListDelegateInterface.h"
#include "interfaces/FileViewControllerInterface.h"
#include "interfaces/StyleSheetsManagerDelegateInterface.h"
#include "platform/foundation/DelayedPerform.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Alert.h"
#include "toolkit/DragPayload.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ClipboardLiveTest {

namespace {

// Three top-level rules in this order: .a with three declarations, .b with one, and a media block
// holding .m. So pageStyle(0) is .a, pageStyle(1) is .b and cssRules[2] is the media block in the
// tests below.
const QByteArray kSheet = ".a {\n    color: red;\n    top: 1px;\n    left: 2px;\n}\n\n"
                          ".b {\n    right: 3px;\n}\n\n"
                          "@media (min-width: 1px) {\n    .m { bottom: 4px; }\n}\n";

// Element t carries the classes of all three selectors in kSheet, so each rule can appear as a row
// for the selected element.
const QByteArray kPage = "<!DOCTYPE html><link rel=stylesheet href=site.css><p id=t class='a b m'>x</p>";

// The filter of a style-sheet manager: each file given is added or taken out.
class FilterManager : public StyleSheetsManagerDelegateInterface
{
public:
    QWidget *selectorListView() override { return nullptr; }
    void reselectSelectorWithClickedSelector() override {}
    void setInChange(bool) override {}
    void refreshSelectorList() override {}
    QList<File *> filterFiles() override { return files; }
    void clearFileFilter() override { files.clear(); }
    // Toggles membership: null empties the list, a file already listed is removed, any other is
    // appended. Calling twice with the same file leaves the list as it was.
    void setFileFilter(File *file) override
    {
        if (!file)
            files.clear();
        else if (!files.removeOne(file))
            files.append(file);
    }
    void selectItemFromRule(const std::shared_ptr<StyleDeclaration> &) override {}
    QList<File *> files;
};

// Fixture: records alerts instead of showing them and owns the live panel, the loaded sheet and
// its text before any edit.
class Clipboard : public ::testing::Test
{
protected:
    Clipboard()
    {
        // The responder records the message and answers DefaultReturn at once, so no alert waits
        // for a click.
        Alert::setResponder([this](Alert &alert) {
            alerts.append(alert.messageText());
            return int(Alert::DefaultReturn);
        });
    }
    ~Clipboard() override
    {
        Alert::setResponder({});
        // Runs after each test body: an alert no test expected fails the test. Tests that expect
        // one install their own responder, which the constructor's no longer sees.
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
    }

    // The fixture's own two files come first, then any extras; a test can replace the sheet or the
    // page but keeps the names site.css and index.html.
    void load(const QByteArray &sheet = kSheet, const QList<std::pair<QString, QByteArray>> &more = {},
              const QByteArray &page = kPage)
    {
        QList<std::pair<QString, QByteArray>> files{{QStringLiteral("site.css"), sheet}, {QStringLiteral("index.html"), page}};
        files += more;
        ASSERT_TRUE(live.load(files));
        // Rows in the panel are those of the selected element, so #t must be selected before row()
        // can find anything.
        ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
        file = live.file(QStringLiteral("site.css"));
        // A copy taken before any edit; tests compare text() with it after an undo or a refused
        // change.
        original = *file->currentContent();
        live.panel.styleDeclarationsOf(file);
    }
    QString text() const { return *file->currentContent(); }
    // The live rule's declarations as the page has them.
    QString pageStyle(int rule)
    {
        live.fixture->settle();
        // The index counts the page's top-level rules in sheet order; for kSheet, 1 gives .b's
        // declarations, e.g. "right: 3px;".
        return live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules[%1].style.cssText").arg(rule)).toString();
    }
    CSSRulePtr row(const QString &selector, const QString &property = {})
    {
        // An empty property gives the rule's own row; otherwise LivePanel::declaration picks that
        // property's row within the rule.
        const CSSRulePtr rule = live.ruleRow(selector);
        return property.isEmpty() ? rule : LivePanel::declaration(rule, property);
    }
    bool selectRows(const QList<CSSRulePtr> &rows)
    {
        QList<int> indexes;
        for (const CSSRulePtr &each : rows) {
            // A null row or one the outline does not show (rowForItem below zero) makes the whole
            // call return false before any selection is made.
            const int index = each ? live.panel.outline()->rowForItem(each.get()) : -1;
            if (index < 0)
                return false;
            indexes.append(index);
        }
        live.panel.outline()->selectRowIndexes(indexes, false);
        return true;
    }
    // Drags the rows and drops them at the target's child index.
    bool drag(const QList<CSSRulePtr> &rows, const CSSRulePtr &target, int childIndex, QMimeData &mime)
    {
        QList<void *> items;
        for (const CSSRulePtr &each : rows)
            items.append(each.get());
        OutlineViewEx *outline = live.panel.outline();
        if (!live.panel.writeItems(outline, items, &mime))
            return false;
        DraggingInfo info;
        info.pasteboard = &mime;
        info.source = outline;
        // IgnoreAction is the refusal; acceptDrop is not called then, so a refused drop adds no
        // undo step.
        if (live.panel.validateDrop(outline, info, target.get(), childIndex) == Qt::IgnoreAction)
            return false;
        return live.panel.acceptDrop(outline, info, target.get(), childIndex);
    }
    // After an edit the panel's rows are built again; reselecting #t lets a test fetch the new
    // rows, as the !important test does for the changed color row.
    void rebuild()
    {
        live.settleWrites();
        ASSERT_TRUE(live.select(live.element(QStringLiteral("t"))));
    }

    // Message texts of alerts the constructor's responder saw; must stay empty for the test to
    // pass.
    QStringList alerts;
    LivePanel live;
    // site.css, set by load(); null until then.
    File *file = nullptr;
    QString original;
};

} // namespace

// Copy goes through the outline's "copy" slot, which stores one copy info per selected row; paste
// onto the .b rule row appends both after "right" in their copied order. One undo takes back both,
// in file and page, and leaves nothing more to undo.
TEST_F(Clipboard, TwoCopiedDeclarationsArePastedInOrderAndUndoneInOneStep)
{
    load();
    ASSERT_TRUE(selectRows({row(QStringLiteral(".a"), QStringLiteral("top")), row(QStringLiteral(".a"), QStringLiteral("left"))}));
    // The Edit menu reaches the focused outline's slot.
    ASSERT_TRUE(QMetaObject::invokeMethod(live.panel.outline(), "copy"));
    ASSERT_EQ(live.panel.copyInfos().size(), 2);
    ASSERT_TRUE(selectRows({row(QStringLiteral(".b"))}));
    ASSERT_TRUE(QMetaObject::invokeMethod(live.panel.outline(), "paste"));
    // The file's text changes only once pending writes are done; reading it before this would
    // still show the original.
    live.settleWrites();
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral("right: 3px;\n"),
                                                QStringLiteral("right: 3px;\n    top: 1px;\n    left: 2px;\n")));
    EXPECT_EQ(pageStyle(1), QStringLiteral("right: 3px; top: 1px; left: 2px;"));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Copy Property"));
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageStyle(1), QStringLiteral("right: 3px;"));
    EXPECT_FALSE(live.undo.canUndo());
}

// The selected row is a declaration, yet the pasted declaration goes into its rule, after "right".
TEST_F(Clipboard, CtrlVOnADeclarationPastesIntoItsRule)
{
    load();
    live.panel.setCopyInfos({row(QStringLiteral(".a"), QStringLiteral("color"))->copyInfo()});
    ASSERT_TRUE(selectRows({row(QStringLiteral(".b"), QStringLiteral("right"))}));
    QTest::keyClick(live.panel.outline(), Qt::Key_V, Qt::ControlModifier);
    live.settleWrites();
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral("right: 3px;\n"), QStringLiteral("right: 3px;\n    color: red;\n")));
    EXPECT_EQ(pageStyle(1), QStringLiteral("right: 3px; color: red;"));
}

// A copied rule pasted onto a media row goes in as the block's first child, written on one line as
// ".b { right: 3px; }", and the page's media rule gets it at cssRules[0].
TEST_F(Clipboard, ARulePastedOntoAMediaRowBecomesItsFirstRule)
{
    load();
    live.panel.setCopyInfos({row(QStringLiteral(".b"))->copyInfo()});
    CSSRulePtr media;
    // Keeps the last media rule found; kSheet has exactly one.
    for (const CSSRulePtr &each : live.panel.rules()) {
        if (each->type() == RuleType::Media)
            media = each;
    }
    ASSERT_TRUE(media) << live.dump().toStdString();
    live.panel.pasteInto(media);
    live.settleWrites();
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral("@media (min-width: 1px) {\n"),
                                                QStringLiteral("@media (min-width: 1px) {\n    .b { right: 3px; }\n")))
        << text().toStdString();
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Copy Selector"));
    live.fixture->settle();
    EXPECT_EQ(live.fixture->evaluate(QStringLiteral("document.styleSheets[0].cssRules[2].cssRules[0].selectorText")).toString(),
              QStringLiteral(".b"));
    live.undo.undo();
    EXPECT_EQ(text(), original);
}

// The sheet is replaced: .b writes no prefixed copies, .m writes a "-webkit-" copy next to its
// formal property. Index -1 appends at the end of the rule.
TEST_F(Clipboard, APastedPrefixedPropertyGetsOnlyTheCopiesItsRuleWrites)
{
    load(".a {\n    transition: top 1s;\n}\n\n.b {\n    right: 3px;\n}\n\n.m {\n    -webkit-user-select: none;\n    user-select: none;\n}\n");
    const std::shared_ptr<CSSCopyInfo> copied = row(QStringLiteral(".a"), QStringLiteral("transition"))->copyInfo();
    ASSERT_TRUE(copied->property());
    // The rule keeps the formal name; the file gets no copy the rule does not write (#77).
    live.panel.addCSSCopy(copied, row(QStringLiteral(".b")), -1);
    live.settleWrites();
    EXPECT_TRUE(text().contains(QStringLiteral(".b {\n    right: 3px;\n    transition: top 1s;\n}"))) << text().toStdString();
    // A rule that writes "-webkit-" copies gets that one.
    live.panel.addCSSCopy(copied, row(QStringLiteral(".m")), -1);
    live.settleWrites();
    // In .m the "-webkit-transition" copy is written just before "transition", as
    // "-webkit-user-select" stands before "user-select".
    EXPECT_TRUE(text().contains(QStringLiteral("    user-select: none;\n    -webkit-transition: top 1s;\n    transition: top 1s;\n}")))
        << text().toStdString();
}

// Both pastes are of the wrong kind for their target, so neither the file nor the undo stack
// changes.
TEST_F(Clipboard, APasteOntoARowThatTakesNothingOfItsKindChangesNothing)
{
    load();
    // A rule onto a rule, a declaration onto a media block.
    live.panel.setCopyInfos({row(QStringLiteral(".b"))->copyInfo()});
    live.panel.pasteInto(row(QStringLiteral(".a")));
    CSSRulePtr media;
    for (const CSSRulePtr &each : live.panel.rules()) {
        if (each->type() == RuleType::Media)
            media = each;
    }
    live.panel.setCopyInfos({row(QStringLiteral(".a"), QStringLiteral("color"))->copyInfo()});
    live.panel.pasteInto(media);
    live.settleWrites();
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(live.undo.canUndo());
}

// "left" dragged to child index 0 of .a: the file lines and the page's cssText both move it first,
// and one undo puts both back in the original order.
TEST_F(Clipboard, ADeclarationDraggedUpItsRuleReordersPageAndFileAndUndoRestoresBoth)
{
    load();
    const CSSRulePtr a = row(QStringLiteral(".a"));
    QMimeData mime;
    ASSERT_TRUE(drag({row(QStringLiteral(".a"), QStringLiteral("left"))}, a, 0, mime));
    // A declaration carries no class name for the DOM tree.
    EXPECT_EQ(DragPayload::cssRuleDrag(&mime), QString());
    live.settleWrites();
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral("    color: red;\n    top: 1px;\n    left: 2px;\n"),
                                                QStringLiteral("    left: 2px;\n    color: red;\n    top: 1px;\n")))
        << text().toStdString();
    EXPECT_EQ(pageStyle(0), QStringLiteral("left: 2px; color: red; top: 1px;"));
    EXPECT_EQ(live.undo.undoActionName(), QStringLiteral("Move Property"));
    // The moved row is selected once the list stands again.
    EXPECT_TRUE(TestUtil::waitUntil([&] {
        const CSSRulePtr selected = live.panel.getSelectedCSSRule();
        return selected && selected->propName() == QStringLiteral("left");
    }, 3000));
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageStyle(0), QStringLiteral("color: red; top: 1px; left: 2px;"));
}

// "top" leaves .a and becomes .b's first declaration; one undo restores the whole file.
TEST_F(Clipboard, ADeclarationDraggedIntoAnotherRuleLeavesTheFirst)
{
    load();
    QMimeData mime;
    ASSERT_TRUE(drag({row(QStringLiteral(".a"), QStringLiteral("top"))}, row(QStringLiteral(".b")), 0, mime));
    live.settleWrites();
    EXPECT_EQ(text(), QStringLiteral(".a {\n    color: red;\n    left: 2px;\n}\n\n.b {\n    top: 1px;\n    right: 3px;\n}\n\n"
                                     "@media (min-width: 1px) {\n    .m { bottom: 4px; }\n}\n"))
        << text().toStdString();
    EXPECT_EQ(pageStyle(0), QStringLiteral("color: red; left: 2px;"));
    EXPECT_EQ(pageStyle(1), QStringLiteral("top: 1px; right: 3px;"));
    live.undo.undo();
    EXPECT_EQ(text(), original);
}

// Four drops, each refused: declarations from two rules, a rule row, index -1 (onto the row rather
// than between its children) and a row of the computed style. None reaches acceptDrop, so text and
// undo stack stay as loaded.
TEST_F(Clipboard, DropsFromTwoRulesOfARuleRowOrOntoARowAreRefused)
{
    load();
    QMimeData mime;
    const CSSRulePtr b = row(QStringLiteral(".b"));
    EXPECT_FALSE(drag({row(QStringLiteral(".a"), QStringLiteral("top")), row(QStringLiteral(".b"), QStringLiteral("right"))}, b, 0, mime));
    EXPECT_FALSE(drag({row(QStringLiteral(".a"))}, b, 0, mime));
    EXPECT_FALSE(drag({row(QStringLiteral(".a"), QStringLiteral("top"))}, b, -1, mime));
    // The computed style and the browser's rules do not move.
    EXPECT_FALSE(drag({live.panel.rules().first()->children().value(0)}, b, 0, mime));
    live.settleWrites();
    EXPECT_EQ(text(), original);
    EXPECT_FALSE(live.undo.canUndo());
}

TEST_F(Clipboard, TheRuleMenuEnablesTheSelectionItemsForItsOwnDeclarations)
{
    load();
    const CSSRulePtr a = row(QStringLiteral(".a"));
    // Collects, in menu order, whether each action tagged kSelectedDeclarationTag is enabled; the
    // rule menu holds two such actions.
    const auto selectionItems = [](QMenu *menu) {
        QList<bool> enabled;
        for (QAction *item : menu->actions()) {
            if (item->data().toInt() == CSSOutlineDelegate::kSelectedDeclarationTag)
                enabled.append(item->isEnabled());
        }
        return enabled;
    };
    ASSERT_TRUE(selectRows({row(QStringLiteral(".a"), QStringLiteral("top"))}));
    // Second argument 0 gives the rule's own menu; the items are enabled while the selection is a
    // declaration of that rule, and disabled for a declaration of .b or for no selection at all.
    QMenu *menu = live.panel.prepareRuleMenu(a, 0);
    EXPECT_EQ(menu->objectName(), QStringLiteral("RuleMenu"));
    EXPECT_EQ(selectionItems(menu), QList<bool>({true, true}));
    EXPECT_EQ(live.panel.menuOwnerRule(), a);
    ASSERT_TRUE(selectRows({row(QStringLiteral(".b"), QStringLiteral("right"))}));
    EXPECT_EQ(selectionItems(live.panel.prepareRuleMenu(a, 0)), QList<bool>({false, false}));
    live.panel.outline()->deselectAll();
    EXPECT_EQ(selectionItems(live.panel.prepareRuleMenu(a, 0)), QList<bool>({false, false}));
    // A button with a tag opens the keyframe menu whatever its rule.
    EXPECT_EQ(live.panel.prepareRuleMenu(a, 1)->objectName(), QStringLiteral("KeyframeMenu"));
    for (const CSSRulePtr &each : live.panel.rules()) {
        if (each->type() == RuleType::Media) {
            EXPECT_EQ(live.panel.prepareRuleMenu(each, 0)->objectName(), QStringLiteral("MediaRuleMenu"));
        }
    }
}

// Toggling !important on and off again must give back the original bytes of the file, not just an
// equal rule.
TEST_F(Clipboard, AddImportantThenRemoveImportantGivesBackTheBytes)
{
    load();
    const CSSRulePtr color = row(QStringLiteral(".a"), QStringLiteral("color"));
    QMenu menu;
    live.panel.fillPropertyMenu(&menu, color);
    // The property menu offers a single item, whose text depends on whether the declaration is
    // already important.
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Add Important"));
    menu.actions().first()->trigger();
    live.settleWrites();
    EXPECT_EQ(text(), QString(original).replace(QStringLiteral("color: red;"), QStringLiteral("color: red !important;")));
    EXPECT_EQ(pageStyle(0), QStringLiteral("color: red !important; top: 1px; left: 2px;"));
    // The color row must be fetched again after rebuild so that its menu sees the !important just
    // written.
    rebuild();
    const CSSRulePtr important = row(QStringLiteral(".a"), QStringLiteral("color"));
    // The same menu is filled again and still holds one action, so filling replaces what it held
    // before.
    live.panel.fillPropertyMenu(&menu, important);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("Remove Important"));
    menu.actions().first()->trigger();
    live.settleWrites();
    EXPECT_EQ(text(), original);
    // Rules and lines the page's own style computes take no priority.
    live.panel.fillPropertyMenu(&menu, live.panel.rules().first()->children().value(0));
    EXPECT_TRUE(menu.isEmpty());
}

TEST_F(Clipboard, TheFilterSurvivesAReloadByDisplayName)
{
    // Two sheets linked by the page; #t matches .a from site.css and .o from other.css.
    load(kSheet, {{QStringLiteral("other.css"), ".o { top: 0; }\n"}},
         "<!DOCTYPE html><link rel=stylesheet href=site.css><link rel=stylesheet href=other.css><p id=t class='a o'>x</p>");
    FilterManager manager;
    live.panel.setStyleSheetsManagerDelegate(&manager);
    live.panel.setStyleFiles({file, live.file(QStringLiteral("other.css"))});
    live.panel.rebuildStyleSheetsMenu();
    const QList<QAction *> items = live.panel.styleSheetsButton()->menu()->actions();
    // Four items: "All Style Sheets" first and other.css last.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("All Style Sheets"));
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("other.css"));

    QSignalSpy built(&live.panel, &CSSOutlineDelegate::rebuilt);
    items.at(3)->trigger();
    // The signal may already have fired during trigger(), so an existing entry counts before
    // waiting up to ten seconds.
    ASSERT_TRUE(!built.isEmpty() || built.wait(10000));
    EXPECT_EQ(live.panel.lastFilterFileNames(), QStringList{QStringLiteral("other.css")});
    EXPECT_FALSE(live.ruleRow(QStringLiteral(".a")));
    EXPECT_TRUE(live.ruleRow(QStringLiteral(".o")));

    // A new page: the manager's filter is emptied, the names bring it back.
    manager.clearFileFilter();
    // The manager's list was emptied; the panel finds other.css again by the name it kept and puts
    // that file back.
    live.panel.updateCSSFileFilter();
    EXPECT_EQ(manager.files, QList<File *>{live.file(QStringLiteral("other.css"))});
    live.panel.resetSelectedStyleSheet();
    EXPECT_TRUE(manager.files.isEmpty());
    EXPECT_TRUE(live.panel.lastFilterFileNames().isEmpty());
    // The manager is a local of this test, so the panel lets go of it before the test body ends.
    live.panel.setStyleSheetsManagerDelegate(nullptr);
}

TEST_F(Clipboard, ABurstOfLoadedSheetsRebuildsThePopUpOnce)
{
    load();
    QSignalSpy rebuilt(&live.panel, &CSSOutlineDelegate::styleSheetsMenuRebuilt);
    // Five calls in a row must coalesce into one delayed refresh.
    for (int i = 0; i < 5; ++i)
        live.panel.setAndRefreshStyleFiles({file});
    EXPECT_TRUE(rebuilt.wait(3000));
    // No refresh is due any more.
    TestUtil::waitUntilSettled([&] { return !DelayedPerform::isPending(&live.panel, "refreshStyleFiles"); });
    EXPECT_EQ(rebuilt.size(), 1);
}

// --- The vendor-prefix check --------------------------------------------------------------------------

namespace {

QVariantMap prefixConfig(bool mozOn, bool msOn)
{
    // Starts from the project config for an empty path and sets the "vendarPrefix" list: -webkit
    // always on, -moz and -ms as given.
    QVariantMap config = ProjectUtil::getProjectConfig(QString());
    config.insert(QStringLiteral("vendarPrefix"),
                  QVariantList{QVariantMap{{QStringLiteral("prefix"), QStringLiteral("-webkit")}, {QStringLiteral("on"), true}},
                               QVariantMap{{QStringLiteral("prefix"), QStringLiteral("-moz")}, {QStringLiteral("on"), mozOn}},
                               QVariantMap{{QStringLiteral("prefix"), QStringLiteral("-ms")}, {QStringLiteral("on"), msOn}}});
    return config;
}

} // namespace

TEST(VendorPrefixCheck, TwoHitsReportTheLastAndNoneWhenEveryPrefixIsOn)
{
    const QStringList texts{QStringLiteral(".a {\n  -moz-appearance: none;\n}\n"),
                            QStringLiteral("\n\n.b { color: red; }\n.c {\n  -ms-zoom: 1;\n}\n")};
    const auto hit = CSSOutlineDelegate::scanVendorPrefixes(texts, prefixConfig(false, false));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->sheet, 1);
    EXPECT_EQ(hit->prefix, QStringLiteral("-ms-"));
    EXPECT_EQ(hit->property, QStringLiteral("zoom"));
    EXPECT_EQ(hit->line, 4);
    // Every prefix on: no hit at all.
    EXPECT_FALSE(CSSOutlineDelegate::scanVendorPrefixes(texts, prefixConfig(true, true)));
    // Only -moz off: the single hit is in sheet 0.
    const auto moz = CSSOutlineDelegate::scanVendorPrefixes(texts, prefixConfig(false, true));
    ASSERT_TRUE(moz);
    EXPECT_EQ(moz->sheet, 0);
}

TEST_F(Clipboard, TheCheckAlertsOnceItsTextsAreScannedEvenWhenTheFileListChangesMeanwhile)
{
    load(".a {\n    -moz-appearance: none;\n}\n");
    QStringList messages;
    // Answers with the second button, and counts each message instead of failing the test.
    Alert::setResponder([&messages](Alert &alert) {
        messages.append(alert.messageText());
        return int(Alert::SecondButtonReturn);
    });
    QSignalSpy checked(&live.panel, &CSSOutlineDelegate::vendorPrefixChecked);
    live.panel.setStyleFiles({file});
    live.panel.checkVendorPrefixSetting();
    ASSERT_TRUE(checked.wait(5000));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("A style sheet 'site.css' has property \n'-moz-appearance' at the line 1.\n"
                                               "Please go to project setting and turn '-moz-' on."));

    // The file list changes while the check runs: the texts were taken before.
    live.panel.checkVendorPrefixSetting();
    // The check was started with the file list still holding site.css; emptying it right after
    // must not drop the alert, since the texts were taken when the check began.
    live.panel.setStyleFiles({});
    ASSERT_TRUE(checked.wait(5000));
    EXPECT_EQ(messages.size(), 2);
}

// The question is the program's own, asked as a page opens: the window
// keeps its clicks while it waits, and Escape answers Ignore (#100).
TEST_F(Clipboard, TheCheckAsksWithoutBlockingTheWindowAndEscapeIgnores)
{
    load(".a {\n    -moz-appearance: none;\n}\n");
    // No responder, so a real message box is shown.
    Alert::setResponder({});
    int settingsOpened = 0;
    // Counts any request to open the project settings; Escape must send none.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("openProjectConfig"), nullptr,
                                                    [&](const Notification &) { ++settingsOpened; });
    // A modal question is closed at once (so that the test ends) and counted.
    bool modal = false;
    QTimer modalWatch;
    // Polls every 10 ms: a modal message box found is flagged and closed so the test cannot hang
    // on it.
    QObject::connect(&modalWatch, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            modal = true;
            box->done(0);
        }
    });
    modalWatch.start(10);
    QSignalSpy checked(&live.panel, &CSSOutlineDelegate::vendorPrefixChecked);
    live.panel.setStyleFiles({file});
    live.panel.checkVendorPrefixSetting();
    ASSERT_TRUE(checked.wait(5000));
    modalWatch.stop();
    EXPECT_FALSE(modal);
    QMessageBox *question = nullptr;
    // The question must be a visible top-level box whose text names the hit property.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text().contains(QStringLiteral("-moz-appearance")))
            question = box;
    }
    ASSERT_NE(question, nullptr);
    // QPointer turns null if the box is deleted once Escape closes it, so the visibility check
    // cannot touch a freed widget.
    const QPointer<QMessageBox> shown(question);
    QTest::keyClick(question->focusWidget() ? question->focusWidget() : question, Qt::Key_Escape);
    EXPECT_TRUE(!shown || !shown->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(settingsOpened, 0);
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST(RulesComboBox, OffersTheNamesThatBeginWithTheTextWhateverTheCase)
{
    // With 1 and "BOR" the names returned start with the text in lower case, matched without
    // regard to case.
    const QStringList names = CSSOutlineDelegate::getComboBoxItems(1, QStringLiteral("BOR"));
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.contains(QStringLiteral("border")));
    EXPECT_TRUE(names.contains(QStringLiteral("border-color")));
    for (const QString &name : names)
        EXPECT_TRUE(name.startsWith(QStringLiteral("bor"))) << name.toStdString();
    // With an empty text, 0 gives a non-empty list and 2 an empty one.
    EXPECT_FALSE(CSSOutlineDelegate::getComboBoxItems(0, QString()).isEmpty());
    EXPECT_TRUE(CSSOutlineDelegate::getComboBoxItems(2, QString()).isEmpty());
}


TEST_F(Clipboard, OpenInCodeViewSelectsTheRuleButOnlyShowsOneThatEndsTheText)
{
    load(".a {\n    color: red;\n}\n.b { right: 3px; }");
    TextFileViewer pane;
    live.panel.setFileViewController(&pane);
    // Preparing the rule menu makes .a the rule that openCode acts on.
    live.panel.prepareRuleMenu(row(QStringLiteral(".a")), 0);
    live.panel.openCode();
    EXPECT_EQ(pane.shown, file);
    // QTextCursor::selectedText gives line breaks as U+2029, so the selection runs from .a's
    // opening brace to its closing one.
    EXPECT_EQ(pane.text.textCursor().selectedText(), QStringLiteral("{\u2029    color: red;\u2029}"));
    // The last rule reaches the end of the text: the cursor goes there, nothing is selected.
    QPlainTextEdit *shown = live.panel.selectCSS(row(QStringLiteral(".b"))->styleDeclaration());
    EXPECT_EQ(shown, &pane.text);
    EXPECT_FALSE(pane.text.textCursor().hasSelection());
    EXPECT_EQ(pane.text.textCursor().position(), text().indexOf(QStringLiteral("{ right")));
    live.panel.setFileViewController(nullptr);
}

TEST_F(Clipboard, ASnippetOfARuleInsideAMediaBlockIsTheRuleAlone)
{
    load();
    CSSRulePtr media;
    for (const CSSRulePtr &each : live.panel.rules()) {
        if (each->type() == RuleType::Media)
            media = each;
    }
    ASSERT_TRUE(media && !media->children().isEmpty());
    // A rule inside the media block gives its text alone, reformatted with a tab indent and no
    // space after the colon.
    EXPECT_EQ(live.panel.snippetText(media->children().first()), QStringLiteral(".m {\n\tbottom:4px;\n}"));
    // A top-level rule's snippet keeps the sheet's four-space indent and the blank line after it.
    EXPECT_EQ(live.panel.snippetText(row(QStringLiteral(".b"))), QStringLiteral(".b {\n    right:3px;\n}\n\n"));
    // A declaration row gives no snippet.
    EXPECT_TRUE(live.panel.snippetText(row(QStringLiteral(".b"), QStringLiteral("right"))).isEmpty());
}

TEST_F(Clipboard, MakeSnippetHandsTheRulesTextToThePaletteOnceThereIsOne)
{
    // Palette that records only the CSS texts handed to it.
    struct Palette : DomNodeListDelegateInterface
    {
        void addSnippetWithNode(DOMNodeEx *) override {}
        void addSnippetwithText(const QString &) override {}
        void addSnippetWithCSSText(const QString &text) override { texts << text; }
        QStringList texts;
    } palette;
    load();
    const CSSRulePtr b = row(QStringLiteral(".b"));
    const auto makeSnippet = [](QMenu *menu) { return menu->findChild<QAction *>(QStringLiteral("makeSnippet")); };
    ASSERT_TRUE(makeSnippet(live.panel.prepareRuleMenu(b, 0)));
    // Before a palette is set the item exists but is disabled.
    EXPECT_FALSE(makeSnippet(live.panel.prepareRuleMenu(b, 0))->isEnabled());
    live.panel.setDomNodeListDelegate(&palette);
    QAction *item = makeSnippet(live.panel.prepareRuleMenu(b, 0));
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    // Triggering hands over exactly one text, the same one snippetText gives for .b.
    EXPECT_EQ(palette.texts, QStringList{live.panel.snippetText(b)});
    live.panel.setDomNodeListDelegate(nullptr);
}

TEST_F(Clipboard, TwoDeclarationsOfOneRuleDraggedIntoAnotherGoInAtTheDropInTheirOrder)
{
    load();
    QMimeData mime;
    // Child index 1 puts the pair after .b's "right", in the order they had in .a; .a keeps only
    // "top".
    ASSERT_TRUE(drag({row(QStringLiteral(".a"), QStringLiteral("color")), row(QStringLiteral(".a"), QStringLiteral("left"))},
                     row(QStringLiteral(".b")), 1, mime));
    live.settleWrites();
    EXPECT_EQ(pageStyle(0), QStringLiteral("top: 1px;"));
    EXPECT_EQ(pageStyle(1), QStringLiteral("right: 3px; color: red; left: 2px;"));
    EXPECT_TRUE(text().contains(QStringLiteral(".b {\n    right: 3px;\n    color: red;\n    left: 2px;\n}"))) << text().toStdString();
    live.undo.undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(pageStyle(1), QStringLiteral("right: 3px;"));
}

TEST_F(Clipboard, TheMenuKeyAndARightClickOpenTheMenuOfTheirRow)
{
    load();
    live.panel.view()->show();
    OutlineViewEx *outline = live.panel.outline();
    ASSERT_TRUE(selectRows({row(QStringLiteral(".a"), QStringLiteral("color"))}));
    // Keyboard reason with no mouse position: the menu is for the selected "color" row, hence
    // PropertyMenu.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint());
    QApplication::sendEvent(outline, &key);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->objectName(), QStringLiteral("PropertyMenu"));
    popup->close();

    const QRect rule = outline->rectOfRow(outline->rowForItem(row(QStringLiteral(".b")).get()));
    // A right click at the centre of .b's rule row, given in viewport coordinates and in global
    // ones.
    QContextMenuEvent click(QContextMenuEvent::Mouse, rule.center(), outline->viewport()->mapToGlobal(rule.center()));
    QApplication::sendEvent(outline->viewport(), &click);
    popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->objectName(), QStringLiteral("RuleMenu"));
    EXPECT_EQ(live.panel.menuOwnerRule(), row(QStringLiteral(".b")));
    // The clicked row is selected with it.
    EXPECT_EQ(live.panel.getSelectedCSSRule(), row(QStringLiteral(".b")));
    popup->close();
}

} // namespace ClipboardLiveTest

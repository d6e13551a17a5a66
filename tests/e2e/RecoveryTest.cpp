/*
 * Tests, end to end, that what the preview's browser shows and what a save writes stay in
 * agreement when the browser is killed, a file changes or is deleted on disk, an edit is discarded
 * after such a deletion, or an address fails to load; and that a save right after an edit, and a
 * pick right after a restart, work. The Recovery fixture wraps session queries: shown evaluates a
 * JavaScript expression in the browser, computed and attribute build such expressions for one
 * element by id, and unsaved reads the state's list of files with pending edits. pageWith and
 * sheetWith derive the expected disk contents from the untouched originals. Each test opens its
 * page, drives keys and widgets, polls the state with waitFor, and most end by checking changed()
 * against the files they expect written or gone.
 */
#include "SessionTest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>

// What the page shows against what a save writes, when the browser dies, a
// file of the page changes on disk, an edit is discarded, or another address
// is loaded; and a save pressed right after an edit.
namespace RecoveryTest {

using namespace Shown;

namespace {

// Both paths are relative to the project, as writeOnDisk, onDisk and original take them.
const QString kPage = QStringLiteral("recovery.html");
const QString kSheet = QStringLiteral("css/recovery.css");

class Recovery : public SessionTest
{
protected:
    void openTides() { ASSERT_NO_FATAL_FAILURE(openSite("recovery.html", "Tide Tables")); }

    // A value of the page as its browser has it now.
    QJsonValue shown(const QString &expression)
    {
        // Any JSON value can come back, so callers convert it; computed and attribute read it as a
        // string.
        return session.ask({{QStringLiteral("q"), QStringLiteral("page")}, {QStringLiteral("expression"), expression}})
            .value(QStringLiteral("value"));
    }
    QString computed(const char *id, const char *property)
    {
        return shown(QStringLiteral("getComputedStyle(document.getElementById('%1')).getPropertyValue('%2')")
                         .arg(QLatin1String(id), QLatin1String(property)))
            .toString();
    }
    QString attribute(const char *id, const char *name)
    {
        // String() turns a missing attribute's null into the text "null", which the undo check
        // below expects once the title is taken out.
        return shown(QStringLiteral("String(document.getElementById('%1').getAttribute('%2'))")
                         .arg(QLatin1String(id), QLatin1String(name)))
            .toString();
    }

    void selectNote() { ASSERT_NO_FATAL_FAILURE(selectInTree("<body>...</body>", "Right Down Down", "note")); }

    // An attribute added to the selected element in the inspector, not saved.
    void addTitle(const char *value)
    {
        ASSERT_TRUE(session.fill(QStringLiteral("attrName"), QStringLiteral("title")));
        ASSERT_TRUE(session.fill(QStringLiteral("attrValue"), QString::fromLatin1(value)));
        ASSERT_TRUE(session.clickWidget(QStringLiteral("addAttr")));
    }

    // Entries of "unsaved" carry a leading slash, so "recovery.html" is matched as
    // "/recovery.html".
    bool unsaved(const QJsonObject &state, const QString &file)
    {
        return state[QStringLiteral("unsaved")].toArray().contains(u'/' + file);
    }

    // The replacement works on a copy of the original and changes every occurrence; if before is
    // absent, the original comes back unchanged and the test's comparison fails.
    QByteArray pageWith(const char *before, const char *after) const
    {
        return QByteArray(session.original(kPage)).replace(before, after);
    }
    QByteArray sheetWith(const char *before, const char *after) const
    {
        return QByteArray(session.original(kSheet)).replace(before, after);
    }
};

} // namespace

TEST_F(Recovery, TheBrowserKilledWithUnsavedEditsShowsThemAgainAndSaveWritesThem)
{
    ASSERT_NO_FATAL_FAILURE(openTides());
    ASSERT_NO_FATAL_FAILURE(selectNote());
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return showsRule(state, ".note", "recovery.css:5"); }));
    ASSERT_NO_FATAL_FAILURE(editLength("font-size: 16px", "20", "font-size: 20px"));
    ASSERT_NO_FATAL_FAILURE(addTitle("noon"));
    // Both files must be pending before the kill, so the edits exist only in the program's memory
    // when the browser dies.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) { return unsaved(state, kPage) && unsaved(state, kSheet); }));

    // Only a positive pid means a running browser, so the kill is not attempted otherwise.
    const qint64 browser = session.state()[QStringLiteral("browserPid")].toInteger();
    ASSERT_GT(browser, 0);
    ASSERT_EQ(::kill(pid_t(browser), SIGKILL), 0);
    // The preview tells the user what happened, and nothing of a history
    // lost: the edits stay undoable (#97).
    QJsonObject told;
    // The matching state is kept in told, so the checks below read the same snapshot the notice
    // was found in.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
        told = state;
        return state[QStringLiteral("notice")].toString().contains(QLatin1String("browser ended"));
    }, 30000));
    EXPECT_FALSE(told[QStringLiteral("notice")].toString().contains(QLatin1String("no longer be undone")));
    EXPECT_FALSE(told.contains(QStringLiteral("modal")));
    // A new, different pid with the page titled and the note still selected shows that a fresh
    // browser loaded the page and the selection came back.
    ASSERT_TRUE(session.waitFor([browser](const QJsonObject &state) {
        const qint64 now = state[QStringLiteral("browserPid")].toInteger();
        return now > 0 && now != browser && titled(state, "Tide Tables") && selected(state, "note");
    }, 30000));

    // The page shows both edits; Undo takes them out of it, Redo puts them back.
    const auto shows = [&](const char *size, const char *title) {
        return session.waitFor([&](const QJsonObject &) {
            return computed("note", "font-size") == QLatin1String(size) && attribute("note", "title") == QLatin1String(title);
        }, 10000);
    };
    EXPECT_TRUE(shows("20px", "noon")) << computed("note", "font-size").toStdString() << ' ' << attribute("note", "title").toStdString();
    EXPECT_TRUE(session.state()[QStringLiteral("canUndo")].toBool());
    // Two undos for two edits: the title attribute and the font size.
    session.key(QStringLiteral("ctrl+z ctrl+z"));
    // With both undone the size is the sheet's 16px and the title attribute is gone.
    EXPECT_TRUE(shows("16px", "null")) << computed("note", "font-size").toStdString() << ' ' << attribute("note", "title").toStdString();
    session.key(QStringLiteral("ctrl+shift+z ctrl+shift+z"));
    EXPECT_TRUE(shows("20px", "noon")) << computed("note", "font-size").toStdString() << ' ' << attribute("note", "title").toStdString();

    // Saving after the redo writes both edits, one to each file.
    session.key(QStringLiteral("ctrl+s"));
    const QByteArray page = pageWith("<p id=\"note\" class=\"note\">", "<p id=\"note\" class=\"note\" title=\"noon\">");
    const QByteArray sheet = sheetWith("font-size: 16px;", "font-size: 20px;");
    // The save may land after the key returns, so disk contents are polled for up to five seconds.
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return session.onDisk(kPage) == page && session.onDisk(kSheet) == sheet; }, 5000))
        << session.onDisk(kPage).toStdString() << session.onDisk(kSheet).toStdString();
    // The expected string names both files as changed.
    EXPECT_EQ(changed(), "css/recovery.css recovery.html");
}

TEST_F(Recovery, ASheetWrittenByAnotherProgramReachesThePageAndThePanelsAndTheSelectionStays)
{
    ASSERT_NO_FATAL_FAILURE(openTides());
    ASSERT_NO_FATAL_FAILURE(selectNote());
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return showsRule(state, ".note", "recovery.css:5"); }));

    // One declaration becomes two, so the rules panel must gain a row for the new colour.
    const QByteArray theirs = sheetWith("font-size: 16px;", "font-size: 24px;\n  color: #aa0000;");
    ASSERT_TRUE(session.writeOnDisk(kSheet, theirs));
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &state) {
        return selected(state, "note") && computed("note", "font-size") == QLatin1String("24px")
               && session.rows(QStringLiteral("cssRulesOutline")).contains(QStringLiteral("color: #aa0000"));
    }, 15000)) << session.rows(QStringLiteral("cssRulesOutline")).join(u'|').toStdString();
    // #aa0000 is computed as rgb(170, 0, 0), since 0xaa is 170.
    EXPECT_EQ(computed("note", "color"), QStringLiteral("rgb(170, 0, 0)"));
    // A change written by another program counts as no edit of this one.
    EXPECT_TRUE(session.state()[QStringLiteral("unsaved")].toArray().isEmpty());

    // The page itself, too.
    const QByteArray page = pageWith("<title>Tide Tables</title>", "<title>Tide Tables, Spring</title>");
    ASSERT_TRUE(session.writeOnDisk(kPage, page));
    EXPECT_TRUE(session.waitFor([](const QJsonObject &state) { return titled(state, "Tide Tables, Spring"); }, 15000));
    // Reloading the page after its outside change writes neither file back.
    EXPECT_EQ(session.onDisk(kSheet), theirs);
    EXPECT_EQ(session.onDisk(kPage), page);
}

TEST_F(Recovery, DiscardingTheEditsOfASheetAnotherProgramDeletedLeavesThePageWithoutIt)
{
    ASSERT_NO_FATAL_FAILURE(openTides());
    ASSERT_NO_FATAL_FAILURE(selectNote());
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return showsRule(state, ".note", "recovery.css:5"); }));
    ASSERT_NO_FATAL_FAILURE(editLength("font-size: 16px", "20", "font-size: 20px"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) { return unsaved(state, kSheet); }));
    ASSERT_EQ(computed("note", "font-size"), QStringLiteral("20px"));

    // The sheet still holds an unsaved 20px edit when it is deleted, so the program asks rather
    // than reloading silently.
    ASSERT_TRUE(QFile::remove(session.projectPath() + u'/' + kSheet));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) {
        return state[QStringLiteral("modalText")].toString() == QLatin1String("\"recovery.css\" was deleted by another program.");
    }));
    // Discard drops the pending edit, and the page is loaded without the sheet.
    ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Discard")));
    // The browser's own size of a paragraph: the sheet is gone from the page too.
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return computed("note", "font-size") == QLatin1String("16px")
                                                                   && computed("banner", "color") == QLatin1String("rgb(0, 0, 0)"); }, 15000))
        << computed("note", "font-size").toStdString() << ' ' << computed("banner", "color").toStdString();
    // After Discard no file waits to be saved, and the sheet is reported gone rather than written.
    EXPECT_TRUE(session.state()[QStringLiteral("unsaved")].toArray().isEmpty());
    EXPECT_EQ(changed(), "gone: css/recovery.css");
}

// The sheet is saved first, so the later undo and save can only show whether disk contents change.
TEST_F(Recovery, UndoAfterAFailedAddressChangesNoFileOfThePageBefore)
{
    ASSERT_NO_FATAL_FAILURE(openTides());
    ASSERT_NO_FATAL_FAILURE(selectNote());
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return showsRule(state, ".note", "recovery.css:5"); }));
    ASSERT_NO_FATAL_FAILURE(editLength("font-size: 16px", "20", "font-size: 20px"));
    const QByteArray sheet = sheetWith("font-size: 16px;", "font-size: 20px;");
    session.key(QStringLiteral("ctrl+s"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return session.onDisk(kSheet) == sheet; }, 5000));
    ASSERT_TRUE(session.state()[QStringLiteral("canUndo")].toBool());

    // An address on a port the browser refuses.
    ASSERT_TRUE(session.fill(QStringLiteral("selectedURLPath"), QStringLiteral("http://127.0.0.1:6000/")));
    // The address is entered in the address field; the test expects a port the browser refuses.
    session.key(QStringLiteral("Return"));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) {
        return state[QStringLiteral("status")].toString().startsWith(QLatin1String("Could not load"));
    }));
    // After the failed load no undo is offered for the page that was shown before.
    EXPECT_FALSE(session.state()[QStringLiteral("canUndo")].toBool());
    // The keys are sent with the DOM tree focused rather than the address field.
    session.clickWidget(QStringLiteral("domTreeOutlineView"));
    session.key(QStringLiteral("ctrl+z ctrl+s"));
    EXPECT_TRUE(session.state()[QStringLiteral("unsaved")].toArray().isEmpty());
    // The sheet still holds the saved 20px: neither the undo nor the save touched it.
    EXPECT_EQ(session.onDisk(kSheet), sheet);
    EXPECT_EQ(changed(), "css/recovery.css");
}

TEST_F(Recovery, SaveRightAfterAnEditWritesIt)
{
    ASSERT_NO_FATAL_FAILURE(openTides());
    ASSERT_NO_FATAL_FAILURE(selectNote());
    ASSERT_NO_FATAL_FAILURE(addTitle("noon"));
    // Save follows the edit at once, without waiting for the unsaved list to name the page.
    session.key(QStringLiteral("ctrl+s"));
    const QByteArray page = pageWith("<p id=\"note\" class=\"note\">", "<p id=\"note\" class=\"note\" title=\"noon\">");
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return session.onDisk(kPage) == page; }, 5000))
        << session.onDisk(kPage).toStdString();
    // Nothing waits to be written after it.
    EXPECT_TRUE(session.waitFor([](const QJsonObject &state) { return state[QStringLiteral("unsaved")].toArray().isEmpty(); }, 2000));
    // The edit stays in the shown page after the save.
    EXPECT_EQ(attribute("note", "title"), QStringLiteral("noon"));
    EXPECT_EQ(changed(), "recovery.html");
}

// A slideshow whose script fits its deck to the window and then stands
// still, shown again at the next start. The window is sized again once the
// page is drawn, as the placement does when the window manager decorates
// the window late; the first pick where the screen shows the slide's text
// selects it.
TEST_F(Recovery, TheFirstPickAfterAStartHitsTheElementUnderThePointer)
{
    // The slideshow's script fits its deck to the window, so its layout depends on the window size
    // at the moment it runs.
    ASSERT_NO_FATAL_FAILURE(openSite("recovery-slides.html", "Harbour Slides"));
    // The ruler hidden: the next start shows the preview without it.
    session.key(QStringLiteral("ctrl+alt+r"));
    // The ruler's hidden state is what the next start restores.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return !session.widget(QStringLiteral("rulerLabelView")).isValid(); }, 5000));
    ASSERT_TRUE(session.quit());
    // On a failed launch the tail of the program's log is printed.
    ASSERT_TRUE(session.launch(Session::Launch::Again)) << session.logTail().toStdString();
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return titled(state, "Harbour Slides"); }, 30000));

    const QRect before = session.widget(QStringLiteral("webview"));
    const QRect window = session.widget(QStringLiteral("mainWindow"));
    // Shrinking by 100 by 100 after the page is drawn stands in for a late resize by the window
    // manager.
    session.resizeWindow(QStringLiteral("Harbour Slides"), window.size() - QSize(100, 100));
    // The preview draws the page at its new size, not a picture of another
    // shape stretched over it.
    QJsonObject frame;
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) {
        frame = session.ask({{QStringLiteral("q"), QStringLiteral("frame")}});
        // The drawn frame must match the view, rounded: a frame 799.6 wide counts for a view 800
        // wide, while a picture of the old size stretched over the view would not match.
        return frame[QStringLiteral("viewH")].toInt() != before.height()
               && qRound(frame[QStringLiteral("w")].toDouble()) == frame[QStringLiteral("viewW")].toInt()
               && qRound(frame[QStringLiteral("h")].toDouble()) == frame[QStringLiteral("viewH")].toInt();
    }, 5000)) << QJsonDocument(frame).toJson().toStdString();

    ASSERT_TRUE(session.clickWidget(QStringLiteral("detectButton")));
    // The text's colour in css/recovery-slides.css.
    const QPoint text = session.whereShown(QColor(0xb0, 0x3a, 0x2e), session.widget(QStringLiteral("webview")));
    // A null point means the slide text's colour was found nowhere inside the preview's rectangle.
    ASSERT_FALSE(text.isNull());
    // The click lands where that colour is drawn, so it hits the slide's text only if what the
    // screen shows matches the layout the browser uses for picking.
    session.click(text);
    EXPECT_TRUE(session.waitFor([](const QJsonObject &state) { return selected(state, "slide-text"); }))
        << session.state()[QStringLiteral("selected")].toString().toStdString();
    EXPECT_EQ(changed(), "");
}

} // namespace RecoveryTest

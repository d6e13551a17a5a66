#include "SessionTest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>

// Typing into the code views of a page and of its sheet and the edits of
// the DOM tree and the Attributes pane are one history: Undo of everything,
// saved, gives back both files' bytes, and Redo of everything the edits,
// the typing too (#84).
namespace OneHistoryTest {

using namespace Shown;

namespace {

class OneHistory : public SessionTest
{
protected:
    QString codeText()
    {
        const QJsonObject view =
            session.ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), QStringLiteral("codeView")}});
        return view.value(QStringLiteral("visible")).toBool() ? view.value(QStringLiteral("text")).toString() : QString();
    }
    int taken(const char *count)
    {
        return session.ask({{QStringLiteral("q"), QStringLiteral("undo")}}).value(QString::fromLatin1(count)).toInt();
    }
    // Undo, or Redo, from the keyboard until none is offered, each step
    // taken before the next key; answers how many.
    int runAll(bool redo)
    {
        const QString offered = redo ? QStringLiteral("canRedo") : QStringLiteral("canUndo");
        const char *count = redo ? "redone" : "undone";
        int steps = 0;
        while (steps < 100 && session.state()[offered].toBool()) {
            const int before = taken(count);
            session.key(redo ? QStringLiteral("ctrl+shift+z") : QStringLiteral("ctrl+z"));
            EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return taken(count) > before; }, 5000)) << "step " << steps;
            ++steps;
        }
        return steps;
    }
    // Edit > Undo, or Redo, from the menu bar until none is offered: each
    // step the menu names changes the text the code view shows. Answers how
    // many were taken.
    int runAllFromMenu(bool redo)
    {
        const char *count = redo ? "redone" : "undone";
        int steps = 0;
        while (steps < 40 && session.state()[redo ? QStringLiteral("canRedo") : QStringLiteral("canUndo")].toBool()) {
            const QJsonObject names = session.ask({{QStringLiteral("q"), QStringLiteral("undo")}});
            const QString name = names.value(redo ? QStringLiteral("redoName") : QStringLiteral("undoName")).toString();
            const QString item = (redo ? QStringLiteral("Redo ") : QStringLiteral("Undo ")) + name;
            const int before = taken(count);
            const QString text = codeText();
            EXPECT_NO_FATAL_FAILURE(chooseMenu("Edit", item.toUtf8().constData()));
            if (!session.waitFor([&](const QJsonObject &) { return taken(count) > before && codeText() != text; }, 5000)) {
                ADD_FAILURE() << "\"" << item.toStdString() << "\" did nothing";
                break;
            }
            ++steps;
        }
        return steps;
    }
    // What the page shows of the edits: the moved meta, the navigation and
    // the headline's title.
    QString pageShows()
    {
        return session
            .ask({{QStringLiteral("q"), QStringLiteral("page")},
                  {QStringLiteral("expression"),
                   QStringLiteral("[document.querySelectorAll('head > meta[name=q]').length, document.querySelectorAll('nav').length,"
                                  " document.getElementById('headline').title].join('|')")}})
            .value(QStringLiteral("value"))
            .toString();
    }
    // Reloads the page shown (its mark goes with it) and waits for its tree.
    void reload()
    {
        const auto marked = [&](const QString &expression) {
            return session.ask({{QStringLiteral("q"), QStringLiteral("page")}, {QStringLiteral("expression"), expression}})
                .value(QStringLiteral("value"))
                .toString();
        };
        ASSERT_EQ(marked(QStringLiteral("String(window.beforeReload = 1)")), QStringLiteral("1"));
        session.key(QStringLiteral("ctrl+r"));
        ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
            return titled(state, "Harbour Lights") && marked(QStringLiteral("String(window.beforeReload)")) == QLatin1String("undefined");
        }));
    }
    void saveAndWaitFor(const QByteArray &page, const QByteArray &sheet)
    {
        session.key(QStringLiteral("ctrl+s"));
        EXPECT_TRUE(session.waitFor([&](const QJsonObject &) {
            return session.onDisk(QStringLiteral("index.html")) == page && session.onDisk(QStringLiteral("css/site.css")) == sheet;
        })) << session.onDisk(QStringLiteral("index.html")).toStdString() << session.onDisk(QStringLiteral("css/site.css")).toStdString();
    }
};

} // namespace

TEST_F(OneHistory, TreeAttributesAndTypingInPageAndSheetAreUndoneToTheBytesAndRedoneWhole)
{
    ASSERT_NO_FATAL_FAILURE(openSite("index.html", "Harbour Lights"));
    const QByteArray page = session.original(QStringLiteral("index.html"));
    const QByteArray sheet = session.original(QStringLiteral("css/site.css"));

    // A rule typed at the end of the sheet in its code view.
    ASSERT_TRUE(session.clickRow(QStringLiteral("finderView"), QStringLiteral("css")));
    session.key(QStringLiteral("Right"));
    ASSERT_TRUE(session.clickRow(QStringLiteral("finderView"), QStringLiteral("site.css")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(sheet); }));
    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("codeView"), QStringLiteral("codeView")));
    session.key(QStringLiteral("ctrl+End"));
    session.type(QStringLiteral(".pro{}"));
    const QByteArray editedSheet = sheet + ".pro{}";
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(editedSheet); }));
    // The page's code again.
    ASSERT_TRUE(session.clickRow(QStringLiteral("finderView"), QStringLiteral("index.html")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(page); }));

    // " Pro" typed into the page's title in its code view.
    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("codeView"), QStringLiteral("codeView")));
    session.key(QStringLiteral("ctrl+Home Down Down Down Down Down End Left Left Left Left Left Left Left Left"));
    session.type(QStringLiteral(" Pro"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText().contains(QStringLiteral("<title>Harbour Lights Pro</title>")); }))
        << codeText().toStdString();
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return titled(state, "Harbour Lights Pro"); }));

    // The navigation removed in the DOM tree.
    ASSERT_NO_FATAL_FAILURE(selectInTree("<body class=\"js\">...</body>", "Right Down Right Down Down", "nav"));
    session.key(QStringLiteral("Delete"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return !codeText().contains(QStringLiteral("<nav>")); }));

    // A title for the headline from the Attributes pane.
    ASSERT_TRUE(session.clickRow(QStringLiteral("domTreeOutlineView"), QStringLiteral("<h1 id=\"headline\">...</h1>")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return selected(state, "headline"); }));
    ASSERT_TRUE(session.fill(QStringLiteral("attrName"), QStringLiteral("title")));
    ASSERT_TRUE(session.fill(QStringLiteral("attrValue"), QStringLiteral("pier")));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("addAttr")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText().contains(QStringLiteral("title=\"pier\"")); }));

    const QByteArray editedPage = codeText().toUtf8();

    QByteArray expected = with(page, "<h1 id=\"headline\">", "<h1 id=\"headline\" title=\"pier\">");
    expected = with(expected, "<title>Harbour Lights</title>", "<title>Harbour Lights Pro</title>");
    expected = with(expected, "\n    <nav><a href=\"about.html\">About</a> | <a href=\"gallery.html\">Gallery</a></nav>", "");
    EXPECT_EQ(editedPage, expected);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(editedPage, editedSheet));

    const int undone = runAll(false);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, sheet));
    EXPECT_EQ(runAll(true), undone);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(editedPage, editedSheet));
    EXPECT_EQ(changed(), "css/site.css index.html");
}

// The navigation removed in the DOM tree, then another page opened: Undo
// offers nothing there; the first page opened again offers the removal,
// and Undo of everything saves its bytes (#97).
TEST_F(OneHistory, TheStepsOfAPageLeftAreOfferedOnlyOnceItIsShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(openSite("index.html", "Harbour Lights"));
    const QByteArray page = session.original(QStringLiteral("index.html"));
    const QByteArray sheet = session.original(QStringLiteral("css/site.css"));
    ASSERT_NO_FATAL_FAILURE(selectInTree("<body class=\"js\">...</body>", "Right Down Right Down Down", "nav"));
    session.key(QStringLiteral("Delete"));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return state[QStringLiteral("canUndo")].toBool(); }));

    // The question before a load with unsaved changes, answered OK.
    ASSERT_TRUE(session.openPage(QStringLiteral("about.html")));
    ASSERT_TRUE(session.answerQuestion(QStringLiteral("Reload HTML File"), QStringLiteral("alertButton0")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return titled(state, "About"); }));
    EXPECT_FALSE(session.state()[QStringLiteral("canUndo")].toBool());

    ASSERT_TRUE(session.openPage(QStringLiteral("index.html")));
    ASSERT_TRUE(session.answerQuestion(QStringLiteral("Reload HTML File"), QStringLiteral("alertButton0")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return titled(state, "Harbour Lights"); }));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return state[QStringLiteral("canUndo")].toBool(); }));
    // Undo from the page's tree.
    ASSERT_TRUE(session.clickRow(QStringLiteral("domTreeOutlineView"), QStringLiteral("<h1 id=\"headline\">...</h1>")));
    EXPECT_EQ(runAll(false), 1);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, sheet));
    EXPECT_EQ(changed(), "");
}

// A meta typed before the page's head in its code view (the parser reads it
// into the head), the navigation removed in the DOM tree and a title from
// the Attributes pane, saved, and the page reloaded: Edit > Undo offers
// every step and each undoes, to the file's bytes and the page as it was;
// Redo gives the edits back (#97).
TEST_F(OneHistory, AReloadAfterTextTheParserMovesKeepsEveryStepToTheBytes)
{
    ASSERT_NO_FATAL_FAILURE(openSite("index.html", "Harbour Lights"));
    const QByteArray page = session.original(QStringLiteral("index.html"));
    const QByteArray sheet = session.original(QStringLiteral("css/site.css"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(page); }));
    ASSERT_EQ(pageShows(), QStringLiteral("0|1|"));

    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("codeView"), QStringLiteral("codeView")));
    session.key(QStringLiteral("ctrl+Home Down Down Down Home"));
    session.type(QStringLiteral("<meta name=\"q\" content=\"1\">"));
    QByteArray expected = with(page, "\n<head>\n", "\n<meta name=\"q\" content=\"1\"><head>\n");
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(expected); })) << codeText().toStdString();

    ASSERT_NO_FATAL_FAILURE(selectInTree("<body class=\"js\">...</body>", "Right Down Right Down Down", "nav"));
    session.key(QStringLiteral("Delete"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return !codeText().contains(QStringLiteral("<nav>")); }));
    ASSERT_TRUE(session.clickRow(QStringLiteral("domTreeOutlineView"), QStringLiteral("<h1 id=\"headline\">...</h1>")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return selected(state, "headline"); }));
    ASSERT_TRUE(session.fill(QStringLiteral("attrName"), QStringLiteral("title")));
    ASSERT_TRUE(session.fill(QStringLiteral("attrValue"), QStringLiteral("pier")));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("addAttr")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText().contains(QStringLiteral("title=\"pier\"")); }));
    expected = with(expected, "<h1 id=\"headline\">", "<h1 id=\"headline\" title=\"pier\">");
    expected = with(expected, "\n    <nav><a href=\"about.html\">About</a> | <a href=\"gallery.html\">Gallery</a></nav>", "");
    ASSERT_EQ(codeText().toUtf8(), expected);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(expected, sheet));
    ASSERT_NO_FATAL_FAILURE(reload());
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return pageShows() == QLatin1String("1|0|pier"); })) << pageShows().toStdString();

    const int undone = runAllFromMenu(false);
    EXPECT_GE(undone, 3);
    EXPECT_EQ(codeText().toUtf8(), page);
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return pageShows() == QLatin1String("0|1|"); })) << pageShows().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, sheet));
    EXPECT_EQ(changed(), "");

    EXPECT_EQ(runAllFromMenu(true), undone);
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return pageShows() == QLatin1String("1|0|pier"); })) << pageShows().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(expected, sheet));
}

// A declaration switched off with its box in the rules panel and a rule
// from Add Rule..., saved, a rule typed into the sheet's code view, saved,
// and the page reloaded: Edit > Undo offers every step and each undoes, to
// the sheet's bytes; Redo gives the edits back (#97).
TEST_F(OneHistory, AReloadAfterASwitchANewRuleAndTypingKeepsEveryStepOfTheSheetToItsBytes)
{
    ASSERT_NO_FATAL_FAILURE(openSite("index.html", "Harbour Lights"));
    const QByteArray page = session.original(QStringLiteral("index.html"));
    const QByteArray sheet = session.original(QStringLiteral("css/site.css"));
    ASSERT_NO_FATAL_FAILURE(selectInTree("<body class=\"js\">...</body>", "Right Down Right Down", "headline"));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return showsRule(state, "#headline", "site.css:9"); }));

    const QString row = QStringLiteral("font-size: 32px");
    ASSERT_NO_FATAL_FAILURE(waitForRuleRow(row));
    // The click also brings the inspector's window forward; on a loaded
    // machine it may reach nothing, and a user clicks again.
    const auto chosen = [&](const QJsonObject &) {
        return session.ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), QStringLiteral("cssRulesOutline")}})
            .value(QStringLiteral("selectedRows"))
            .toArray()
            .contains(row);
    };
    bool taken = false;
    for (int attempt = 0; attempt < 3 && !taken; ++attempt) {
        ASSERT_TRUE(session.clickRow(QStringLiteral("cssRulesOutline"), row));
        taken = session.waitFor(chosen, 5000);
    }
    ASSERT_TRUE(taken);
    const QRect box = session.row(QStringLiteral("cssRulesOutline"), row);
    ASSERT_TRUE(box.isValid());
    // The box stands at the start of the selected row.
    session.click(QPoint(box.left() + 7, box.center().y()));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) {
        return session.ask({{QStringLiteral("q"), QStringLiteral("undo")}}).value(QStringLiteral("undoName")).toString()
               == QLatin1String("Change Style Enabled");
    }));

    ASSERT_NO_FATAL_FAILURE(chooseMenu("Rules", "Add Rule..."));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return session.widget(QStringLiteral("selectorNameInputView")).isValid(); }));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("selectorNameInputView")));
    session.type(QStringLiteral(".added"));
    ASSERT_TRUE(session.clickRow(QStringLiteral("presetList"), QStringLiteral(".text-ellipsis")));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("okButton")));
    // The key goes to the window once the dialog is gone.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
        return !state.contains(QStringLiteral("modal"))
               && session.ask({{QStringLiteral("q"), QStringLiteral("undo")}}).value(QStringLiteral("undoName")).toString()
                      == QLatin1String("Insert Selector");
    }));
    // On a loaded machine the dialog's window may still hold the first
    // key; a user presses it again.
    const auto saved = [&](const QJsonObject &) {
        const QByteArray text = session.onDisk(QStringLiteral("css/site.css"));
        return text.contains(".added {") && !text.contains("font-size: 32px");
    };
    for (int attempt = 0; attempt < 3 && !saved({}); ++attempt) {
        session.key(QStringLiteral("ctrl+s"));
        session.waitFor(saved, 5000);
    }
    ASSERT_TRUE(saved({})) << session.onDisk(QStringLiteral("css/site.css")).toStdString();
    const QByteArray switched = session.onDisk(QStringLiteral("css/site.css"));

    ASSERT_TRUE(session.clickRow(QStringLiteral("finderView"), QStringLiteral("css")));
    session.key(QStringLiteral("Right"));
    ASSERT_TRUE(session.clickRow(QStringLiteral("finderView"), QStringLiteral("site.css")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(switched); }));
    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("codeView"), QStringLiteral("codeView")));
    session.key(QStringLiteral("ctrl+End"));
    session.type(QStringLiteral(".pro{}"));
    const QByteArray edited = switched + ".pro{}";
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(edited); })) << codeText().toStdString();
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, edited));
    ASSERT_NO_FATAL_FAILURE(reload());

    const int undone = runAllFromMenu(false);
    EXPECT_GE(undone, 3);
    EXPECT_EQ(codeText().toUtf8(), sheet);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, sheet));
    EXPECT_EQ(changed(), "");
    EXPECT_EQ(runAllFromMenu(true), undone);
    ASSERT_NO_FATAL_FAILURE(saveAndWaitFor(page, edited));
}

} // namespace OneHistoryTest

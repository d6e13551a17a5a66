/*
 * Shared steps for the end-to-end scenarios, built on one Session that SetUp launches and that
 * TearDown, only after a failure, turns into a screenshot, the program's state and its log. The
 * Shown functions are conditions on the probe's state object, given to session.waitFor, which
 * polls until they hold. The steps use ASSERT inside void methods, so a failure ends only the
 * step; callers wrap them in ASSERT_NO_FATAL_FAILURE to end the test too. Several steps press a
 * key or click once more when the first may have reached no window on a loaded machine.
 */
#include "SessionTest.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <iostream>

namespace Shown {

bool titled(const QJsonObject &state, const char *title)
{
    // The title alone is not enough: the page counts as shown only once the tree has rows and
    // loading has ended.
    return state.value(QStringLiteral("documentTitle")).toString() == QLatin1String(title)
           && state.value(QStringLiteral("treeRows")).toInt() > 0 && !state.value(QStringLiteral("loading")).toBool();
}

bool selected(const QJsonObject &state, const char *name)
{
    // A substring test, so "plain" matches any selected row's text that contains it, such as
    // id="plain".
    return state.value(QStringLiteral("selected")).toString().contains(QLatin1String(name));
}

bool showsRule(const QJsonObject &state, const char *selector, const char *file)
{
    // The selector must match exactly, but the file only by its end, so "site.css:9" matches a
    // full path ending in that file and line.
    for (const QJsonValue &rule : state.value(QStringLiteral("rules")).toArray()) {
        if (rule[QStringLiteral("selector")].toString() == QString::fromUtf8(selector)
            && rule[QStringLiteral("file")].toString().endsWith(QString::fromUtf8(file)))
            return true;
    }
    return false;
}

} // namespace Shown

void SessionTest::SetUp()
{
    ASSERT_TRUE(session.launch()) << session.logTail().toStdString();
}

void SessionTest::TearDown()
{
    // The test's own name becomes the screenshot's name.
    if (HasFailure())
        session.reportFailure(QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()));
}

void SessionTest::openSite(const char *page, const char *title)
{
    ASSERT_TRUE(session.addProject());
    ASSERT_TRUE(session.openPage(QString::fromLatin1(page)));
    // Waiting for titled rather than the title alone keeps the next step from working on a
    // half-loaded tree.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) { return Shown::titled(state, title); }));
}

void SessionTest::selectInTree(const char *row, const char *keys, const char *selectedName)
{
    ASSERT_TRUE(session.clickRow(QStringLiteral("domTreeOutlineView"), QString::fromUtf8(row)));
    // The keys walk from the clicked row, e.g. "Right Down" expands it and steps to its first
    // child.
    session.key(QString::fromLatin1(keys));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) { return Shown::selected(state, selectedName); }));
}

void SessionTest::addDeclaration(const char *typed, const char *row)
{
    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("candidateTextField"), QStringLiteral("TextField"), 5000));
    session.type(QString::fromUtf8(typed));
    // Return commits the declaration; on a slow machine the first one may
    // only close the list of names that opened meanwhile.
    const auto added = [&] { return session.rows(QStringLiteral("cssRulesOutline")).contains(QString::fromUtf8(row)); };
    // At most three Returns, each given 3 s to show the row; the loop stops as soon as the row is
    // listed.
    for (int attempt = 0; attempt < 3 && !added(); ++attempt) {
        session.key(QStringLiteral("Return"));
        session.waitFor([&](const QJsonObject &) { return added(); }, 3000);
    }
    ASSERT_TRUE(added()) << row;
}

void SessionTest::editLength(const char *row, const char *number, const char *edited)
{
    // A double click opens the row's value for editing, which the probe reports as focus "size".
    ASSERT_TRUE(session.clickRow(QStringLiteral("cssRulesOutline"), QString::fromLatin1(row), 2));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return state[QStringLiteral("focus")] == QStringLiteral("size"); }));
    session.key(QStringLiteral("ctrl+a"));
    session.type(QString::fromLatin1(number));
    // Return commits the number and Escape leaves the editor; the wait needs both the focus gone
    // and the edited row listed.
    session.key(QStringLiteral("Return Escape"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
        return state[QStringLiteral("focus")] != QStringLiteral("size")
               && session.rows(QStringLiteral("cssRulesOutline")).contains(QString::fromLatin1(edited));
    }));
}

void SessionTest::saveAndExpect(const char *file, const QByteArray &expected)
{
    session.key(QStringLiteral("ctrl+s"));
    const QString relative = QString::fromLatin1(file);
    const auto saved = [&](const QJsonObject &) { return session.onDisk(relative) == expected; };
    // Keys sent while the window system moves the keyboard between the
    // program's windows (a loaded machine) may reach none: a user would
    // press again once the file still shows unsaved.
    if (!session.waitFor(saved, 5000) && !session.state()[QStringLiteral("unsaved")].toArray().isEmpty())
        session.key(QStringLiteral("ctrl+s"));
    EXPECT_TRUE(session.waitFor(saved))
        << session.onDisk(relative).toStdString();
    // changed() must name this file alone, so no other project file may have been touched.
    EXPECT_EQ(changed(), file);
}

void SessionTest::waitForRuleRow(const QString &row)
{
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return ruleRows().contains(row); }))
        << row.toStdString() << " not in " << ruleRows().join(u'|').toStdString();
}

QByteArray SessionTest::with(const QByteArray &text, const char *before, const char *after)
{
    QByteArray edited = text;
    // Only the first occurrence is replaced: with("a{top:1}", "1", "2") gives "a{top:2}"; when
    // before is absent the failure is recorded and the text comes back unchanged.
    const qsizetype at = edited.indexOf(before);
    EXPECT_GE(at, 0) << before;
    if (at >= 0)
        edited.replace(at, qsizetype(qstrlen(before)), after);
    return edited;
}

void SessionTest::chooseMenu(const char *menu, const char *item)
{
    // Fields the probe leaves out read as 0, so an unknown title gives an empty rectangle.
    const auto rectOf = [this](const char *title) {
        const QJsonObject answer =
            session.ask({{QStringLiteral("q"), QStringLiteral("menu")}, {QStringLiteral("title"), QString::fromLatin1(title)}});
        return std::pair(QRect(answer[QStringLiteral("x")].toInt(), answer[QStringLiteral("y")].toInt(),
                               answer[QStringLiteral("w")].toInt(), answer[QStringLiteral("h")].toInt()),
                         answer[QStringLiteral("enabled")].toBool());
    };
    const QRect title = rectOf(menu).first;
    ASSERT_FALSE(title.isEmpty()) << menu;
    session.click(title.center());
    std::pair<QRect, bool> entry;
    // The item is asked for again at every poll, since the popup may open some time after the
    // click.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
        entry = rectOf(item);
        return state.contains(QStringLiteral("popup")) && !entry.first.isEmpty();
    })) << item;
    // A disabled item fails the test instead of being clicked.
    ASSERT_TRUE(entry.second) << item << " is disabled";
    session.click(entry.first.center());
}

QRect SessionTest::popoverWidget(const char *name)
{
    const QJsonObject answer = session.ask({{QStringLiteral("q"), QStringLiteral("widget")},
                                            {QStringLiteral("name"), QString::fromLatin1(name)},
                                            {QStringLiteral("inPopover"), true}});
    // An error or a hidden widget gives an invalid QRect, which the wait in fillInPopover reads as
    // not there yet.
    if (answer.contains(QStringLiteral("error")) || !answer[QStringLiteral("visible")].toBool())
        return {};
    return QRect(answer[QStringLiteral("x")].toInt(), answer[QStringLiteral("y")].toInt(), answer[QStringLiteral("w")].toInt(),
                 answer[QStringLiteral("h")].toInt());
}

void SessionTest::fillInPopover(const char *name, const char *text)
{
    QRect field;
    // The assignment inside the condition keeps the rectangle found at the last poll for the
    // click.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return (field = popoverWidget(name)).isValid(); })) << name;
    session.click(field.center());
    session.key(QStringLiteral("ctrl+a"));
    session.type(QString::fromLatin1(text));
}

void SessionTest::answer(const QString &title)
{
    // Only the buttons named alertButton0 to alertButton2 are tried; the first whose text equals
    // title is clicked.
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("alertButton%1").arg(i);
        const QJsonObject button = session.ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), name}});
        if (button.value(QStringLiteral("text")).toString() == title) {
            const auto answered = [](const QJsonObject &state) { return !state.contains(QStringLiteral("modal")); };
            // The question's text is kept so that a second click goes only to this question, not
            // to another that replaced it.
            const QJsonValue question = session.state().value(QStringLiteral("modalText"));
            ASSERT_TRUE(session.clickWidget(name));
            // A click sent while the window system is still giving the
            // question its window (a loaded machine) may reach nothing: a
            // user would click again once the same question still stands.
            if (!session.waitFor(answered, 5000) && session.state().value(QStringLiteral("modalText")) == question)
                session.clickWidget(name);
            ASSERT_TRUE(session.waitFor(answered));
            return;
        }
    }
    FAIL() << "the question has no button " << title.toStdString();
}

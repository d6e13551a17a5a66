#include "Session.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The question a page asks as it opens when its sheets use a prefix the
// project leaves off: it waits beside the window, Escape answers Ignore,
// the window keeps its clicks, and a reload of the page asks nothing
// again (#100).
namespace VendorPrefixQuestionTest {

namespace {

bool asked(const QJsonObject &state)
{
    return state.value(QStringLiteral("alertText")).toString().contains(QLatin1String("-moz-appearance"));
}

bool shows(const QJsonObject &state, const char *title)
{
    return state.value(QStringLiteral("documentTitle")).toString() == QLatin1String(title);
}

} // namespace

TEST(VendorPrefixQuestion, EscapeIgnoresItAndItLeavesTheWindowItsClicks)
{
    Session session;
    const QByteArray page = "<!DOCTYPE html><title>Prefixed</title><link rel=stylesheet href=css/prefixed.css>"
                            "<p class=a>x</p>\n";
    const QByteArray sheet = ".a {\n    -moz-appearance: none;\n}\n";
    ASSERT_TRUE(session.writeOnDisk(QStringLiteral("prefixed.html"), page));
    ASSERT_TRUE(session.writeOnDisk(QStringLiteral("css/prefixed.css"), sheet));
    ASSERT_TRUE(session.launch()) << session.logTail().toStdString();
    ASSERT_TRUE(session.addProject());
    const auto dump = [&] { return QJsonDocument(session.state()).toJson().toStdString(); };

    ASSERT_TRUE(session.openPage(QStringLiteral("prefixed.html")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) {
        return asked(state) && state.value(QStringLiteral("alertActive")).toBool();
    })) << dump();
    EXPECT_FALSE(session.state().contains(QStringLiteral("modal"))) << dump();
    session.key(QStringLiteral("Escape"));
    EXPECT_TRUE(session.waitFor([](const QJsonObject &state) { return !asked(state); })) << dump();
    EXPECT_FALSE(session.state().contains(QStringLiteral("modal"))) << dump();

    // The page loaded again is the same page: nothing is asked again.
    ASSERT_TRUE(session.openPage(QStringLiteral("prefixed.html")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return shows(state, "Prefixed"); })) << dump();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(asked(session.state())) << dump();

    // Opened anew, it asks again; the tree still takes a double-click
    // meanwhile, and opens the page clicked.
    ASSERT_TRUE(session.openPage(QStringLiteral("index.html")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return shows(state, "Harbour Lights"); })) << dump();
    ASSERT_TRUE(session.openPage(QStringLiteral("prefixed.html")));
    ASSERT_TRUE(session.waitFor(asked)) << dump();
    ASSERT_TRUE(session.openPage(QStringLiteral("index.html"))) << dump();
    EXPECT_TRUE(session.waitFor([](const QJsonObject &state) { return shows(state, "Harbour Lights"); })) << dump();
    // The fixture's files stay as they were; the two written here too.
    EXPECT_EQ(session.changedFiles(), QStringList({QStringLiteral("new: css/prefixed.css"), QStringLiteral("new: prefixed.html")}));
    EXPECT_EQ(session.onDisk(QStringLiteral("prefixed.html")), page);
    EXPECT_EQ(session.onDisk(QStringLiteral("css/prefixed.css")), sheet);
}

} // namespace VendorPrefixQuestionTest

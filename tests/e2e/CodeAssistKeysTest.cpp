#include "SessionTest.h"

#include <QJsonObject>
#include <QThread>

// What the keys of the code view do after a tag typed whole, as a user
// types it, one key after another while the code assist looks at each
// (#99).
namespace CodeAssistKeysTest {

using namespace Shown;

namespace {

class CodeAssistKeys : public SessionTest
{
protected:
    QString codeText()
    {
        const QJsonObject view =
            session.ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), QStringLiteral("codeView")}});
        return view.value(QStringLiteral("visible")).toBool() ? view.value(QStringLiteral("text")).toString() : QString();
    }
};

} // namespace

TEST_F(CodeAssistKeys, ReturnAfterATypedStartTagIsANewLine)
{
    ASSERT_NO_FATAL_FAILURE(openSite("index.html", "Harbour Lights"));
    const QByteArray page = session.original(QStringLiteral("index.html"));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(page); }));

    // At the end of the line of the page's "<meta charset>", a new line and
    // a start tag typed whole, then Return.
    ASSERT_TRUE(session.clickUntilFocused(QStringLiteral("codeView"), QStringLiteral("codeView")));
    session.key(QStringLiteral("ctrl+Home Down Down Down Down End Return"));
    session.type(QStringLiteral("  <meta name=\"q\" content=\"1\">"));
    // A moment's look at the line before Return: what the code assist does
    // after the last key has happened by then.
    QThread::msleep(300);
    session.key(QStringLiteral("Return"));
    const QByteArray typed = with(page, "<meta charset=\"utf-8\">\n", "<meta charset=\"utf-8\">\n  <meta name=\"q\" content=\"1\">\n\n");
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return codeText() == QString::fromUtf8(typed); }, 5000))
        << codeText().toStdString();
    saveAndExpect("index.html", typed);
}

} // namespace CodeAssistKeysTest

/*
 * End-to-end tests of the keyframe timeline, driving the running program through the session
 * inherited from SessionTest. The fixture asks the probe for the timeline's thumbs and picks one
 * by animation name and key, so each test first waits until the wanted thumb is shown. The first
 * test drags a thumb in a minified sheet, checks the saved bytes and then undoes the drag and
 * saves again. The second builds its own project, makes the page's main thread busy, and replays
 * the animation from the list's context menu while counting animationstart events.
 */
#include "SessionTest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

// The keyframe timeline below the DOM tree, on an animation of a minified sheet.
namespace KeyframeTimelineTest {

namespace {

class KeyframeTimeline : public SessionTest
{
protected:
    // The thumb of the animation's keyframe as the probe sees it; empty
    // while the timeline shows none.
    QJsonObject thumb(const char *animation, const char *key)
    {
        // The thumbs are asked for afresh on every call, so a check polled inside waitFor always
        // sees the timeline as it is now.
        const QJsonArray thumbs = session.ask({{QStringLiteral("q"), QStringLiteral("thumbs")}}).value(QStringLiteral("thumbs")).toArray();
        for (const QJsonValue &each : thumbs) {
            const QJsonObject shown = each.toObject();
            if (shown.value(QStringLiteral("animation")).toString() == QLatin1String(animation)
                && shown.value(QStringLiteral("key")).toString() == QLatin1String(key))
                return shown;
        }
        // An empty object stands for no match, which is what shows() tests with isEmpty.
        return {};
    }
    bool shows(const char *animation, const char *key) { return !thumb(animation, key).isEmpty(); }
    QString undoName()
    {
        // The probe's name for the undo step, which the tests compare with the step just made.
        return session.ask({{QStringLiteral("q"), QStringLiteral("undo")}}).value(QStringLiteral("undoName")).toString();
    }
};

} // namespace

// A thumb dragged from 15% to about 20% gives the keyframe and its twin in the
// "-webkit-" block the new key, and changes nothing else of the minified
// sheet; the step has its name, and after its Undo the track shows the
// keyframe at 15% again without a click (#77).
TEST_F(KeyframeTimeline, ADragInAMinifiedSheetChangesOnlyTheKeyframesSelector)
{
    ASSERT_NO_FATAL_FAILURE(openSite("timeline.html", "Timeline"));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("keyframePaneExpandButton")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return shows("wobble", "15%"); }));
    const QJsonObject from = thumb("wobble", "15%");
    // The drag starts at the thumb's centre, for example x 300 and w 10 give 305.
    const QPoint start(from.value(QStringLiteral("x")).toInt() + from.value(QStringLiteral("w")).toInt() / 2,
                       from.value(QStringLiteral("y")).toInt() + from.value(QStringLiteral("h")).toInt() / 2);
    // The drop point is 20.5% of the track's width from its left edge, for example 82 px into a
    // 400 px track, so rounding can land anywhere from 19% to 21%.
    const QPoint end(from.value(QStringLiteral("trackX")).toInt() + int(0.205 * from.value(QStringLiteral("trackW")).toInt()),
                     start.y());
    session.drag(start, end);
    // Where the thumb landed, in whole percents (a pixel of the track is more than one).
    QString key;
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) {
        // All three candidates are checked, and a later match overwrites an earlier one.
        for (const char *each : {"19%", "20%", "21%"}) {
            if (shows("wobble", each))
                key = QString::fromLatin1(each);
        }
        // The 15% thumb must also be gone, so the thumb moved rather than being copied.
        return !key.isEmpty() && !shows("wobble", "15%");
    }));
    EXPECT_EQ(undoName(), QStringLiteral("Rename Selector"));
    const QByteArray original = session.original(QStringLiteral("css/timeline.min.css"));
    // QByteArray::replace changes every occurrence of "15%{", so both the plain and the "-webkit-"
    // keyframes get the new key. The copy keeps original intact for the check after Undo.
    ASSERT_NO_FATAL_FAILURE(saveAndExpect("css/timeline.min.css", QByteArray(original).replace("15%{", key.toLatin1() + '{')));

    session.key(QStringLiteral("ctrl+z"));
    // The 15% key must be back and the dragged key gone, with no click in between.
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return shows("wobble", "15%") && !shows("wobble", key.toLatin1()); }, 5000));
    session.key(QStringLiteral("ctrl+s"));
    // After Undo and a save, the file must be byte for byte what it was.
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return session.onDisk(QStringLiteral("css/timeline.min.css")) == original; }, 5000));
    EXPECT_EQ(changed(), "");
}

// Play Animation runs the animation again on a page whose script keeps it
// busy, and writes nothing.
TEST_F(KeyframeTimeline, PlayAnimationRunsItAgainOnABusyPageAndChangesNoFile)
{
    const QString folder = session.makeProject(
        QStringLiteral("spinner"),
        {{QStringLiteral("spinner.html"),
          "<!DOCTYPE html>\n<html>\n<head>\n<title>Spinner</title>\n<link rel=\"stylesheet\" href=\"spin.css\">\n"
          "</head>\n<body>\n<div class=\"spinning\">Spin</div>\n</body>\n</html>\n"},
         {QStringLiteral("spin.css"), "@keyframes spin {\n  0% { left: 0; }\n  100% { left: 10px; }\n}\n"
                                      ".spinning { position: relative; animation-name: spin; animation-duration: 60s; }\n"}});
    ASSERT_FALSE(folder.isEmpty());
    // Gives an empty array if the file cannot be opened.
    const auto sheetOnDisk = [&] {
        QFile file(folder + QStringLiteral("/spin.css"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The sheet's bytes are taken before the program opens the project, to compare with after the
    // replay.
    const QByteArray sheet = sheetOnDisk();
    ASSERT_TRUE(session.addProject(folder));
    ASSERT_TRUE(session.openPage(QStringLiteral("spinner.html")));
    ASSERT_TRUE(session.waitFor([](const QJsonObject &state) { return Shown::titled(state, "Spinner"); }));
    ASSERT_TRUE(session.clickWidget(QStringLiteral("keyframePaneExpandButton")));
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &) { return shows("spin", "100%"); }));

    // The -1 default keeps a missing value apart from a count of zero.
    const auto starts = [this] {
        return session.ask({{QStringLiteral("q"), QStringLiteral("page")}, {QStringLiteral("expression"), QStringLiteral("window.starts")}})
            .value(QStringLiteral("value")).toInt(-1);
    };
    // The listener counts animation starts. The interval busies the page's thread for 300 ms on
    // every turn. The trailing 1 gives the expression a value.
    session.ask({{QStringLiteral("q"), QStringLiteral("page")},
                 {QStringLiteral("expression"),
                  QStringLiteral("window.starts = 0; document.addEventListener('animationstart', function () { ++window.starts; });"
                                 " setInterval(function () { var t = performance.now(); while (performance.now() - t < 300) {} }, 0); 1")}});
    // The listener was only just added, so no start can have been counted yet.
    ASSERT_EQ(starts(), 0);
    QString name;
    // If several rows mention spin, the last one is kept.
    for (const QString &row : session.rows(QStringLiteral("animationListView"))) {
        if (row.contains(QLatin1String("spin")))
            name = row;
    }
    const QRect row = session.row(QStringLiteral("animationListView"), name);
    ASSERT_FALSE(row.isEmpty()) << session.rows(QStringLiteral("animationListView")).join(u'|').toStdString();
    // Right-clicks 20 px inside the row's left edge, at its vertical centre.
    session.rightClick(QPoint(row.left() + 20, row.center().y()));
    QRect play;
    // The menu item's rectangle is asked for on each poll until the popup is up and the item has a
    // size.
    ASSERT_TRUE(session.waitFor([&](const QJsonObject &state) {
        const QJsonObject item = session.ask({{QStringLiteral("q"), QStringLiteral("menu")}, {QStringLiteral("title"), QStringLiteral("Play Animation")}});
        play = QRect(item[QStringLiteral("x")].toInt(), item[QStringLiteral("y")].toInt(), item[QStringLiteral("w")].toInt(),
                     item[QStringLiteral("h")].toInt());
        return state.contains(QStringLiteral("popup")) && !play.isEmpty();
    }));
    session.click(play.center());
    // Exactly one start, the replay, within a long timeout because the page is kept busy.
    EXPECT_TRUE(session.waitFor([&](const QJsonObject &) { return starts() == 1; }, 10000)) << starts();
    EXPECT_TRUE(session.state()[QStringLiteral("unsaved")].toArray().isEmpty());
    EXPECT_EQ(sheetOnDisk(), sheet);
    EXPECT_EQ(changed(), "");
}

} // namespace KeyframeTimelineTest

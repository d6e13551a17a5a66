/*
 * Drives the program under test from outside, as a user would. Each Session copies the fixture
 * site into its scratch folder and records every copied file's bytes, then starts the program with
 * a private home and a probe socket path. It talks to the program over that local socket, one
 * compact JSON line per question and one line per answer. Input goes through xdotool commands run
 * as child processes, and most helpers poll state() through waitFor, clicking again where a click
 * may be lost. ask answers an error object until start() has connected the probe, and stop(), run
 * from the destructor, kills the program and then the browser's process group.
 */
#include "Session.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <iostream>
#include <signal.h>
#include <unistd.h>
#include <thread>

namespace {

const QString kFixture = QStringLiteral(QUILLMARK_E2E_DATA "/site");

// A file that cannot be opened reads as an empty array, so a missing file and an empty one look
// the same to onDisk, original and logTail.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each target is `to` plus the part of the source path after `from`: from "/d/site" and source
// "/d/site/css/a.css" give to + "/css/a.css". It stops at the first failure, and files already
// copied stay.
bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// An error answer gives a null QRect, which isValid() rejects, so clickWidget and clickRow treat
// it as not shown.
QRect rectFrom(const QJsonObject &answer)
{
    if (answer.contains(QStringLiteral("error")))
        return {};
    return {answer.value(QStringLiteral("x")).toInt(), answer.value(QStringLiteral("y")).toInt(),
            answer.value(QStringLiteral("w")).toInt(), answer.value(QStringLiteral("h")).toInt()};
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

// The map's keys are paths relative to projectPath(); the +1 drops the separator, so
// "<site>/index.html" becomes "index.html", the form original() and changedFiles() look up.
Session::Session()
{
    copyTree(kFixture, projectPath());
    QDirIterator it(projectPath(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        m_fixture.emplace(path.mid(projectPath().size() + 1), readAll(path));
    }
}

Session::~Session()
{
    stop();
}

void Session::stop()
{
    // The browser's pid has to be read before the probe is aborted, since state() needs the probe;
    // when the program is not running it stays 0 and the group kill is skipped.
    const qint64 browser = isRunning() ? state().value(QStringLiteral("browserPid")).toInteger() : 0;
    m_probe.abort();
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
    // The browser dies with the program; its helpers may write on for a
    // moment, and the scratch folder goes only when they are gone.
    if (browser > 0) {
        ::kill(pid_t(-browser), SIGKILL);
        // Signal 0 only tests whether any process in the group is left; the loop polls for at most
        // 100 × 20 ms, about two seconds.
        for (int i = 0; i < 100 && ::kill(pid_t(-browser), 0) == 0; ++i)
            sleepMs(20);
    }
}

// Lies under the scratch home that start() passes as HOME, so each session has its own defaults.
QString Session::defaultsPath() const
{
    return m_scratch.filePath(QStringLiteral("home/.config/Quillmark/Quillmark.plist"));
}

bool Session::launch(Launch launch)
{
    if (!start())
        return false;
    // Asking returns as soon as any modal is up, without waiting for the main window.
    if (launch == Launch::Asking)
        return waitFor([](const QJsonObject &state) { return state.contains(QStringLiteral("modal")); });
    // A new home is a first launch: its tutorial panel is dismissed.
    if (launch == Launch::First) {
        if (!waitForModal())
            return false;
        key(QStringLiteral("Escape"));
    }
    // FirstWithQuestion also needs the panes placed, so the question is over a laid-out window.
    // Any other value, such as Again, ends at waitForMainWindow.
    if (launch == Launch::FirstWithQuestion)
        return waitFor([](const QJsonObject &state) {
            return state.contains(QStringLiteral("modal")) && state.value(QStringLiteral("panesPlaced")).toBool();
        }, 10000);
    return waitForMainWindow();
}

bool Session::setDefault(const QString &key, const QVariant &value) const
{
    QFile file(defaultsPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString plist = QString::fromUtf8(file.readAll());
    file.close();
    const QString entry = value.typeId() == QMetaType::QString
        ? QStringLiteral("<key>%1</key>\n\t<string>%2</string>").arg(key, value.toString())
        : QStringLiteral("<key>%1</key>\n\t<real>%2</real>").arg(key).arg(value.toDouble());
    // The key is regex-escaped, so a dot in it matches only a dot.
    const QRegularExpression saved(
        QStringLiteral("<key>%1</key>\\s*<(string|real)>[^<]*</(string|real)>").arg(QRegularExpression::escape(key)));
    if (plist.contains(saved))
        plist.replace(saved, entry);
    else if (const qsizetype end = plist.lastIndexOf(QStringLiteral("</dict>")); end >= 0)
        plist.insert(end, entry + QLatin1Char('\n'));
    else
        return false;
    // A write of zero bytes counts as failure as well as one that cannot open the file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(plist.toUtf8()) > 0;
}

bool Session::quit()
{
    key(QStringLiteral("alt+F4"));
    // When no quit question shows within answerQuestion's wait, this returns false without waiting
    // for the program to end.
    return answerQuestion(QStringLiteral("quit Quillmark"), QStringLiteral("alertButton0")) // Quit
        && waitForEnd();
}

// Success means the words have left modalText, not that the given button closed the question.
// Worst case is 20 s for the question to show, then five clicks each followed by a 3 s wait.
bool Session::answerQuestion(const QString &words, const QString &button)
{
    const auto asking = [&](const QJsonObject &state) {
        return state.value(QStringLiteral("modalText")).toString().contains(words);
    };
    // Shown and active, as a user sees it before clicking.
    if (!waitFor([&](const QJsonObject &state) { return asking(state) && state.value(QStringLiteral("modalActive")).toBool(); },
                 20000))
        return false;
    // On a loaded machine the window manager may still be placing the alert
    // as the click comes, and the click misses it: a user clicks again while
    // it stays up.
    for (int attempt = 0; attempt < 5; ++attempt) {
        clickWidget(button);
        if (waitFor([&](const QJsonObject &state) { return !asking(state); }, 3000))
            return true;
    }
    return false;
}

bool Session::waitForEnd()
{
    // After the end the probe is aborted, so later questions get the error answer at once instead
    // of waiting on a dead socket.
    if (!m_program.waitForFinished(20000))
        return false;
    m_probe.abort();
    return true;
}

bool Session::start()
{
    const QString home = m_scratch.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the XDG variables gone, the program's config, data, cache and state paths fall back
    // under HOME, inside the scratch folder; defaultsPath and logTail rely on this.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QUILLMARK_PROBE"), m_scratch.filePath(QStringLiteral("probe")));
    // The session's own variables go in last, so they override any set above.
    for (auto it = m_environment.cbegin(); it != m_environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    m_program.setProcessEnvironment(environment);
    m_program.setWorkingDirectory(m_scratch.path());
    // The program's output goes straight to the test's output.
    m_program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    // Only as root, setpriv drops the two permission-override capabilities from the bounding and
    // inheritable sets before running the binary.
    if (m_obeyFilePermissions && ::geteuid() == 0) {
        // Root's override of file permissions leaves the program's bounding
        // set, and with it the effective set of what it and its browser run.
        m_program.start(QStringLiteral("setpriv"), {QStringLiteral("--bounding-set=-dac_override,-dac_read_search"),
                                                    QStringLiteral("--inh-caps=-dac_override,-dac_read_search"),
                                                    QStringLiteral("--"), QStringLiteral(QUILLMARK_BINARY)});
    } else {
        m_program.start(QStringLiteral(QUILLMARK_BINARY), {});
    }
    if (!m_program.waitForStarted(10000))
        return false;

    QElapsedTimer clock;
    clock.start();
    // Connects until the probe is up, giving up after 30 s or when the program exits. Each failed
    // try waits 200 ms for the connection and then sleeps 100 ms.
    while (m_probe.state() != QLocalSocket::ConnectedState) {
        if (clock.elapsed() > 30000 || !isRunning())
            return false;
        m_probe.connectToServer(m_scratch.filePath(QStringLiteral("probe")));
        if (!m_probe.waitForConnected(200))
            sleepMs(100);
    }
    // A scenario that relies on permissions holds only when they do.
    if (m_obeyFilePermissions && !obeysFilePermissions()) {
        std::cerr << "the program runs with root's override of file permissions\n";
        return false;
    }
    return true;
}

// Reads the kernel's view of the running process; setpriv replaces itself with the binary, so
// processId() is the program's pid either way.
bool Session::obeysFilePermissions() const
{
    // The capabilities of the running program, as the kernel keeps them.
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromLatin1(status.readAll());
    // Captures the first two Uid fields, the real and the effective id; when neither is 0, the
    // capability masks are not checked.
    const QRegularExpression uid(QStringLiteral("^Uid:\\s+(\\d+)\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch ids = uid.match(text);
    if (ids.hasMatch() && ids.captured(1) != QLatin1String("0") && ids.captured(2) != QLatin1String("0"))
        return true;
    // CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH are bits 1 and 2.
    constexpr quint64 kOverride = (1u << 1) | (1u << 2);
    // Each of the five masks must be present and have neither bit set: a mask of 1ff gives 0x1ff &
    // 0x6 = 6 and so false, while fff9 gives 0.
    for (const char *set : {"CapInh", "CapPrm", "CapEff", "CapBnd", "CapAmb"}) {
        const QRegularExpression line(QStringLiteral("^%1:\\s+([0-9a-f]+)").arg(QLatin1String(set)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = line.match(text);
        if (!found.hasMatch() || (found.captured(1).toULongLong(nullptr, 16) & kOverride))
            return false;
    }
    return true;
}

bool Session::waitForMainWindow()
{
    // The keys go to the main window again once it is active; when the
    // window manager leaves it without focus, a user clicks into it (its
    // status line, where a click does nothing else).
    const auto active = [](const QJsonObject &state) {
        return !state.contains(QStringLiteral("modal")) && state.contains(QStringLiteral("activeWindow"))
            && state.value(QStringLiteral("panesPlaced")).toBool();
    };
    // At most four rounds of 5 s. The status field is clicked only when no modal is up, so a click
    // never lands on a panel or alert.
    for (int attempt = 0; attempt < 4 && !waitFor(active, 5000); ++attempt) {
        if (!state().contains(QStringLiteral("modal")))
            clickWidget(QStringLiteral("loadStatusTextField"));
    }
    // widget() gives a null rect unless the web view is visible, so this also needs the page view
    // shown.
    return waitFor(active, 1000) && widget(QStringLiteral("webview")).isValid();
}

bool Session::waitForModal()
{
    // A user clicks into a panel before typing (its name field), and again
    // when the first click came before the panel was there.
    if (!waitFor([](const QJsonObject &state) { return state.contains(QStringLiteral("modal")); }, 10000))
        return false;
    // Up to five clicks into the name field, each followed by a 2 s wait for the modal to become
    // active.
    for (int attempt = 0; attempt < 5; ++attempt) {
        clickWidget(QStringLiteral("fileNameEdit"));
        if (waitFor([](const QJsonObject &state) { return state.value(QStringLiteral("modalActive")).toBool(); }, 2000))
            return true;
    }
    return false;
}

bool Session::isRunning() const
{
    return m_program.state() == QProcess::Running;
}

QString Session::logTail(int lines) const
{
    const QString log = QString::fromUtf8(
        readAll(m_scratch.filePath(QStringLiteral("home/.local/state/Quillmark/Quillmark.log"))));
    // Keeps the last `lines` lines: for "a\nb\nc\n" and 2 there are three newlines, the split
    // gives a, b, c and an empty entry, mid(1) keeps b, c and the empty entry, and the join gives
    // "b\nc\n". An empty or missing log gives an empty string.
    return log.split(QLatin1Char('\n')).mid(qMax(0, int(log.count(QLatin1Char('\n'))) - lines)).join(QLatin1Char('\n'));
}

QJsonObject Session::ask(const QJsonObject &question)
{
    if (m_probe.state() != QLocalSocket::ConnectedState)
        return {{QStringLiteral("error"), QStringLiteral("the program is gone")}};
    // The compact form has no newline inside, so the trailing newline ends the question for the
    // program.
    m_probe.write(QJsonDocument(question).toJson(QJsonDocument::Compact) + '\n');
    m_probe.flush();
    QElapsedTimer clock;
    clock.start();
    // A missed one-second read wait only ends the loop when the socket is gone or 15 s have
    // passed. A line that is not a JSON object parses to an empty object.
    while (!m_probe.canReadLine()) {
        if (clock.elapsed() > 15000 || !m_probe.waitForReadyRead(1000)) {
            if (m_probe.state() != QLocalSocket::ConnectedState || clock.elapsed() > 15000)
                return {{QStringLiteral("error"), QStringLiteral("no answer")}};
        }
    }
    // Exactly one line is read per question, so answers are taken to come in the order the
    // questions went.
    return QJsonDocument::fromJson(m_probe.readLine()).object();
}

// The condition is checked at least once, every 50 ms after that, and once more after the loop, so
// a state reached at the deadline still counts. The loop ends early when the program has exited.
bool Session::waitFor(const std::function<bool(const QJsonObject &state)> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (condition(state()))
            return true;
        sleepMs(50);
    } while (clock.elapsed() < timeoutMs && isRunning());
    return condition(state());
}

QRect Session::widget(const QString &objectName)
{
    const QJsonObject answer = ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), objectName}});
    // An error answer has no "visible" key, so it gives a null rect, as a hidden widget does.
    if (!answer.value(QStringLiteral("visible")).toBool())
        return {};
    return rectFrom(answer);
}

QRect Session::row(const QString &viewName, const QString &text)
{
    return rectFrom(ask({{QStringLiteral("q"), QStringLiteral("row")},
                         {QStringLiteral("view"), viewName},
                         {QStringLiteral("text"), text}}));
}

QRect Session::element(const QString &selector)
{
    return rectFrom(ask({{QStringLiteral("q"), QStringLiteral("element")}, {QStringLiteral("selector"), selector}}));
}

QStringList Session::rows(const QString &viewName)
{
    QStringList shown;
    // Entries of the widget answer's "rows" array that are not strings become empty strings.
    const QJsonArray rows = ask({{QStringLiteral("q"), QStringLiteral("widget")}, {QStringLiteral("name"), viewName}})
                                .value(QStringLiteral("rows"))
                                .toArray();
    for (const QJsonValue &row : rows)
        shown.append(row.toString());
    return shown;
}

void Session::run(const QStringList &arguments)
{
    // Blocks until xdotool exits; its exit code is ignored, so callers confirm effects through
    // state().
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

void Session::moveTo(const QPoint &point)
{
    // xdotool's --sync waits for a move, and there is none to where the
    // pointer already is.
    if (point == m_pointer)
        return;
    // The pointer is recorded only after the move has happened.
    run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()), QString::number(point.y())});
    m_pointer = point;
}

void Session::click(const QPoint &point, int count)
{
    moveTo(point);
    // Left button, `count` clicks 80 ms apart; a count of 2 makes a double click.
    run({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count), QStringLiteral("--delay"),
         QStringLiteral("80"), QStringLiteral("1")});
}

void Session::rightClick(const QPoint &point)
{
    moveTo(point);
    run({QStringLiteral("click"), QStringLiteral("3")});
}

// From (100,100) to (300,200) the pointer goes to (200,150), then (300,201), then (300,200). The
// one-pixel detour makes the last step a real move onto the target, which moveTo would skip if the
// pointer were already there.
void Session::drag(const QPoint &from, const QPoint &to)
{
    // Each step waits until the program has answered a question after it:
    // a drag and drop starts its own loop on the first move and takes the
    // place of the drop from the moves it sees after that.
    const auto step = [this](const QPoint &point) {
        moveTo(point);
        ask({{QStringLiteral("q"), QStringLiteral("undo")}});
    };
    moveTo(from);
    run({QStringLiteral("mousedown"), QStringLiteral("1")});
    step(from + (to - from) / 2);
    step(to + QPoint(0, 1));
    step(to);
    run({QStringLiteral("mouseup"), QStringLiteral("1")});
}

void Session::wheel(const QPoint &point, int notches)
{
    moveTo(point);
    // Button 5 is a notch down.
    run({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(notches), QStringLiteral("--delay"),
         QStringLiteral("60"), QStringLiteral("5")});
}

void Session::key(const QString &keys)
{
    // Space-separated chords become separate arguments: "ctrl+Home Down End" presses three keys in
    // turn. Held modifiers are released while the keys go in.
    run(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys.split(QLatin1Char(' ')));
}

void Session::type(const QString &text)
{
    // Characters go in 20 ms apart.
    run({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

void Session::resizeWindow(const QString &title, const QSize &size)
{
    // The title is anchored at both ends and escaped, so only that exact window name matches, and
    // --sync waits for such a window to exist. "%1" has windowsize act on the first window the
    // search found.
    run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
         QString::number(processId()), QStringLiteral("--name"),
         u'^' + QRegularExpression::escape(title) + u'$', QStringLiteral("windowsize"), QStringLiteral("%1"),
         QString::number(size.width()), QString::number(size.height())});
}

// Returns false only when the widget is unknown or hidden; it does not check that the click took
// effect.
bool Session::clickWidget(const QString &objectName, int count)
{
    const QRect rect = widget(objectName);
    if (!rect.isValid())
        return false;
    click(rect.center(), count);
    return true;
}

bool Session::clickUntilFocused(const QString &objectName, const QString &focusName, int timeoutMs)
{
    // Clicks again after each failed check, so it clicks roughly every poll until the focus name
    // matches or the time runs out.
    return waitFor([&](const QJsonObject &state) {
        if (state[QStringLiteral("focus")] == focusName)
            return true;
        clickWidget(objectName);
        return false;
    }, timeoutMs);
}

bool Session::clickRow(const QString &viewName, const QString &text, int count)
{
    // A row may be shown a moment after the edit that makes it, and move
    // when a row above it changes (a page's script sets an attribute after
    // the load): a user clicks where it has come to rest.
    QRect rect;
    QElapsedTimer still;
    still.start();
    // The row must keep the same rect for 250 ms; any change restarts that clock. A row that moves
    // at 0 ms and again at 120 ms is clicked no sooner than 370 ms. A row that is never shown
    // never rests.
    const bool rested = waitFor([&](const QJsonObject &) {
        const QRect now = row(viewName, text);
        if (now != rect) {
            rect = now;
            still.restart();
        }
        return rect.isValid() && still.elapsed() >= 250;
    }, 10000);
    if (!rested)
        return false;
    const auto doubleClicks = [this] { return state().value(QStringLiteral("doubleClicks")).toInt(); };
    // The program's double-click count is read before clicking, so the check below sees only new
    // double clicks.
    const int before = count == 2 ? doubleClicks() : 0;
    click(rect.center(), count);
    // On a loaded machine the two clicks may reach the window too far apart
    // to make a double click; a user would click twice again.
    if (count == 2 && !waitFor([&](const QJsonObject &now) {
            return now.value(QStringLiteral("doubleClicks")).toInt() > before;
        }, 5000))
        click(rect.center(), count);
    // True even when the one repeated double click is not confirmed.
    return true;
}

bool Session::fill(const QString &objectName, const QString &text)
{
    if (!clickWidget(objectName))
        return false;
    // The field's whole text is selected first, so typing replaces it.
    key(QStringLiteral("ctrl+a"));
    type(text);
    return true;
}

bool Session::addProject()
{
    return addProject(projectPath());
}

bool Session::addProject(const QString &folder)
{
    key(QStringLiteral("ctrl+shift+o"));
    if (!waitForModal())
        return false;
    // The folder panel takes a typed path, in its name field: on a loaded
    // machine the keyboard can be elsewhere in the panel, so the field is
    // clicked until it has the keys, and the path typed again until the
    // field shows it whole.
    bool typed = false;
    // Up to three attempts. The field is clicked only if it does not have the keys within 500 ms,
    // and the typed path must read back exactly in focusText.
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        // The panel may give the keyboard to its sidebar after the click.
        const auto fieldHasKeys = [](const QJsonObject &state) {
            return state.value(QStringLiteral("focus")).toString() == QLatin1String("fileNameEdit");
        };
        if (!waitFor(fieldHasKeys, 500)) {
            clickWidget(QStringLiteral("fileNameEdit"));
            if (!waitFor(fieldHasKeys, 2000))
                continue;
        }
        key(QStringLiteral("ctrl+a"));
        type(folder);
        typed = waitFor([&](const QJsonObject &state) { return state.value(QStringLiteral("focusText")).toString() == folder; },
                        3000);
    }
    if (!typed)
        return false;
    key(QStringLiteral("Return"));
    // The panel is gone; an alert about what the project holds may be up.
    const QString name = QFileInfo(folder).fileName();
    return waitFor([&](const QJsonObject &state) {
        // Either no modal is left, or the modal left is one with text, the alert.
        return (!state.contains(QStringLiteral("modal")) || state.contains(QStringLiteral("modalText")))
            && rows(QStringLiteral("finderView")).contains(name);
    });
}

bool Session::openPage(const QString &fileName)
{
    // A double click on the page's row in the finder opens it.
    return clickRow(QStringLiteral("finderView"), fileName, 2);
}

QString Session::projectPath() const
{
    return m_scratch.filePath(QStringLiteral("site"));
}

QByteArray Session::original(const QString &relative) const
{
    const auto found = m_fixture.find(relative);
    // An unknown name gives an empty array, the same as a fixture file that is empty.
    return found == m_fixture.end() ? QByteArray() : found->second;
}

QByteArray Session::onDisk(const QString &relative) const
{
    return readAll(projectPath() + QLatin1Char('/') + relative);
}

QString Session::makeProject(const QString &name, const std::map<QString, QByteArray> &files) const
{
    // The folder is in the scratch folder, beside projectPath() and not inside it. On the first
    // failed write the result is an empty string, and the files already written stay.
    const QString folder = m_scratch.filePath(name);
    for (const auto &[relative, bytes] : files) {
        const QString path = folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return {};
    }
    return folder;
}

bool Session::writeOnDisk(const QString &relative, const QByteArray &bytes) const
{
    // No folders are made, so `relative` must lie in a folder that already exists, unlike in
    // makeProject.
    QFile file(projectPath() + QLatin1Char('/') + relative);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList Session::changedFiles() const
{
    QStringList changed;
    std::map<QString, QByteArray> now;
    // Unlike the constructor, this walk includes hidden files.
    QDirIterator it(projectPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        now.emplace(path.mid(projectPath().size() + 1), readAll(path));
    }
    // Changed files appear as bare paths, missing ones as "gone: " and extra ones as "new: ", each
    // group in the maps' sorted key order.
    for (const auto &[path, bytes] : m_fixture) {
        const auto found = now.find(path);
        if (found == now.end())
            changed.append(QStringLiteral("gone: ") + path);
        else if (found->second != bytes)
            changed.append(path);
    }
    for (const auto &[path, bytes] : now) {
        // The program keeps a project's settings in the folder.
        if (path == QLatin1String(".quillmark_config") || path == QLatin1String(".kem"))
            continue;
        if (!m_fixture.count(path))
            changed.append(QStringLiteral("new: ") + path);
    }
    return changed;
}

QPoint Session::whereShown(const QColor &colour, const QRect &within) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QImage shot = screen->grabWindow(0).toImage();
    // Each channel may differ by up to 8 from the colour.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 8; };
    QRect found;
    for (int y = qMax(0, within.top()); y <= qMin(shot.height() - 1, within.bottom()); ++y) {
        for (int x = qMax(0, within.left()); x <= qMin(shot.width() - 1, within.right()); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (near(pixel.red(), colour.red()) && near(pixel.green(), colour.green()) && near(pixel.blue(), colour.blue()))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found.isNull() ? QPoint() : found.center();
}

void Session::reportFailure(const QString &name)
{
    const QString folder = QStringLiteral(QUILLMARK_E2E_SHOTS);
    QDir().mkpath(folder);
    // The file is named after the test, in the shots folder, so each failing test keeps its own
    // picture.
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (screenshot(path))
        std::cerr << "the screen: " << path.toStdString() << '\n';
    // The state is asked for after the screenshot, so a gone program shows as the error answer.
    std::cerr << "the program's state: " << QJsonDocument(state()).toJson().toStdString() << "its log:\n"
              << logTail().toStdString() << '\n';
}

bool Session::screenshot(const QString &path) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    // Window 0 grabs the whole screen; false when there is no screen or the PNG cannot be saved.
    return screen && screen->grabWindow(0).save(path, "PNG");
}

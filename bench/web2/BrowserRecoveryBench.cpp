// How soon the preview is back after its browser dies: the browser killed
// (SIGKILL) or stopped (SIGSTOP) while the page is shown and a question of
// the program (an element's computed style, box and rules, as a selection
// asks) is on its way. For each death: when that question's wait ended,
// when the new browser was started, and when the page was shown again (its
// document mirrored anew and a frame of it drawn), from the kill or stop;
// and from the new browser's start to the page shown. Medians over the
// runs. Each death comes at least ChromiumProcess::kQuickDeathMs after the
// browser's start, so that the browser is always started again. Every wait
// is on the program's signals.
//
//   QT_QPA_PLATFORM=offscreen ./bench/web2/web2_recovery_bench [RUNS]

#include "platform/web/dom/DOMDocument.h"
#include "platform/web/dom/DOMElement.h"
#include "platform/web/engine/ChromiumProcess.h"
#include "platform/web/engine/WebEngineCache.h"
#include "platform/web/engine/WebFrameMirror.h"
#include "platform/web/engine/WebPage.h"
#include "platform/web/engine/WebView.h"

#include "../BenchUtil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> questionEnded;
    std::vector<double> restarted;
    std::vector<double> shown;
    std::vector<double> shownAfterStart;
};

bool showAndWait(WebView &view, const QString &path)
{
    const int frames = view.framesShown();
    const DOMDocument *before = view.mainFrameDocument();
    view.webPage()->load(QUrl::fromLocalFile(path));
    return waitUntil([&] {
        return view.mainFrameDocument() && view.mainFrameDocument() != before && view.framesShown() > frames;
    }, 60000);
}

// One death: the page shown, a question on its way, then the signal.
bool dieOnce(WebView &view, int signal, Figures &figures)
{
    ChromiumProcess &browser = ChromiumProcess::instance();
    const qint64 pid = browser.processId();
    DOMElement *element = view.mainFrameDocument() ? view.mainFrameDocument()->getElementById(QStringLiteral("asked"))
                                                   : nullptr;
    if (pid <= 0 || !element)
        return false;
    const int frames = view.framesShown();
    const DOMDocument *before = view.mainFrameDocument();
    QElapsedTimer clock;
    double questionEnded = -1;
    double restarted = -1;
    const auto connection = QObject::connect(&browser, &ChromiumProcess::restarted, &view, [&] {
        if (restarted < 0)
            restarted = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.start();
    view.mainFrame().engine()->prefetchElement(*element, {QStringLiteral("(min-width: 100px)")}, {}, [&] {
        questionEnded = double(clock.nsecsElapsed()) / 1e6;
    });
    ::kill(pid_t(pid), signal);
    const bool back = waitUntil([&] {
        return questionEnded >= 0 && restarted >= 0 && view.mainFrameDocument() && view.mainFrameDocument() != before
               && view.framesShown() > frames;
    }, 90000);
    const double shown = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    if (!back)
        return false;
    figures.questionEnded.push_back(questionEnded);
    figures.restarted.push_back(restarted);
    figures.shown.push_back(shown);
    figures.shownAfterStart.push_back(shown - restarted);
    return true;
}

void report(const char *what, const Figures &figures)
{
    std::printf("%s (%zu runs), median ms from the death:\n", what, figures.shown.size());
    std::printf("  the question on its way ended  %8.0f\n", median(figures.questionEnded));
    std::printf("  the new browser started        %8.0f\n", median(figures.restarted));
    std::printf("  the page shown again           %8.0f  (%.0f after the new browser's start)\n",
                median(figures.shown), median(figures.shownAfterStart));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    const QString page = writeBenchFile(dir, QStringLiteral("page.html"),
                                        "<!DOCTYPE html><title>Page</title><style>p { color: teal }</style>"
                                        "<ul><li>one</li><li>two</li></ul><p id='asked' class='x'>asked about</p>");
    WebView view;
    view.resize(1000, 700);
    view.show();
    if (!showAndWait(view, page)) {
        std::fprintf(stderr, "the page was not shown\n");
        return 1;
    }
    for (const auto &[what, signal] : {std::pair("killed (SIGKILL)", SIGKILL), std::pair("stopped (SIGSTOP)", SIGSTOP)}) {
        Figures figures;
        for (int run = 0; run < runs; ++run) {
            // Not a quick death: the browser is always started again.
            waitMs(int(ChromiumProcess::kQuickDeathMs) + 500);
            if (!dieOnce(view, signal, figures)) {
                std::fprintf(stderr, "the page was not shown again after the browser was %s\n", what);
                return 1;
            }
        }
        report(what, figures);
    }
    return 0;
}

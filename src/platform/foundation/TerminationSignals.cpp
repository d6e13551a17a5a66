/*
 * Routes SIGTERM, SIGINT and SIGHUP through a self-pipe. The handler writes the signal number into
 * the pipe's write end, and a QSocketNotifier on the read end wakes the event loop, which drains
 * the pipe and calls `quit` once per byte. The pipe is made once and kept across installs; each
 * install replaces only the notifier.
 */
#include "TerminationSignals.h"

#include "Log.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void writeSignalNumber(int signal)
{
    // errno is saved and restored so the handler's write cannot change the errno seen by the code
    // it interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

void TerminationSignals::install(QObject *context, std::function<void(int signal)> quit)
{
    static QPointer<QSocketNotifier> s_notifier;
    delete s_notifier;
    // The read end is non-blocking so the drain loop below stops when read returns -1 on an empty
    // pipe, instead of blocking the event loop.
    if (s_signalPipe[0] < 0 && ::pipe2(s_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        QM_ERROR(QStringLiteral("no pipe for the termination signals: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        return;
    }
    s_notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(s_notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        unsigned char number = 0;
        while (::read(s_signalPipe[0], &number, 1) == 1) {
            QM_INFO(QStringLiteral("signal %1: quitting").arg(int(number)));
            quit(int(number));
        }
    });
    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the handler interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

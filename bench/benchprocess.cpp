// What the kernel counts for this process: peak resident memory and the
// processor time of the calling thread.
#include "bench.h"

#include <QCoreApplication>
#include <QFile>
#include <ctime>

double PeakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the peak resident size in kB, e.g. "VmHWM:   20480 kB" gives 20 MiB; -1 when
        // the file or line is missing.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void ResetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the peak to the current resident size; failure is ignored.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

double ThreadCpuSeconds()
{
    timespec ts{};
    // Counts only this thread's processor time, not time spent waiting or on other threads.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

bool WaitUntilFileUnmapped(const QString &file, double timeoutSeconds)
{
    // Polls this process's mapping list until the file's name is absent; true when gone or
    // unreadable, false once the timeout passes.
    const QByteArray name = QFile::encodeName(file);
    const double deadline = NowSeconds() + timeoutSeconds;
    for (;;) {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly) || !maps.readAll().contains(name))
            return true;
        if (NowSeconds() > deadline)
            return false;
        // Lets queued events run for up to 5 ms between polls.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

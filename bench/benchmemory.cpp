// The process's peak resident memory, as the kernel counts it.
#include "bench.h"

#include <QFile>

double PeakRssMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the peak resident size in kB, e.g. "VmHWM:   20480 kB" gives 20480 / 1024 = 20
        // MiB; -1 means it was not found.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

void ResetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 resets the kernel's peak to the current resident size; a failed open is ignored.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

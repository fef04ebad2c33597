// sorvane-bench lsp: the language server as an editor drives it, as a
// process of its own on pipes. For a document of 1 MiB and one of 100 MiB
// (plain English lines, one in fifty with a no-break space): the time from
// sending a didChange that changes one character to receiving the
// diagnostics of that version (median of --repeat changes), the time of the
// first diagnostics after didOpen, and the server's memory over the
// document's size: its peak (VmHWM) and its resident size once judged, both
// less the idle server's.
#include "bench.h"
#include "framing.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>

namespace {

QByteArray Frame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QJsonObject Notification(const QString &method, const QJsonObject &params)
{
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}

// VmHWM or VmRSS of the process, in MiB.
double ProcessMemoryMiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

class TServer {
public:
    TServer()
    {
        FProcess.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane"), {"--lsp"});
        FProcess.waitForStarted();
    }
    ~TServer()
    {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished();
    }
    qint64 Pid() const { return FProcess.processId(); }
    void Send(const QByteArray &frame) { FProcess.write(frame); }
    // Waits for the message the test accepts; false after 60 s.
    bool WaitFor(const std::function<bool(const QJsonObject &)> &wanted)
    {
        const double deadline = NowSeconds() + 60;
        while (NowSeconds() < deadline) {
            QByteArray body;
            while (FReader.Take(body))
                if (wanted(QJsonDocument::fromJson(body).object()))
                    return true;
            FProcess.waitForReadyRead(5);
            const QByteArray bytes = FProcess.readAllStandardOutput();
            FReader.Feed(bytes.constData(), std::size_t(bytes.size()));
        }
        return false;
    }
    bool WaitForVersion(int version)
    {
        return WaitFor([version](const QJsonObject &m) {
            return m.value("method") == "textDocument/publishDiagnostics"
                   && m.value("params").toObject().value("version").toInt() == version;
        });
    }

private:
    QProcess FProcess;
    TFrameReader FReader;
};

int BenchSize(const TBenchOptions &options, qsizetype bytes, const char *label)
{
    const QString uri = QStringLiteral("file:///tmp/sorvane-bench-lsp-%1.txt").arg(label);
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog, then rests a while.\n");
    QString text;
    text.reserve(bytes + line.size());
    for (int n = 0; text.size() < bytes; ++n)
        text += n % 50 == 0 ? QString(line).replace(9, 1, QChar(0xA0)) : line;

    TServer server;
    server.Send(Frame({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"},
                       {"params", QJsonObject{{"capabilities", QJsonObject{}}}}}));
    if (!server.WaitFor([](const QJsonObject &m) { return m.value("id") == 1; }))
        return 1;
    server.Send(Frame(Notification("initialized", {})));
    const double idle = ProcessMemoryMiB(server.Pid(), "VmRSS:");

    QByteArray frame = Frame(Notification(
        "textDocument/didOpen",
        {{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "plaintext"}, {"version", 1}, {"text", text}}}}));
    double start = NowSeconds();
    server.Send(frame);
    if (!server.WaitForVersion(1))
        return 1;
    PrintFigure((std::string("lsp_open_") + label + "_ms").c_str(), (NowSeconds() - start) * 1000, "ms");

    std::vector<double> times;
    for (int version = 2; version < 2 + options.Repeat; ++version) {
        // One character in the middle changes, back and forth.
        text[text.size() / 2] = version % 2 ? QLatin1Char('x') : QLatin1Char('y');
        frame = Frame(Notification("textDocument/didChange",
                                   {{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                                    {"contentChanges", QJsonArray{QJsonObject{{"text", text}}}}}));
        start = NowSeconds();
        server.Send(frame);
        if (!server.WaitForVersion(version))
            return 1;
        times.push_back(NowSeconds() - start);
    }
    frame.clear();
    const double document = double(text.toUtf8().size()) / (1 << 20);
    PrintFigure((std::string("lsp_change_") + label + "_ms").c_str(), Median(times) * 1000, "ms");
    PrintFigure((std::string("lsp_peak_memory_") + label + "_per_document").c_str(),
                (ProcessMemoryMiB(server.Pid(), "VmHWM:") - idle) / document, "x");
    PrintFigure((std::string("lsp_resident_memory_") + label + "_per_document").c_str(),
                (ProcessMemoryMiB(server.Pid(), "VmRSS:") - idle) / document, "x");
    return 0;
}

} // namespace

int RunLspBench(const TBenchOptions &options)
{
    double load[3] = {};
    if (std::FILE *file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf %lf %lf", &load[0], &load[1], &load[2]) != 3)
            load[0] = -1;
        std::fclose(file);
    }
    PrintFigure("load_average_1min", load[0], "");
    if (BenchSize(options, qsizetype(1) << 20, "1MiB") != 0)
        return 1;
    return BenchSize(options, qsizetype(100) << 20, "100MiB");
}

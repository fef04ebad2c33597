// sorvane-bench lsp: the language server as an editor drives it, as a
// process of its own on pipes. For a document of 1 MiB and one of 100 MiB
// (plain English lines, one in fifty with a no-break space): the time from
// sending a didChange that changes one character to receiving the
// diagnostics of that version (median of --repeat changes), the time of the
// first diagnostics after didOpen, and the server's memory over the
// document's size: its peak (VmHWM) and its resident size once judged, both
// less the idle server's. The bench writes to the server from a thread of
// its own, as an editor would, and reads its answers meanwhile.
#include "bench.h"
#include "framing.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// The server on two pipes; a thread of its own writes each message, as an
// editor's would, while this one reads the answers.
class TServer {
public:
    TServer()
    {
        const QByteArray program =
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane"));
        int input[2] = {-1, -1};
        int output[2] = {-1, -1};
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>("--lsp"), nullptr};
        if (posix_spawn(&FPid, program.constData(), &actions, nullptr, argv, environ) != 0)
            FPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        FIn = input[1];
        FOut = output[0];
    }
    ~TServer()
    {
        if (FWriter.joinable())
            FWriter.join();
        close(FIn);
        if (FPid > 0)
            waitpid(FPid, nullptr, 0);
        close(FOut);
    }
    qint64 Pid() const { return FPid; }
    void Send(QByteArray frame)
    {
        if (FWriter.joinable())
            FWriter.join();
        FWriter = std::thread([this, frame = std::move(frame)] {
            for (qsizetype at = 0; at < frame.size();) {
                const ssize_t written = ::write(FIn, frame.constData() + at, std::size_t(frame.size() - at));
                if (written <= 0)
                    return;
                at += written;
            }
        });
    }
    // Waits for the message the bench wants; false after 60 s.
    bool WaitFor(const std::function<bool(const QJsonObject &)> &wanted)
    {
        const double deadline = NowSeconds() + 60;
        std::vector<char> buffer(std::size_t(1) << 16);
        while (NowSeconds() < deadline) {
            QByteArray body;
            while (FReader.Take(body) == TFrameReader::TItem::Body)
                if (wanted(QJsonDocument::fromJson(body).object()))
                    return true;
            pollfd ready{FOut, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0)
                continue;
            const ssize_t got = ::read(FOut, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            FReader.Feed(buffer.data(), std::size_t(got));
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
    pid_t FPid = -1;
    int FIn = -1;
    int FOut = -1;
    std::thread FWriter;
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
    PrintFigure((std::string("lsp_idle_resident_") + label + "_mib").c_str(), idle, "MiB");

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
    const double peak = ProcessMemoryMiB(server.Pid(), "VmHWM:") - idle;
    PrintFigure((std::string("lsp_peak_memory_") + label + "_mib").c_str(), peak, "MiB");
    PrintFigure((std::string("lsp_peak_memory_") + label + "_per_document").c_str(), peak / document, "x");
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

#include "stdioserver.h"

#include "documentrules.h"
#include "framing.h"
#include "languageserver.h"
#include "options.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

int RunLanguageServer(int argc, char **argv)
{
    const TParsedOptions parsed = ParseCliOptions(argc, argv);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "sorvane: %s\n", parsed.Error.c_str());
        return 2;
    }
    // Qt Core only, for the program's own path that locates sorvane.ini.
    QCoreApplication application(argc, argv);
    // A client that goes away makes writes fail, not the server die.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> errors;
    TCheckRules rules = LoadServerRules(parsed.Options, errors);
    for (const std::string &error : errors)
        std::fprintf(stderr, "sorvane: %s\n", error.c_str());
    TFrameWriter output(STDOUT_FILENO);
    TLanguageServer server(output, std::move(rules), std::move(errors));
    TFrameReader reader;
    // A pipe holds 64 KiB unless asked for more: a large document then
    // comes in far fewer reads, each a wait for the client's next write.
    fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        reader.Feed(buffer.data(), std::size_t(got));
        QByteArray body;
        for (TFrameReader::TItem item; (item = reader.Take(body)) != TFrameReader::TItem::None;) {
            if (item == TFrameReader::TItem::BadHeader)
                server.BadHeader();
            else if (!server.Handle(std::move(body)))
                return server.ExitStatus();
        }
    }
    if (reader.Unfinished())
        std::fputs("sorvane: the input ended within a message\n", stderr);
    return server.ExitStatus();
}

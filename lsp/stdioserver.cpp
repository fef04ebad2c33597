#include "stdioserver.h"

#include "documentrules.h"
#include "framing.h"
#include "languageserver.h"
#include "options.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

// Each message to the server as it is read: its body goes into the long
// strings' reader piece by piece, and the server takes it in once whole,
// before the next message's bytes are looked at.
class TServerSink final : public TFrameSink {
public:
    explicit TServerSink(TLanguageServer &server) : FServer(server) {}

    void BodyStarts(std::size_t length) override
    {
        FBody.emplace([this](const QString &uri) { return FServer.TextsLike(uri); }, length);
    }
    void BodyBytes(const char *data, std::size_t size) override { FBody->Feed(data, size); }
    bool BodyEnds() override
    {
        TLongStrings body = std::move(*FBody);
        FBody.reset();
        return FServer.Handle(std::move(body));
    }
    void BadHeader() override { FServer.BadHeader(); }

private:
    TLanguageServer &FServer;
    std::optional<TLongStrings> FBody;
};

} // namespace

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
    TServerSink sink(server);
    TFrameReader reader(sink);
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
        if (!reader.Feed(buffer.data(), std::size_t(got)))
            return server.ExitStatus();
    }
    if (reader.Unfinished())
        std::fputs("sorvane: the input ended within a message\n", stderr);
    return server.ExitStatus();
}

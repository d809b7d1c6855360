// The back end's request handling: any bytes, decoded as the network server decodes them, go to the
// real SQLite store, signed in as one of two players. The store must answer every call (no crash, no
// exception, no sanitizer report) and never with an undifferentiated server fault.
//
// Inputs may name the test world's values: "@S" the first player's session, "@T" the second's, "@G" the
// first player's gamer id, "@H" the second's, "@U" / "@W" / "@I" the first player's userInfo, userWindow
// and guildPublic row ids, "@V" the second player's userWindow row id.
#include <sodium.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "services/backend/net_service.h"
#include "services/backend/sqlite_service.h"

namespace {

namespace fs = std::filesystem;
using backend::Json;
using backend::Reply;
using backend::Request;

struct Player {
    std::string session, gamerId, userInfo, userWindow, guild;
};

struct World {
    fs::path dir;
    std::unique_ptr<backend::SqliteService> store;
    Player a, b;

    World() {
        dir = fs::temp_directory_path() / ("tt_fuzz_backend_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        backend::SqliteOptions o;
        o.folder = dir;
        o.seed = 7;
        o.pwhashOps = crypto_pwhash_OPSLIMIT_MIN;
        o.pwhashMem = crypto_pwhash_MEMLIMIT_MIN;
        o.log = [](const std::string&) {};
        store = std::make_unique<backend::SqliteService>(o);
        a = player("fuzz_a", "alpha");
        b = player("fuzz_b", "beta");
    }
    ~World() {
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    Reply call(const std::string& op, const std::string& session, Json args) {
        Reply r = store->call(Request{op, session, std::move(args)});
        if (!r.ok()) {
            std::fprintf(stderr, "fuzz set-up: %s answered %s %s\n", op.c_str(), r.status.c_str(),
                         r.message.c_str());
            std::abort();
        }
        return r;
    }

    Player player(const std::string& id, const std::string& nick) {
        Player p;
        Reply up = call(backend::op::kCustomSignUp, "", {{"id", id}, {"password", "fuzz-password"}});
        p.session = up.tokens.session.reveal();
        p.gamerId = up.json["gamerId"];
        call(backend::op::kCreateNickname, p.session, {{"nickname", nick}});
        for (const char* t : {"userInfo", "userTicket", "toy", "toyCastle"}) {
            Reply r = call(backend::op::kInsertRow, p.session, {{"table", t}, {"columns", Json::array()}});
            if (std::string_view(t) == "userInfo") p.userInfo = r.json["inDate"];
        }
        p.userWindow = call(backend::op::kInsertRow, p.session,
                            {{"table", "userWindow"}, {"columns", {{{"column", "Nick"}, {"value", nick}}}}})
                           .json["inDate"];
        // The island's name is the server's to set (its founding operation); the operator's write
        // stands in for it here.
        p.guild =
            call(backend::op::kInsertRow, p.session, {{"table", "guildPublic"}, {"columns", Json::array()}})
                .json["inDate"];
        if (!store->adjustHolding(p.gamerId, "guildPublic", "islandName", nick)) {
            std::fprintf(stderr, "fuzz set-up: the island's name could not be set\n");
            std::abort();
        }
        call(backend::op::kChatJoin, p.session, {{"uuid", "channel-1"}});
        return p;
    }

    std::string substitute(std::string text) const {
        const std::pair<const char*, const std::string*> names[] = {
            {"@S", &a.session},  {"@T", &b.session},    {"@G", &a.gamerId}, {"@H", &b.gamerId},
            {"@U", &a.userInfo}, {"@W", &a.userWindow}, {"@I", &a.guild},   {"@V", &b.userWindow}};
        for (const auto& [mark, value] : names)
            for (std::size_t at = text.find(mark); at != std::string::npos;
                 at = text.find(mark, at + value->size()))
                text.replace(at, 2, *value);
        return text;
    }
};

World& world() {
    static World w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > backend::kMaxRequestBytes) return 0; // the server closes such a client before parsing
    World& w = world();
    const std::string text = w.substitute(std::string(reinterpret_cast<const char*>(data), size));
    std::optional<std::uint64_t> id;
    std::string error;
    auto request = backend::wire::decodeRequest(text, id, error);
    if (!request) return 0;
    // Half the calls come as from the network (rate limits apply), half as in process.
    if (size % 2) {
        request->peerAddress = "127.0.0.1";
        request->connection = size % 7;
    }
    Reply r;
    try {
        r = w.store->call(*request);
    } catch (...) {
        std::fprintf(stderr, "the store threw out of call() for op %s\n", request->op.c_str());
        std::abort();
    }
    if (r.status.empty() || (!r.ok() && r.status == "500")) {
        std::fprintf(stderr, "op %s answered \"%s\" %s\n", request->op.c_str(), r.status.c_str(),
                     r.message.c_str());
        std::abort();
    }
    // The answer must cross the wire as the server sends it.
    (void)backend::wire::encodeReply(*id, r);
    return 0;
}

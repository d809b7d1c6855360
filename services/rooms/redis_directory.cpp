/*
 * Processes share one list of rooms through Redis, so a player can be given a seat in a room that
 * another process owns. The owner publishes a room, refreshes its lease, updates it and removes
 * it. Another process holds a seat under a fresh ticket, and redeeming that ticket turns the held
 * seat into a taken one. The methods that talk to Redis go through run(), which sends one command
 * at a time over a single connection and reconnects when needed. Without an answer from Redis they
 * report the cautious result, such as no seat or an unlisted room.
 */
#include "services/rooms/redis_directory.h"

#include <random>
#include <stdexcept>

#include <hiredis/hiredis.h>

namespace rooms {

namespace {

// Shared by the scripts: Redis's own clock in milliseconds (the processes' clocks may differ), and the
// free seats of a room (-1: not listed), with lapsed tickets dropped first.
constexpr const char* kLuaHelpers = R"lua(
local function now()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end
local function free(room, held)
  redis.call('ZREMRANGEBYSCORE', held, '-inf', now())
  local h = redis.call('HMGET', room, 'max', 'mem', 'open')
  if not h[1] then return -1 end
  if h[3] ~= '1' then return 0 end
  return tonumber(h[1]) - tonumber(h[2]) - redis.call('ZCARD', held)
end
)lua";

// KEYS: room, held, open, serial. ARGV: owner, ver, max, open, vis, mem, lease ms, name, then
// lobby property pairs.
constexpr const char* kPublish = R"lua(
if redis.call('EXISTS', KEYS[1]) == 1 then return 0 end
redis.call('HSET', KEYS[1], 'owner', ARGV[1], 'ver', ARGV[2], 'max', ARGV[3], 'open', ARGV[4],
           'vis', ARGV[5], 'mem', ARGV[6])
for i = 9, #ARGV, 2 do redis.call('HSET', KEYS[1], 'lp:' .. ARGV[i], ARGV[i + 1]) end
redis.call('PEXPIRE', KEYS[1], ARGV[7])
redis.call('DEL', KEYS[2])
redis.call('ZADD', KEYS[3], redis.call('INCR', KEYS[4]), ARGV[8])
return 1
)lua";

// KEYS: room, held.
constexpr const char* kTakeSeat = R"lua(
if free(KEYS[1], KEYS[2]) <= 0 then return 0 end
redis.call('HINCRBY', KEYS[1], 'mem', 1)
return 1
)lua";

// KEYS: open. ARGV: prefix, self, version, max players (0 = any), ticket, ticket ms, room name ('' =
// any), then filter pairs. Returns {owner, room} or nil.
constexpr const char* kHoldSeat = R"lua(
local names
if ARGV[7] ~= '' then names = {ARGV[7]} else names = redis.call('ZRANGE', KEYS[1], 0, -1) end
for _, name in ipairs(names) do
  local room = ARGV[1] .. 'room:' .. name
  local held = ARGV[1] .. 'held:' .. name
  if redis.call('EXISTS', room) == 0 then
    redis.call('ZREM', KEYS[1], name)
  else
    local h = redis.call('HMGET', room, 'owner', 'ver', 'max', 'vis')
    local ok = h[1] ~= ARGV[2] and h[2] == ARGV[3]
    if ok and ARGV[7] == '' then
      ok = h[4] == '1' and (ARGV[4] == '0' or ARGV[4] == h[3])
      for i = 8, #ARGV, 2 do
        if redis.call('HGET', room, 'lp:' .. ARGV[i]) ~= ARGV[i + 1] then ok = false end
      end
    end
    if ok and free(room, held) > 0 then
      local ms = tonumber(ARGV[6])
      redis.call('ZADD', held, now() + ms, ARGV[5])
      redis.call('PEXPIRE', held, 2 * ms)
      return {h[1], name}
    end
  end
end
return nil
)lua";

// KEYS: room, held. ARGV: ticket.
constexpr const char* kRedeem = R"lua(
if free(KEYS[1], KEYS[2]) < 0 then return 0 end
if redis.call('ZREM', KEYS[2], ARGV[1]) == 0 then return 0 end
redis.call('HINCRBY', KEYS[1], 'mem', 1)
return 1
)lua";

// KEYS: room. ARGV: mem, open, vis.
constexpr const char* kUpdate = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('HSET', KEYS[1], 'mem', ARGV[1], 'open', ARGV[2], 'vis', ARGV[3])
return 1
)lua";

// ARGV: prefix, lease ms, then room names.
constexpr const char* kRefresh = R"lua(
for i = 3, #ARGV do
  redis.call('PEXPIRE', ARGV[1] .. 'room:' .. ARGV[i], ARGV[2])
end
return 1
)lua";

// Makes 32 hex digits: four 32-bit draws, each cut into eight 4-bit pieces from the low end.
std::string randomTicket() {
    static thread_local std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        auto v = rd();
        for (int b = 0; b < 8; ++b, v >>= 4)
            out += hex[v & 15];
    }
    return out;
}

// The scripts compare these fields with the text '1', so the spelling matters.
std::string flag(bool b) {
    return b ? "1" : "0";
}

} // namespace

// Owns the hiredis reply and frees it. An empty one means Redis gave no answer, and ok() is then
// false just as for an error reply. integer() gives 0 in both cases, so a caller testing for 1
// reads an outage as a no.
struct RedisDirectory::Reply {
    std::unique_ptr<redisReply, void (*)(void*)> r{nullptr, freeReplyObject};
    bool ok() const { return r && r->type != REDIS_REPLY_ERROR; }
    long long integer() const { return ok() && r->type == REDIS_REPLY_INTEGER ? r->integer : 0; }
};

RedisDirectory::RedisDirectory(RedisSettings settings) : settings_(std::move(settings)) {
    // connect() changes ctx_ and error_ and expects its caller to hold lock_.
    std::lock_guard g(lock_);
    if (!connect())
        throw std::runtime_error("cannot reach Redis at " + settings_.host + ":" +
                                 std::to_string(settings_.port) + ": " + error_);
}

RedisDirectory::~RedisDirectory() {
    if (ctx_) redisFree(ctx_);
}

bool RedisDirectory::connect() {
    if (ctx_) return true;
    const auto ms = settings_.timeout.count();
    // timeval wants whole seconds and the remaining microseconds: 2500 ms becomes 2 s and 500000
    // us.
    timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    redisContext* c = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
    if (!c || c->err) {
        error_ = c ? c->errstr : "out of memory";
        if (c) redisFree(c);
        return false;
    }
    // The connect timeout covers only connecting; this sets the same limit for the commands that
    // follow.
    redisSetTimeout(c, tv);
    ctx_ = c;
    return true;
}

// Takes lock_ itself, so it must not be called with the lock held: std::mutex is not recursive.
RedisDirectory::Reply RedisDirectory::run(const std::vector<std::string>& args) {
    std::lock_guard g(lock_);
    Reply out;
    if (!connect()) return out;
    std::vector<const char*> argv;
    std::vector<size_t> lens;
    for (const auto& a : args) {
        // The pointers refer to the strings in args, which outlive the call. Passing lengths as
        // well keeps values with spaces or zero bytes whole.
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    out.r.reset(static_cast<redisReply*>(
        redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lens.data())));
    if (!out.r) {
        // A broken connection is made anew on the next call.
        error_ = ctx_->errstr;
        // hiredis can't reuse a context after an error. The message was copied first because
        // errstr lives inside the context. The command is not sent again here, as Redis may
        // already have run it.
        redisFree(ctx_);
        ctx_ = nullptr;
    } else if (out.r->type == REDIS_REPLY_ERROR) {
        error_ = std::string(out.r->str, out.r->len);
    } else {
        error_.clear();
    }
    return out;
}

std::string RedisDirectory::lastError() const {
    std::lock_guard g(lock_);
    return error_;
}

std::string RedisDirectory::uniqueName() {
    auto r = run({"INCR", settings_.prefix + "serial"});
    // publish() draws from the same counter to order the rooms, so the numbers in names can have
    // gaps.
    if (r.ok()) return "room-" + std::to_string(r.integer());
    return "room-" + randomTicket(); // Redis is away: a name no other process will pick either
}

// The script lists the room only if its name has no hash yet. It also deletes tickets left under
// that name, so a new room doesn't start with seats held for an earlier one.
RoomDirectory::Publish RedisDirectory::publish(const RoomListing& room) {
    const auto& p = settings_.prefix;
    std::vector<std::string> args{"EVAL",
                                  kPublish,
                                  "4",
                                  p + "room:" + room.name,
                                  p + "held:" + room.name,
                                  p + "open",
                                  p + "serial",
                                  settings_.self,
                                  room.version,
                                  std::to_string(room.maxPlayers),
                                  flag(room.open),
                                  flag(room.visible),
                                  std::to_string(room.members),
                                  std::to_string(settings_.lease.count()),
                                  room.name};
    // The script reads pairs from its ninth argument on, so the room name has to stay the last
    // fixed one.
    for (const auto& [k, v] : room.lobbyProps) {
        args.push_back(k);
        args.push_back(v);
    }
    auto r = run(args);
    // Unlisted means Redis gave no usable answer, while Taken means that the name is already
    // listed.
    if (!r.ok()) return Publish::Unlisted;
    return r.integer() == 1 ? Publish::Listed : Publish::Taken;
}

// Checking for a free seat and counting the player happen in one script, so two processes can't
// both take the last seat. With max 4, 2 seated and 1 held, one seat is free. A closed or unlisted
// room has none.
bool RedisDirectory::takeSeat(const std::string& room) {
    const auto& p = settings_.prefix;
    auto r = run({"EVAL", std::string(kLuaHelpers) + kTakeSeat, "2", p + "room:" + room, p + "held:" + room});
    return r.integer() == 1;
}

// Searches the listed rooms oldest first, skipping this process's own and those of another
// version. When `named` is set only that room is tried, and its visibility, size and the filter
// are not checked. Otherwise the room must be visible, match every filter pair and, unless
// maxPlayers is 0, have exactly that size.
std::optional<HeldSeat> RedisDirectory::holdSeat(const std::string& version, const Props& filter,
                                                 int maxPlayers, const std::string& named) {
    const auto& p = settings_.prefix;
    std::string ticket = randomTicket();
    std::vector<std::string> args{"EVAL",  std::string(kLuaHelpers) + kHoldSeat,
                                  "1",     p + "open",
                                  p,       settings_.self,
                                  version, std::to_string(maxPlayers),
                                  ticket,  std::to_string(settings_.ticket.count()),
                                  named};
    for (const auto& [k, v] : filter) {
        args.push_back(k);
        args.push_back(v);
    }
    auto r = run(args);
    // The script answers nil when no room fits, which is not an array.
    if (!r.ok() || r.r->type != REDIS_REPLY_ARRAY || r.r->elements != 2) return std::nullopt;
    auto text = [&](std::size_t i) { return std::string(r.r->element[i]->str, r.r->element[i]->len); };
    return HeldSeat{text(0), text(1), std::move(ticket)};
}

// Lapsed tickets are dropped before the lookup, so a late one fails. Removing the ticket and
// raising the player count is one step: the seat stays counted throughout, and a ticket works
// once. Unlike takeSeat(), this also succeeds in a room closed since the seat was held.
bool RedisDirectory::redeem(const std::string& room, const std::string& ticket) {
    const auto& p = settings_.prefix;
    auto r = run(
        {"EVAL", std::string(kLuaHelpers) + kRedeem, "2", p + "room:" + room, p + "held:" + room, ticket});
    return r.integer() == 1;
}

std::optional<bool> RedisDirectory::claimOnce(const std::string& key, std::chrono::milliseconds lasting) {
    // NX sets the key only if it is absent, which makes the first claim win. Redis rejects an
    // expiry of 0, hence the minimum of 1 ms.
    auto r = run({"SET", settings_.prefix + "once:" + key, "1", "NX", "PX",
                  std::to_string(std::max<std::chrono::milliseconds::rep>(1, lasting.count()))});
    if (!r.ok()) return std::nullopt;
    return r.r->type == REDIS_REPLY_STATUS; // "OK"; a key already there answers nil
}

// The script does nothing when the hash has lapsed; writing to it would create a new one without
// an owner or a lease.
void RedisDirectory::update(const RoomListing& room) {
    run({"EVAL", kUpdate, "1", settings_.prefix + "room:" + room.name, std::to_string(room.members),
         flag(room.open), flag(room.visible)});
}

void RedisDirectory::remove(const std::string& room) {
    const auto& p = settings_.prefix;
    run({"DEL", p + "room:" + room, p + "held:" + room});
    // A search that runs between the two commands finds no hash and drops the name itself.
    run({"ZREM", p + "open", room});
}

// Renews the lease of each room in one round trip. PEXPIRE has no effect on a missing key, so a
// lapsed listing is not brought back.
void RedisDirectory::refresh(const std::vector<std::string>& rooms) {
    if (rooms.empty()) return;
    std::vector<std::string> args{"EVAL", kRefresh, "0", settings_.prefix,
                                  std::to_string(settings_.lease.count())};
    args.insert(args.end(), rooms.begin(), rooms.end());
    run(args);
}

bool RedisDirectory::listed(const std::string& room) {
    return run({"EXISTS", settings_.prefix + "room:" + room}).integer() == 1;
}

} // namespace rooms

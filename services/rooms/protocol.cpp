/*
 * Turns room messages into JSON text and back. encode() writes the fields that the message's kind
 * uses under short keys, leaving out some empty or zero values; decode() parses a text, finds the
 * kind from its "k" word and reads the same keys, with fallbacks where a key may be missing. The
 * small readers between them check type and size and throw ShapeError, which decode() turns into
 * an error text. A change to a key has to be made on both sides: encode() and decode(), or
 * roomJson() and roomFrom().
 */
#include "services/rooms/protocol.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace rooms {

using json = nlohmann::json;

namespace {

// A relay ticket is a few hundred bytes (the ticket code caps it at 1 KiB too).
constexpr std::size_t kMaxPassBytes = 1024;

struct KindName {
    Kind kind;
    const char* word;
};
// Used in both directions, so each word and each kind appears once. Kind::Closed is absent: a
// transport makes that message itself, and decode() refuses the word "closed" as unknown.
constexpr KindName kKinds[] = {
    {Kind::Hello, "hello"},
    {Kind::JoinLobby, "lobby"},
    {Kind::JoinRandom, "random"},
    {Kind::Create, "create"},
    {Kind::Join, "join"},
    {Kind::Leave, "leave"},
    {Kind::SetRoom, "room"},
    {Kind::Call, "call"},
    {Kind::Scene, "scene"},
    {Kind::Owner, "owner"},
    {Kind::Anim, "anim"},
    {Kind::Welcome, "welcome"},
    {Kind::Lobby, "lobbyJoined"},
    {Kind::Joined, "joined"},
    {Kind::RandomFailed, "randomFailed"},
    {Kind::JoinFailed, "joinFailed"},
    {Kind::CreateFailed, "createFailed"},
    {Kind::Entered, "entered"},
    {Kind::Left, "left"},
    {Kind::RoomChanged, "roomChanged"},
    {Kind::Redirect, "redirect"},
};

// Shape errors are thrown inside decode() only and turned into its error text there.
// A client's word as it may go into a reason and the log: printable ASCII as it is, every other byte
// as \xNN, at most `limit` bytes of it.
std::string printableWord(std::string_view word, std::size_t limit = 32) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < word.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        // Quotes and backslashes are escaped as well, though printable, so that the end of the
        // word stays clear: a quote becomes \x22. A word of 40 bytes shows its first 32, then (40
        // bytes).
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
    if (word.size() > limit) out += " (" + std::to_string(word.size()) + " bytes)";
    return out;
}

struct ShapeError {
    std::string what;
};

// Marked noreturn so that value() may end in a call to it without a return.
[[noreturn]] void bad(std::string what) {
    throw ShapeError{std::move(what)};
}

const json& field(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) bad(std::string("missing \"") + key + "\"");
    return *it;
}

// The two switches are separate: an optional key may be absent, giving an empty text, yet is
// refused when present and empty unless allowEmpty is set. encode() leaves such keys out when
// empty. The length limit counts bytes, not characters.
std::string name(const json& j, const char* key, bool required = true, bool allowEmpty = false) {
    auto it = j.find(key);
    if (it == j.end()) {
        if (required) bad(std::string("missing \"") + key + "\"");
        return {};
    }
    if (!it->is_string()) bad(std::string("\"") + key + "\" is not a text");
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > kMaxNameLength) bad(std::string("\"") + key + "\" is too long");
    if (s.empty() && !allowEmpty) bad(std::string("\"") + key + "\" is empty");
    return s;
}

// An optional text longer than a name may be (empty when missing).
std::string longText(const json& j, const char* key, std::size_t maxBytes) {
    auto it = j.find(key);
    if (it == j.end()) return {};
    if (!it->is_string()) bad(std::string("\"") + key + "\" is not a text");
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxBytes) bad(std::string("\"") + key + "\" is too long");
    return s;
}

bool flag(const json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_boolean()) bad(std::string("\"") + key + "\" is not a bool");
    return it->get<bool>();
}

int integer(const json& j) {
    // The parser stores non-negative whole numbers as unsigned, so this case comes first:
    // 3000000000 is compared at full width and refused, where a cast to int would change it. A
    // number written 2.0 is stored as a float and is refused below.
    if (j.is_number_unsigned()) {
        auto v = j.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) bad("integer out of range");
        return static_cast<int>(v);
    }
    if (!j.is_number_integer()) bad("not an integer");
    auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        bad("integer out of range");
    return static_cast<int>(v);
}

int integer(const json& j, const char* key, int fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    return integer(*it);
}

// How a number is written decides its type: 1 becomes an int and 1.0 a float. The call table
// compares these types exactly, so nothing is converted here. A text argument has no limit of its
// own beyond that of the whole message.
Value value(const json& j) {
    switch (j.type()) {
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return integer(j);
    case json::value_t::number_float: {
        double d = j.get<double>();
        // Checked while still a double, since converting a value outside float's range is
        // undefined behaviour.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) bad("float out of range");
        return static_cast<float>(d);
    }
    case json::value_t::boolean:
        return j.get<bool>();
    case json::value_t::string:
        return j.get<std::string>();
    default:
        bad("an argument is not an int, float, bool or text");
    }
}

json toJson(const Value& v) {
    // A float is dumped with a decimal point or exponent, 1 as 1.0, so value() reads it back as a
    // float and not as an int.
    return std::visit([](const auto& x) { return json(x); }, v);
}

// A missing key gives an empty set, but a single bad entry refuses the whole message; entries are
// not skipped.
Props props(const json& j, const char* key) {
    Props out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_object()) bad(std::string("\"") + key + "\" is not an object");
    if (it->size() > 16) bad("too many properties");
    for (auto p = it->begin(); p != it->end(); ++p) {
        if (p.key().empty() || p.key().size() > kMaxNameLength) bad("bad property name");
        if (!p.value().is_string()) bad("a property value is not a text");
        const auto& s = p.value().get_ref<const std::string&>();
        if (s.size() > kMaxNameLength) bad("property value too long");
        out.emplace(p.key(), s);
    }
    return out;
}

std::vector<std::string> names(const json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end()) return out;
    if (!it->is_array() || it->size() > 16) bad(std::string("\"") + key + "\" is not a short list");
    for (const auto& e : *it) {
        if (!e.is_string() || e.get_ref<const std::string&>().size() > kMaxNameLength)
            bad("bad name in list");
        out.push_back(e.get<std::string>());
    }
    return out;
}

json roomJson(const RoomState& r) {
    // Every inner list is a pair starting with a text, which is what makes the library build an
    // object and not an array.
    json j{{"r", r.name},  {"max", r.maxPlayers}, {"vis", r.visible}, {"open", r.open},
           {"p", r.props}, {"lp", r.lobbyProps},  {"pl", r.players},  {"ms", r.master}};
    if (!r.scene.empty()) j["s"] = r.scene;
    return j;
}

// A room with only a name is accepted: two players at most, visible, open, with no properties,
// players or scene. Inside a room "s" is the scene, while at the top level of a message it is the
// player number.
RoomState roomFrom(const json& j) {
    if (!j.is_object()) bad("\"room\" is not an object");
    RoomState r;
    r.name = name(j, "r", true, false);
    r.maxPlayers = integer(j, "max", 2);
    r.visible = flag(j, "vis", true);
    r.open = flag(j, "open", true);
    r.props = props(j, "p");
    r.lobbyProps = names(j, "lp");
    auto pl = j.find("pl");
    if (pl != j.end()) {
        if (!pl->is_array() || pl->size() > 8) bad("bad player list");
        for (const auto& p : *pl)
            r.players.push_back(integer(p));
    }
    r.master = integer(j, "ms", 0);
    r.scene = name(j, "s", false, true);
    return r;
}

} // namespace

const char* kindWord(Kind k) {
    for (const auto& e : kKinds)
        if (e.kind == k) return e.word;
    return "closed";
}

std::string encode(const Message& m) {
    json j;
    j["k"] = kindWord(m.kind);
    switch (m.kind) {
    case Kind::Hello:
        j["v"] = m.text;
        if (!m.name.empty()) j["id"] = m.name;
        if (!m.ticket.empty()) j["pt"] = m.ticket;
        break;
    case Kind::JoinRandom:
        if (!m.filter.empty()) j["f"] = m.filter;
        if (m.code != 0) j["m"] = m.code;
        break;
    case Kind::Create:
        j["r"] = m.text;
        j["o"] = json{{"vis", m.options.visible},
                      {"open", m.options.open},
                      {"max", m.options.maxPlayers},
                      {"p", m.options.props},
                      {"lp", m.options.lobbyProps}};
        break;
    case Kind::Join:
        j["r"] = m.text;
        if (!m.ticket.empty()) j["tk"] = m.ticket;
        break;
    case Kind::Redirect:
        j["r"] = m.text;
        j["at"] = m.name;
        j["tk"] = m.ticket;
        break;
    case Kind::SetRoom:
        // Only the flags being changed are written, and decode() takes a key's presence as the
        // wish to change it. A text with "open" false and no "vis" gives setOpen true and
        // setVisible false; options.visible is then just the fallback.
        if (m.setVisible) j["vis"] = m.options.visible;
        if (m.setOpen) j["open"] = m.options.open;
        break;
    case Kind::Call: {
        j["e"] = m.text;
        j["n"] = m.name;
        j["t"] = m.target == Target::All ? "all" : "others";
        json a = json::array();
        for (const auto& v : m.args)
            a.push_back(toJson(v));
        j["a"] = std::move(a);
        break;
    }
    case Kind::Scene:
        j["sc"] = m.text;
        break;
    case Kind::Owner:
        j["e"] = m.text;
        j["o"] = m.code;
        break;
    case Kind::Anim: {
        j["e"] = m.text;
        // An object holds each name once, so a name repeated in params keeps its last value; its
        // keys come back sorted, not in the order sent.
        json a = json::object();
        for (const auto& [n, v] : m.params)
            a[n] = toJson(v);
        j["a"] = std::move(a);
        break;
    }
    case Kind::Joined:
        j["room"] = roomJson(m.room);
        break;
    case Kind::RandomFailed:
    case Kind::JoinFailed:
    case Kind::CreateFailed:
        j["c"] = m.code;
        j["m"] = m.text;
        break;
    case Kind::Entered:
    case Kind::Left:
    case Kind::RoomChanged:
        j["room"] = roomJson(m.room);
        break;
    // Kinds such as Leave carry nothing beyond their word and perhaps the player number.
    default:
        break;
    }
    if (m.player != 0) j["s"] = m.player;
    // Compact, on one line. With the replace handler, bytes that are not valid UTF-8 become the
    // replacement character, where the default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<Message> decode(std::string_view text, std::string& error) {
    // Checked before parsing, so an oversized text costs no parsing work.
    if (text.size() > kMaxMessageBytes) {
        error = "message over " + std::to_string(kMaxMessageBytes) + " bytes";
        return std::nullopt;
    }
    // The last argument turns exceptions off; malformed text gives a discarded value instead.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        error = "malformed JSON";
        return std::nullopt;
    }
    try {
        if (!j.is_object()) bad("not an object");
        const auto& k = field(j, "k");
        if (!k.is_string()) bad("\"k\" is not a text");
        const auto& word = k.get_ref<const std::string&>();
        Message m;
        bool known = false;
        for (const auto& e : kKinds)
            if (word == e.word) {
                m.kind = e.kind;
                known = true;
            }
        if (!known) bad("unknown message kind " + printableWord(word));
        m.player = integer(j, "s", 0);
        switch (m.kind) {
        case Kind::Hello:
            m.text = name(j, "v", true, true);
            m.name = name(j, "id", false, false);
            // This ticket may be longer than a name, hence longText(); the one in Join keeps to
            // the name limit.
            m.ticket = longText(j, "pt", kMaxPassBytes);
            break;
        case Kind::JoinRandom:
            m.filter = props(j, "f");
            m.code = integer(j, "m", 0);
            break;
        case Kind::Create: {
            m.text = name(j, "r", false, true);
            auto o = j.find("o");
            if (o != j.end()) {
                if (!o->is_object()) bad("\"o\" is not an object");
                m.options.visible = flag(*o, "vis", true);
                m.options.open = flag(*o, "open", true);
                m.options.maxPlayers = integer(*o, "max", 2);
                m.options.props = props(*o, "p");
                m.options.lobbyProps = names(*o, "lp");
            }
            break;
        }
        case Kind::Join:
            m.text = name(j, "r");
            m.ticket = name(j, "tk", false, false);
            break;
        case Kind::Redirect:
            m.text = name(j, "r");
            m.name = name(j, "at");
            m.ticket = name(j, "tk");
            break;
        case Kind::SetRoom:
            m.setVisible = j.contains("vis");
            m.setOpen = j.contains("open");
            m.options.visible = flag(j, "vis", true);
            m.options.open = flag(j, "open", true);
            break;
        case Kind::Call: {
            m.text = name(j, "e");
            m.name = name(j, "n");
            // name() returns a temporary; binding it to a const reference keeps it alive to the
            // end of this block.
            const auto& t = name(j, "t");
            if (t == "all")
                m.target = Target::All;
            else if (t == "others")
                m.target = Target::Others;
            else
                bad("unknown target " + printableWord(t));
            auto a = j.find("a");
            if (a != j.end()) {
                if (!a->is_array()) bad("\"a\" is not a list");
                // Limited before reserve(), so the count in the message cannot ask for more than
                // kMaxCallArgs places.
                if (a->size() > kMaxCallArgs) bad("more than " + std::to_string(kMaxCallArgs) + " arguments");
                m.args.reserve(a->size());
                for (const auto& v : *a)
                    m.args.push_back(value(v));
            }
            break;
        }
        case Kind::Scene:
            m.text = name(j, "sc");
            break;
        case Kind::Owner:
            m.text = name(j, "e");
            // Has no fallback: encode() writes it even when it is 0, so a missing one means a
            // malformed message.
            m.code = integer(field(j, "o"));
            break;
        case Kind::Anim: {
            m.text = name(j, "e");
            const auto& a = field(j, "a");
            if (!a.is_object() || a.size() > kMaxCallArgs) bad("\"a\" is not a short object");
            for (auto p = a.begin(); p != a.end(); ++p) {
                if (p.key().empty() || p.key().size() > kMaxNameLength) bad("bad parameter name");
                m.params.emplace_back(p.key(), value(p.value()));
            }
            break;
        }
        case Kind::Joined:
        case Kind::Entered:
        case Kind::Left:
        case Kind::RoomChanged:
            m.room = roomFrom(field(j, "room"));
            break;
        case Kind::RandomFailed:
        case Kind::JoinFailed:
        case Kind::CreateFailed: {
            m.code = integer(j, "c", 0);
            auto t = j.find("m");
            // The text only explains the failure, so one of the wrong type is ignored, not
            // refused.
            if (t != j.end() && t->is_string()) m.text = t->get<std::string>();
            break;
        }
        default:
            break;
        }
        return m;
    } catch (const ShapeError& e) {
        error = e.what;
    } catch (const json::exception& e) {
        // The library's own exceptions end here as well, so neither kind leaves decode().
        error = std::string("bad message: ") + e.what();
    }
    return std::nullopt;
}

} // namespace rooms

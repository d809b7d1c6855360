// Reply of every back-end call, and the typed cells rows are made of.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

using Json = nlohmann::json;

// Tokens handed out by a login or sign-up. Kept apart from the JSON body so that logging or showing a
// reply never shows them; it has no text form on purpose.
class Secret {
  public:
    Secret() = default;
    explicit Secret(std::string v) : v_(std::move(v)) {}
    bool empty() const { return v_.empty(); }
    const std::string& reveal() const { return v_; }

  private:
    std::string v_;
};

struct Tokens {
    Secret session; // for the calls of this run
    Secret refresh; // kept on the device for the next token login
};

// What every call answers. `status` is the status code text ("200", "201", "204", "400", "401", "403",
// "404", "405", "409", "410", "412", "413", "429"); `error` an error name such as
// "GoneResourceException", "BadUnauthorizedException", "UndefinedUnauthorizedException", "BadPlayer",
// "DuplicatedParameterException" (empty on success); `json` the body: "rows", "row", "Responses",
// "elements", "inDate", "utcTime", ... as each call documents.
struct Reply {
    bool success = false;
    std::string status;
    std::string error;
    std::string message;
    Json json = Json::object();
    Tokens tokens; // set by successful logins and sign-ups only

    bool ok() const { return success; }
    // The status and the error name, as the logs show a reply ("401 BadUnauthorizedException"): never
    // the message or the body, which may carry private data.
    std::string statusLine() const { return error.empty() ? status : status + " " + error; }
    static Reply okWith(Json body, std::string status = "200");
    static Reply fail(std::string status, std::string message, std::string error = {});
    // "429": `why`, and when to try again, in the message ("try again in 3 s") and in the body
    // ("retryAfterMs"), so that a client waits that long instead of trying again at once.
    static Reply tooMany(const std::string& why, std::chrono::milliseconds retryAfter);
};

// A page of a list reply ("rows" with "next" when more follow) holds rows up to this many bytes as
// sent, past its first row: 16 of the largest public rows, a few milliseconds on a slow line, and a
// bound on what one short request can make the server send.
inline constexpr std::size_t kMaxListReplyBytes = 64 * 1024;

// A plain value sent to the service: a number or a text.
using Value = std::variant<std::int64_t, std::string>;

// Typed cells as rows carry them: {"N": "12"} for numbers, {"S": "text"} for texts.
Json cellN(std::int64_t v);
Json cellS(std::string_view v);
Json cellOf(const Value& v);
// The text of a typed cell whatever its tag (the single member's value as text); a bare string or
// number is taken as is. Empty when the cell is missing or null.
std::string cellText(const Json& cell);
// The cell's text as a 32-bit integer; nullopt when it is not a whole decimal number in range.
std::optional<std::int32_t> cellInt(const Json& cell);
// The column's cell of a row object (`row[column]`), as text / int; missing columns read "" / nullopt.
std::string columnText(const Json& row, std::string_view column);
std::optional<std::int32_t> columnInt(const Json& row, std::string_view column);

// The rows of a read reply: "rows" when present, else the first element of "row" (or "row" itself
// when it is an object); empty when neither.
std::vector<Json> replyRows(const Reply& r);

} // namespace backend

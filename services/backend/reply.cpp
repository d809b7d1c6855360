#include "services/backend/reply.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace backend {

Reply Reply::okWith(Json body, std::string status) {
    Reply r;
    r.success = true;
    r.status = std::move(status);
    r.json = std::move(body);
    return r;
}

Reply Reply::fail(std::string status, std::string message, std::string error) {
    Reply r;
    r.success = false;
    r.status = std::move(status);
    r.message = std::move(message);
    r.error = std::move(error);
    return r;
}

Reply Reply::tooMany(const std::string& why, std::chrono::milliseconds retryAfter) {
    const std::int64_t ms = std::max<std::int64_t>(1, retryAfter.count());
    const std::int64_t seconds = (ms + 999) / 1000;
    Reply r =
        fail("429", why + ", try again in " + std::to_string(seconds) + " s", "TooManyRequestsException");
    r.json["retryAfterMs"] = ms;
    return r;
}

// Built member by member: an initializer list would copy every value once more.
Json cellN(std::int64_t v) {
    Json j(Json::value_t::object);
    j.emplace("N", std::to_string(v));
    return j;
}
Json cellS(std::string_view v) {
    Json j(Json::value_t::object);
    j.emplace("S", std::string(v));
    return j;
}
Json cellOf(const Value& v) {
    if (const auto* n = std::get_if<std::int64_t>(&v)) return cellN(*n);
    return cellS(std::get<std::string>(v));
}

std::string cellText(const Json& cell) {
    const Json* v = &cell;
    if (cell.is_object()) {
        if (cell.size() != 1) return {};
        v = &cell.begin().value();
    } else if (cell.is_array()) {
        if (cell.empty()) return {};
        v = &cell.front();
    }
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    return {};
}

std::optional<std::int32_t> cellInt(const Json& cell) {
    const std::string t = cellText(cell);
    std::int32_t out = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    if (t.empty() || ec != std::errc{} || p != t.data() + t.size()) return std::nullopt;
    return out;
}

std::string columnText(const Json& row, std::string_view column) {
    if (!row.is_object()) return {};
    auto it = row.find(std::string(column));
    return it == row.end() ? std::string{} : cellText(*it);
}

std::optional<std::int32_t> columnInt(const Json& row, std::string_view column) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find(std::string(column));
    if (it == row.end()) return std::nullopt;
    return cellInt(*it);
}

std::vector<Json> replyRows(const Reply& r) {
    std::vector<Json> out;
    if (!r.json.is_object()) return out;
    if (auto it = r.json.find("rows"); it != r.json.end() && it->is_array()) {
        for (const auto& e : *it)
            out.push_back(e);
    } else if (auto row = r.json.find("row"); row != r.json.end()) {
        if (row->is_array() && !row->empty())
            out.push_back(row->front());
        else if (row->is_object())
            out.push_back(*row);
    }
    return out;
}

} // namespace backend

/*
 * Turns names, values and parameter marks into the forms a database driver takes, working on the
 * text alone without parsing the SQL.
 */
#include "services/backend/sql.h"

#include <cctype>

namespace backend::sql {

std::string ident(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // A quote inside the name is doubled so it can't end the identifier early: a"b becomes
        // "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Stmt& Stmt::bind(int i, const Value& v) {
    // Anything but an integer must hold a string, or std::get throws.
    if (const auto* n = std::get_if<std::int64_t>(&v)) return bind(i, *n);
    return bind(i, std::string_view(std::get<std::string>(v)));
}

std::string numberedMarks(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 16);
    int next = 0;
    char quote = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            out += c;
            if (c == quote) quote = 0; // a doubled quote closes and reopens: the same text goes on
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        int n = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            n = n * 10 + (s[j++] - '0');
        // A bare mark takes one more than the highest number so far, as in SQLite: "?3, ?, ?1"
        // gives "$3, $4, $1".
        if (j == i + 1)
            n = ++next;
        else
            next = std::max(next, n);
        out += '$';
        out += std::to_string(n);
        // Stops on the mark's last character, as the loop's ++i then moves past it.
        i = j - 1;
    }
    return out;
}

} // namespace backend::sql

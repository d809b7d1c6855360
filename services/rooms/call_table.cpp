/*
 * Looks up a relayed call by name and runs its handler once the received arguments match the
 * handler's parameter kinds in number and type. The kinds come from the index of the variant each
 * argument is held in, and the log texts are built from them too.
 */
#include "services/rooms/call_table.h"

namespace rooms {

ValueKind kindOf(const Value& v) {
    // Needs ValueKind's enumerators in the same order as Value's alternatives.
    return static_cast<ValueKind>(v.index());
}

const char* kindName(ValueKind k) {
    switch (k) {
    case ValueKind::Int:
        return "int";
    case ValueKind::Float:
        return "float";
    case ValueKind::Bool:
        return "bool";
    case ValueKind::Text:
        return "text";
    }
    return "?";
}

CallTable::Result CallTable::invoke(Relayed* self, std::string_view name, const Args& args,
                                    Sender from) const {
    auto it = table_.find(std::string(name));
    if (it == table_.end()) return Result::NoHandler;
    const Entry& e = it->second;
    // The count is compared first, so e.kinds[i] below stays in range. Kinds must match exactly:
    // an int is not accepted for a float.
    if (e.kinds.size() != args.size()) return Result::BadArgs;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (kindOf(args[i]) != e.kinds[i]) return Result::BadArgs;
    e.run(self, args, from);
    return Result::Done;
}

bool CallTable::has(std::string_view name) const {
    return table_.count(std::string(name)) != 0;
}

std::string CallTable::signature(std::string_view name) const {
    auto it = table_.find(std::string(name));
    if (it == table_.end()) return {};
    std::string out;
    for (auto k : it->second.kinds) {
        if (!out.empty()) out += ", ";
        out += kindName(k);
    }
    return out.empty() ? "no arguments" : out;
}

std::string describe(const Args& args) {
    std::string out;
    for (const auto& a : args) {
        if (!out.empty()) out += ", ";
        out += kindName(kindOf(a));
    }
    return out.empty() ? "no arguments" : out;
}

} // namespace rooms

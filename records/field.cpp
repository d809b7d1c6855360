/*
 * Finds, reads and writes record members by name through the record's constant field table. A
 * lookup turns the name into a FieldEntry, whose accessor gives the member's address and whose
 * kind decides the type that address is cast to, so the kind must match the member's real type.
 */
#include "records/field.h"

namespace Vaultmere {

// Binary search over byName, which holds positions in fields sorted by name; fields itself stays
// in declaration order. lower_bound gives the first name not less than the wanted one, hence the
// equality test afterwards.
const FieldEntry* RecordInfo::find(std::string_view name) const {
    auto it = std::lower_bound(byName.begin(), byName.end(), name,
                               [&](std::uint16_t i, std::string_view n) { return fields[i].name < n; });
    if (it == byName.end() || fields[*it].name != name) return nullptr;
    return &fields[*it];
}

std::string_view describe(FieldError e) {
    switch (e) {
    case FieldError::None:
        return "ok";
    case FieldError::UnknownName:
        return "no field of that name";
    case FieldError::WrongKind:
        return "field holds another kind of value";
    }
    return "unknown field error";
}

namespace {
FieldValue read(const FieldEntry& f, const void* record) {
    void* p = f.at(const_cast<void*>(record));
    switch (f.kind) {
    case FieldKind::Int:
        return *static_cast<Int*>(p);
    case FieldKind::Bool:
        return *static_cast<bool*>(p);
    case FieldKind::Text:
        return *static_cast<Text*>(p);
    }
    return Int{0};
}
} // namespace

FieldResult<FieldValue> getField(const RecordInfo& info, const void* record, std::string_view name) {
    const FieldEntry* f = info.find(name);
    // The value beside an error is only a filler, Int 0, so check the error first.
    if (!f) return {FieldValue{}, FieldError::UnknownName};
    return {read(*f, record), FieldError::None};
}

FieldError setField(const RecordInfo& info, void* record, std::string_view name, const FieldValue& value) {
    const FieldEntry* f = info.find(name);
    if (!f) return FieldError::UnknownName;
    void* p = f->at(record);
    switch (f->kind) {
    case FieldKind::Int:
        // The value must hold exactly the field's kind: an Int offered to a Bool field gives
        // WrongKind and leaves the field unchanged.
        if (auto* v = std::get_if<Int>(&value)) return *static_cast<Int*>(p) = *v, FieldError::None;
        break;
    case FieldKind::Bool:
        if (auto* v = std::get_if<bool>(&value)) return *static_cast<bool*>(p) = *v, FieldError::None;
        break;
    case FieldKind::Text:
        if (auto* v = std::get_if<Text>(&value)) return *static_cast<Text*>(p) = *v, FieldError::None;
        break;
    }
    return FieldError::WrongKind;
}

std::string debugText(const RecordInfo& info, const void* record) {
    std::string out = "[";
    out += info.tag;
    out += "]";
    bool first = true;
    for (const FieldEntry& f : info.fields) {
        out += first ? " " : ", ";
        first = false;
        out += f.name;
        out += ": ";
        FieldValue v = read(f, record);
        if (auto* i = std::get_if<Int>(&v))
            out += std::to_string(*i);
        else if (auto* b = std::get_if<bool>(&v))
            out += *b ? "true" : "false";
        else
            out += std::get<Text>(v);
    }
    return out;
}

} // namespace Vaultmere

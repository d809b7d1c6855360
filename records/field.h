// Run-time access to the fields of a save record.
//
// Every save record lists its fields once, as an X-macro (records/field_lists.h). That list declares the
// members and builds a constant table of FieldEntry, which the JSON codec, the debug text form and the
// lookup by a name built at run time ("liv" + 3, "E" + "cLi" + 3) all walk. A name that is not in the table
// is reported as an error value; nothing throws.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Vaultmere {

using Int = std::int32_t;
using Text = std::string;

enum class FieldKind { Int, Bool, Text };

// One field of a record: its file key, its kind and where it lives in an object of the record.
struct FieldEntry {
    std::string_view name;
    FieldKind kind;
    void* (*at)(void* record); // address of the member inside the record object
};

// The field table of one record class, in declaration order, with an index sorted by name.
struct RecordInfo {
    std::string_view tag; // debug text tag, e.g. "SoundData" for "[SoundData] bgm: 1, sfx: 1"
    std::span<const FieldEntry> fields;
    std::span<const std::uint16_t> byName;

    const FieldEntry* find(std::string_view name) const;
};

// A save record is any class that publishes its table as `static const RecordInfo& info()`.
template <class R>
concept SaveRecord = requires {
    { R::info() } -> std::same_as<const RecordInfo&>;
};

enum class FieldError { None, UnknownName, WrongKind };
std::string_view describe(FieldError e);

using FieldValue = std::variant<Int, bool, Text>;

// The value of a lookup by name, or why there is none.
template <class T> struct FieldResult {
    T value{};
    FieldError error = FieldError::None;

    bool ok() const { return error == FieldError::None; }
    explicit operator bool() const { return ok(); }
    const T& operator*() const { return value; }
    T valueOr(T fallback) const { return ok() ? value : fallback; }
};

// Type-erased core, used by the templates below.
FieldResult<FieldValue> getField(const RecordInfo& info, const void* record, std::string_view name);
FieldError setField(const RecordInfo& info, void* record, std::string_view name, const FieldValue& value);
std::string debugText(const RecordInfo& info, const void* record);

template <SaveRecord R> FieldResult<FieldValue> getField(const R& r, std::string_view name) {
    return getField(R::info(), &r, name);
}
template <SaveRecord R> FieldError setField(R& r, std::string_view name, const FieldValue& v) {
    return setField(R::info(), &r, name, v);
}

namespace detail {
template <class T, SaveRecord R> FieldResult<T> getAs(const R& r, std::string_view name) {
    auto f = getField(r, name);
    if (!f) return {T{}, f.error};
    if (auto* v = std::get_if<T>(&f.value)) return {*v, FieldError::None};
    return {T{}, FieldError::WrongKind};
}
} // namespace detail

template <SaveRecord R> FieldResult<Int> getInt(const R& r, std::string_view name) {
    return detail::getAs<Int>(r, name);
}
template <SaveRecord R> FieldResult<bool> getBool(const R& r, std::string_view name) {
    return detail::getAs<bool>(r, name);
}
template <SaveRecord R> FieldResult<Text> getText(const R& r, std::string_view name) {
    return detail::getAs<Text>(r, name);
}
template <SaveRecord R> FieldError setInt(R& r, std::string_view name, Int v) {
    return setField(r, name, FieldValue{v});
}
template <SaveRecord R> FieldError setBool(R& r, std::string_view name, bool v) {
    return setField(r, name, FieldValue{v});
}
template <SaveRecord R> FieldError setText(R& r, std::string_view name, Text v) {
    return setField(r, name, FieldValue{std::move(v)});
}

// "[Tag] name: value, name: value, ..." in declaration order.
template <SaveRecord R> std::string debugText(const R& r) {
    return debugText(R::info(), &r);
}

// Building blocks of the generated tables (records.cpp).
namespace detail {
template <class T> constexpr FieldKind kindOf();
template <> constexpr FieldKind kindOf<Int>() {
    return FieldKind::Int;
}
template <> constexpr FieldKind kindOf<bool>() {
    return FieldKind::Bool;
}
template <> constexpr FieldKind kindOf<Text>() {
    return FieldKind::Text;
}

// R is the record class, L the class that declares the member (R itself, or ToyStatSd for the toy records).
template <class R, class L, class T, T L::*M> void* memberAt(void* record) {
    return &(static_cast<R*>(record)->*M);
}

template <std::size_t N>
constexpr std::array<std::uint16_t, N> sortedByName(const std::array<FieldEntry, N>& fields) {
    std::array<std::uint16_t, N> idx{};
    for (std::size_t i = 0; i < N; ++i)
        idx[i] = static_cast<std::uint16_t>(i);
    std::sort(idx.begin(), idx.end(),
              [&](std::uint16_t a, std::uint16_t b) { return fields[a].name < fields[b].name; });
    return idx;
}

template <std::size_t N>
constexpr bool namesUnique(const std::array<FieldEntry, N>& fields, const std::array<std::uint16_t, N>& idx) {
    for (std::size_t i = 1; i < N; ++i)
        if (fields[idx[i - 1]].name == fields[idx[i]].name) return false;
    return true;
}
} // namespace detail

} // namespace Vaultmere

// The save-file format: the standard Base64 (with "=" padding, one run, no line breaks) of the UTF-8 of a
// compact JSON object holding one member per record field, in declaration order.
//
//   SoundSd{}  ->  {"bgm":1,"sfx":1}  ->  eyJiZ20iOjEsInNmeCI6MX0=
//
// Reading is tolerant where the format allows it: white space inside the Base64 is skipped, members may
// come in any order, unknown members are ignored and missing ones keep the record's defaults. A member of
// the wrong kind (text for a number, a fraction, a number beyond 32 bits) makes the whole file damaged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/field.h"

namespace Vaultmere {

std::string base64Encode(std::string_view bytes);
// Skips space, tab, CR and LF; nullopt for any other character outside the alphabet or bad padding.
std::optional<std::string> base64Decode(std::string_view text);

std::string toJson(const RecordInfo& info, const void* record);
// Fills `record` from a JSON object; on failure returns false and says why in `error` (the record may then
// be partly written).
bool fromJson(const RecordInfo& info, void* record, std::string_view json, std::string& error);

enum class DecodeOutcome {
    Ok,      // the record was read
    Empty,   // nothing but white space: the caller keeps the defaults and says nothing
    Damaged, // not Base64, not UTF-8, not a JSON object, or a member of the wrong kind
};

std::string encodeFile(const RecordInfo& info, const void* record);
DecodeOutcome decodeFile(const RecordInfo& info, void* record, std::string_view fileText, std::string& error);

template <SaveRecord R> std::string toJson(const R& r) {
    return toJson(R::info(), &r);
}
template <SaveRecord R> std::string encodeFile(const R& r) {
    return encodeFile(R::info(), &r);
}

} // namespace Vaultmere

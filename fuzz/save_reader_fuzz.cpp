// The save reader on arbitrary file contents: it never crashes, and whatever it reads writes back to a
// file that reads as the same record. The first byte picks the record type; the rest is the file, or
// (odd first byte) the JSON inside the Base64, so the fuzzer reaches the JSON reader directly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/codec.h"
#include "records/records.h"

namespace {

template <class R> void readBack(std::string_view text, bool json) {
    R r{};
    std::string error;
    bool ok = json ? Vaultmere::fromJson(R::info(), &r, text, error)
                   : Vaultmere::decodeFile(R::info(), &r, text, error) == Vaultmere::DecodeOutcome::Ok;
    if (!ok) return;
    R again{};
    if (Vaultmere::decodeFile(R::info(), &again, Vaultmere::encodeFile(R::info(), &r), error) !=
            Vaultmere::DecodeOutcome::Ok ||
        !(again == r))
        std::abort(); // a record read once must survive its own save
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool json = data[0] & 1;
    switch ((data[0] >> 1) % 8) {
    case 0:
        readBack<Vaultmere::GameSd>(text, json);
        break;
    case 1:
        readBack<Vaultmere::ChartSd>(text, json);
        break;
    case 2:
        readBack<Vaultmere::CastleSd>(text, json);
        break;
    case 3:
        readBack<Vaultmere::ShopSd>(text, json);
        break;
    case 4:
        readBack<Vaultmere::GuildSd>(text, json);
        break;
    case 5:
        readBack<Vaultmere::SoundSd>(text, json);
        break;
    case 6:
        readBack<Vaultmere::ToyStatSd>(text, json);
        break;
    default:
        readBack<Vaultmere::ToyPuppet>(text, json);
        break;
    }
    return 0;
}

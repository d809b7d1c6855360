// The back end's request parser on any bytes: it never crashes, and a request it accepts says the same
// once written out again and read back (what the server answers is what the client meant).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/backend/net_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<std::uint64_t> id;
    std::string error;
    auto request = backend::wire::decodeRequest(text, id, error);
    if (!request) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (!id) std::abort();
    const std::string again = backend::wire::encodeRequest(*id, *request);
    std::optional<std::uint64_t> id2;
    auto back = backend::wire::decodeRequest(again, id2, error);
    if (!back || id2 != id || back->op != request->op || back->session != request->session ||
        back->args != request->args)
        std::abort();
    return 0;
}

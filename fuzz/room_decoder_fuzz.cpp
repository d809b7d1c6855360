// The relay's message decoder on arbitrary text: it never crashes, refuses with a short printable
// reason, and what it accepts encodes to text it accepts again as the same kind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/rooms/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto m = rooms::decode(text, error);
    if (!m) {
        if (error.empty() || error.size() > 300) std::abort(); // the reason goes into the server's log
        for (char c : error)
            if (c == '\n' || c == '\r' || c == '\0') std::abort();
        return 0;
    }
    auto again = rooms::decode(rooms::encode(*m), error);
    if (!again || again->kind != m->kind || again->text != m->text || again->args.size() != m->args.size())
        std::abort();
    return 0;
}

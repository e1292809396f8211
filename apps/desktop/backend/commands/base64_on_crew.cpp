/*
 * Decodes Base64 text into one buffer, and splits texts of 256 KiB or more among the crew. The
 * buffer gets its full size before the tasks start, and each task writes its own range of it, so
 * the tasks share only the refusal flag.
 */
#include "apps/desktop/backend/commands/base64_on_crew.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "core/base64.h"

namespace tarvek::backend {

namespace {

// Below this, one thread decodes faster than a crew is woken.
constexpr std::size_t smallest_shared_text = 256 * 1024;

}  // namespace

bool base64_decode_on(TaskCrew& crew, std::string_view text, core::SecretBuffer& out) {
    if (crew.size() < 2 || text.size() < smallest_shared_text) return core::base64_decode_into(text, out);
    out.clear();
    const auto size = core::base64_decoded_size(text);
    if (!size) return false;
    out.resize_to_fill(*size);  // every byte is decoded into
    const std::size_t groups = text.size() / 4;
    // Rounded up, so the shares cover every group: 65,537 groups on 4 threads give three parts of
    // 16,385 and a last one of 16,382.
    const std::size_t share = (groups + crew.size() - 1) / crew.size();
    std::atomic<bool> refused = false;
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    crew.run(crew.size(), [&](std::size_t i) {
        const std::size_t first = std::min(i * share, groups);
        const std::size_t last = std::min(first + share, groups);
        if (first == last) return;
        const bool final_part = last == groups;
        if (!core::base64_decode_part(text.substr(first * 4, (last - first) * 4), final_part, bytes + first * 3))
            refused = true;
    });
    if (!refused) return true;
    out.clear();
    return false;
}

}  // namespace tarvek::backend

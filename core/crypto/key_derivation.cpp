#include "core/crypto/key_derivation.h"

#include <argon2.h>
#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <string>

namespace tarvek::core {
namespace {

// libargon2 capitalises its messages ("Salt is too short"); our error texts use the lower-case wording.
std::string refusal_text(int code) {
    std::string text = argon2_error_message(code);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

constexpr std::size_t huge_page = std::size_t{2} * 1024 * 1024;

// The 64 MiB of blocks on huge pages (whole ones, on their boundary, else the ends are 4 KiB pages):
// faulting them in 4 KiB at a time costs a third more on a virtual machine (BM_DeriveKey: 146 ms, 191 ms
// without). The advice is a hint only. libargon2 wipes the blocks before it hands them back.
int allocate_blocks(std::uint8_t** memory, std::size_t bytes) {
    const std::size_t size = (bytes + huge_page - 1) / huge_page * huge_page;
    *memory = static_cast<std::uint8_t*>(std::aligned_alloc(huge_page, size));
    if (*memory == nullptr) return ARGON2_MEMORY_ALLOCATION_ERROR;
    (void)::madvise(*memory, size, MADV_HUGEPAGE);
    return ARGON2_OK;
}

void release_blocks(std::uint8_t* memory, std::size_t) { std::free(memory); }

}  // namespace

CoreResult<Key> derive_key(std::string_view password, std::span<const std::uint8_t> salt) {
    // The context holds 32-bit lengths; longer inputs must be refused before they are truncated.
    constexpr std::size_t max_length = std::numeric_limits<std::uint32_t>::max();
    if (salt.size() > max_length) return make_unexpected(key_derivation_error(refusal_text(ARGON2_SALT_TOO_LONG)));
    if (password.size() > max_length) return make_unexpected(key_derivation_error(refusal_text(ARGON2_PWD_TOO_LONG)));

    Key key;
    argon2_context context{};
    context.out = key.bytes().data();
    context.outlen = key_size;
    // libargon2 only writes to the password when ARGON2_FLAG_CLEAR_PASSWORD is set, which we never set.
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(salt.data());
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.t_cost = argon2_passes;
    context.m_cost = argon2_memory_kib;
    context.lanes = argon2_lanes;
    // The lanes are independent within each slice, so libargon2 fills them on two threads of its own that
    // end before argon2_ctx returns; the key is the same as with one.
    context.threads = argon2_lanes;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    context.allocate_cbk = allocate_blocks;
    context.free_cbk = release_blocks;

    const int code = argon2_ctx(&context, Argon2_id);
    if (code != ARGON2_OK) return make_unexpected(key_derivation_error(refusal_text(code)));
    return key;
}

}  // namespace tarvek::core

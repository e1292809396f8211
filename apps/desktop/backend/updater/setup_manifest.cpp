/*
 * Downloads the manifest and its detached signature into memory, checks the signature over the raw
 * bytes, and then parses the line into a SetupManifest. fetch_setup_manifest runs the network and
 * signature steps, while read_setup_manifest is a plain parser that needs neither. The helpers
 * below are strict, so a size or a digest has just one accepted spelling. The first failure ends
 * the work and comes back as text for the user.
 */
#include "apps/desktop/backend/updater/setup_manifest.h"

#include <charconv>
#include <span>
#include <vector>

#include "apps/desktop/backend/updater/https_get.h"
#include "apps/desktop/backend/updater/update_signature.h"

namespace tarvek::backend {

namespace {

// The longest line the parser accepts is 16 + 64 + 20 + 64 characters plus three spaces and a line
// feed, 168 bytes, well under this limit.
constexpr std::size_t max_manifest_size = 1024;
constexpr std::size_t max_signature_size = 4096;
constexpr std::size_t max_version_size = 64;

using Failure = core::Unexpected<std::string>;

Failure fail(std::string text) { return core::make_unexpected(std::move(text)); }

// Keeps empty fields, so a doubled space changes the field count: "a  b" gives "a", "" and "b".
// The views point into line, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto space = line.find(' ', start);
        // For the last field space is npos; npos - start is still at least the rest of the line,
        // and substr clips it.
        fields.push_back(line.substr(start, space - start));
        if (space == std::string_view::npos) return fields;
        start = space + 1;
    }
}

bool is_version_text(std::string_view text) {
    if (text.empty() || text.size() > max_version_size) return false;
    // Bytes outside ASCII fail either way: negative where char is signed, above '~' where it is
    // not.
    for (const char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

bool read_size(std::string_view text, std::uint64_t& size) {
    // "0" alone passes, "0100" does not.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    // from_chars takes no sign for an unsigned type and reports 2^64 or more as an error; the end
    // check refuses leftovers, as in "10x".
    return error == std::errc() && end == text.data() + text.size();
}

bool read_digest(std::string_view text, Sha256Digest& digest) {
    // Checked first, because the loop reads text[2 * i + 1] without another bounds check.
    if (text.size() != digest.size() * 2) return false;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = nibble(text[2 * i]), low = nibble(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // "a5" becomes 10 << 4 | 5, which is 165.
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

// The body of a small answer, refused past limit bytes.
core::Result<std::string, HttpsError> fetch_small(const std::string& url, const UpdaterSettings& settings,
                                                  std::size_t limit) {
    std::string body;
    auto fetched = https_get({.url = url, .limit = settings.check_limit, .ca_file = settings.ca_file},
                             [&](std::string_view piece) -> AppResult<void> {
                                 // Tested before the append, so body never grows past limit;
                                 // exactly limit bytes are still accepted.
                                 if (body.size() + piece.size() > limit)
                                     return core::make_unexpected(std::string("a resposta é grande demais"));
                                 body.append(piece);
                                 return {};
                             });
    if (!fetched) return core::make_unexpected(std::move(fetched).error());
    return body;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

AppResult<SetupManifest> read_setup_manifest(std::string_view text) {
    // A second line feed would stay in the last field and fail as a digest of 65 characters.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const auto fields = split_fields(text);
    if (fields.size() != 4 || fields[0] != setup_manifest_product)
        return fail("o manifesto não tem a forma \"tarvek-passwords VERSÃO TAMANHO SHA256\"");
    SetupManifest manifest;
    if (!is_version_text(fields[1])) return fail("a versão do manifesto não é válida");
    manifest.version = std::string(fields[1]);
    if (!read_size(fields[2], manifest.size)) return fail("o tamanho do manifesto não é um número válido");
    if (!read_digest(fields[3], manifest.sha256))
        return fail("o resumo SHA-256 do manifesto não tem 64 dígitos hexadecimais minúsculos");
    return manifest;
}

AppResult<SetupManifest> fetch_setup_manifest(const UpdaterSettings& settings) {
    auto text = fetch_small(setup_manifest_url(settings), settings, max_manifest_size);
    if (!text) return fail("Falha ao baixar o manifesto da atualização: " + text.error().text);

    constexpr const char* refused = "Assinatura da atualização inválida; nada foi instalado: ";
    auto signature = fetch_small(setup_manifest_signature_url(settings), settings, max_signature_size);
    // The parentheses build a std::string first; refused plus a literal would be a sum of two
    // pointers.
    if (!signature) return fail(refused + ("a assinatura não pôde ser baixada (" + signature.error().text + ")"));
    // The signature is checked over the bytes as received, line feed included, so text must not be
    // trimmed before this. Parsing comes after, so an unsigned line is never interpreted.
    if (auto verified = verify_update_signature(bytes_of(*text), bytes_of(*signature), settings.signing_key); !verified)
        return fail(refused + verified.error());

    auto manifest = read_setup_manifest(*text);
    if (!manifest) return fail("Manifesto da atualização inválido; nada foi instalado: " + manifest.error());
    return manifest;
}

}  // namespace tarvek::backend

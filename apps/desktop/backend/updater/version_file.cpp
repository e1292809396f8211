/*
 * Reads the version file straight from a JSON scanner, without building a tree of values. An
 * object goes through read_members, which hands the two wanted keys to read_text_member; a check
 * that nothing follows the value comes last. Scanner errors are passed up unchanged.
 */
#include "apps/desktop/backend/updater/version_file.h"

#include "core/json/json_scanner.h"

namespace tarvek::backend {

namespace {

// A text member is taken; any other value is skipped and leaves the member absent.
core::JsonStatus read_text_member(core::JsonScanner& scanner, std::optional<std::string>& member) {
    // Clearing first lets a repeated key override the earlier one: a text followed by the number 7
    // under the same key ends as absent.
    member.reset();
    if (scanner.peek() != core::JsonToken::string) return scanner.skip_value();
    std::string text;
    if (auto read = scanner.read_string(text); !read) return read;
    member = std::move(text);
    return {};
}

core::JsonStatus read_members(core::JsonScanner& scanner, VersionFile& file) {
    if (auto open = scanner.begin_object(); !open) return open;
    std::string key;
    while (true) {
        auto more = scanner.next_key(key);
        if (!more) return core::make_unexpected(std::move(more).error());
        if (!*more) return {};
        // Each branch consumes the value, even for an unwanted key, so that the scanner stands at
        // the next key when the loop comes round.
        core::JsonStatus read = key == "passwords"    ? read_text_member(scanner, file.latest_version)
                                : key == "releasedAt" ? read_text_member(scanner, file.released_at)
                                                      : scanner.skip_value();
        if (!read) return read;
    }
}

}  // namespace

core::Result<VersionFile, core::JsonError> read_version_file(std::string_view text) {
    core::JsonScanner scanner(text);
    VersionFile file;
    // A value that is not an object is still scanned, so broken JSON fails while a valid array
    // gives a file with both members absent.
    core::JsonStatus read = scanner.peek() == core::JsonToken::object ? read_members(scanner, file) : scanner.skip_value();
    if (!read) return core::make_unexpected(std::move(read).error());
    if (auto end = scanner.finish(); !end) return core::make_unexpected(std::move(end).error());
    return file;
}

}  // namespace tarvek::backend

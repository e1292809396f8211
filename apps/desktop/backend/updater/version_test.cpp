/*
 * Table-driven tests for version parsing and comparison, the short version check and the version
 * file reader, followed by direct checks of the update info JSON. Each table row pairs an input
 * with its expected result, and the loop below it adds the row's text or name to a failure
 * message. The rows record how lenient the parser is and how strict the check on published texts
 * is, so a change to either shows up here.
 */
#include "apps/desktop/backend/updater/version.h"

#include <gtest/gtest.h>

#include <string>

#include "apps/desktop/backend/updater/update_info.h"
#include "apps/desktop/backend/updater/version_file.h"

namespace tarvek::backend {
namespace {

struct VersionCase {
    const char* text;
    VersionTriple triple;
};

TEST(ParseVersion, ReadsLeniently) {
    // The two long numbers are UINT64_MAX and one more than it, the last value that fits and the
    // first that does not. 007.08.9rc shows that leading zeros are read as decimal, not octal.
    const VersionCase cases[] = {
        {"1.0.2", {1, 0, 2}},
        {"1.0.10", {1, 0, 10}},
        {"1.0", {1, 0, 0}},
        {"", {0, 0, 0}},
        {"v1.0.3", {1, 0, 3}},
        {"vvv2.1", {2, 1, 0}},
        {"V1.0.3", {0, 3, 0}},       // "V1" has no leading digit and is dropped
        {"1.2.3.4", {1, 2, 3}},
        {"1.0.2-beta", {1, 0, 2}},
        {"1.x.3", {1, 3, 0}},        // a dropped piece leaves no gap
        {"  1.4.0\t", {1, 4, 0}},
        {"\u00a01.4.0\u2003", {1, 4, 0}},  // Unicode white space
        {"1. 2.3", {1, 3, 0}},       // pieces are not trimmed
        {" v1.2", {2, 0, 0}},        // the v goes before the trim only: "v1" is dropped
        {"1.18446744073709551615.2", {1, 18446744073709551615u, 2}},
        {"1.18446744073709551616.2", {1, 2, 0}},  // too large: dropped
        {"007.08.9rc", {7, 8, 9}},
        {"...", {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.triple) << '"' << c.text << '"';
}

TEST(ParseVersion, NewerComparesNumbersInOrder) {
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"1.0.10", "1.0.2", true},  {"1.0", "1.0.2", false},   {"1.0.2", "1.0.2", false},
        {"v1.0.3", "1.0.2", true},  {"V1.0.3", "1.0.2", false}, {"1.2.3.4", "1.2.3", false},
        {"1.0.2-beta", "1.0.2", false}, {"2.0.0", "1.99.99", true}, {"1.1.0", "1.0.99", true},
        {"", "1.0.2", false},       {"0.9.9", "1.0.0", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_newer_version(c.latest, c.current), c.newer) << c.latest << " vs " << c.current;
}

TEST(ShortVersionText, IsDigitsAndDotsUpTo32Characters) {
    struct Case {
        std::string text;
        bool short_version;
    };
    // Lengths 32 and 33 test both sides of the limit. v1.0.3, 1.0.2-beta and the texts with a
    // blank or line break are refused here although parse_version reads them, because this check
    // concerns the characters that are passed on and not whether the text can be compared.
    const Case cases[] = {
        {"1.0.2", true},
        {"1.0.10", true},
        {"", true},
        {"9", true},
        {std::string(32, '1'), true},
        {std::string(33, '1'), false},
        {"1.0." + std::string(36, '3'), false},  // 40 characters
        {"v1.0.3", false},
        {"1.0.2-beta", false},
        {" 1.0.2", false},
        {"1.0.2\n", false},
        {"1.0.<script>", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_short_version_text(c.text), c.short_version) << '"' << c.text << '"';
}

// latest and released are compared only when ok is true. An empty optional means the member must
// be absent, which is a different result from a member holding an empty text.
struct FileCase {
    const char* name;
    const char* body;
    bool ok;
    std::optional<std::string> latest;
    std::optional<std::string> released;
};

TEST(VersionFile, ReadsExactlyOneValue) {
    // In other_members a nested passwords key with the value 9 sits inside an array; it must not
    // be taken, since only the keys of the outer object count. The rows that expect failure have
    // something after the value, no value at all, or text that is not complete JSON.
    const FileCase cases[] = {
        {"object", R"({"passwords":"1.0.3","releasedAt":"2026-09-12"})", true, "1.0.3", "2026-09-12"},
        {"other_members", R"({"x":[1,{"passwords":"9"}],"passwords":"1.1.0","url":"https://x/"})", true, "1.1.0", {}},
        {"array", R"(["1.0.3","2026-09-12"])", true, {}, {}},
        {"bare_text", R"("1.0.3")", true, {}, {}},
        {"number", "5", true, {}, {}},
        {"passwords_number", R"({"passwords":103})", true, {}, {}},
        {"passwords_empty", R"({"passwords":""})", true, "", {}},
        {"passwords_absent", R"({"releasedAt":"ontem"})", true, {}, "ontem"},
        {"passwords_null", R"({"passwords":null})", true, {}, {}},
        {"released_number", R"({"passwords":"1.0.3","releasedAt":20260912})", true, "1.0.3", {}},
        {"released_object", R"({"releasedAt":{"day":12}})", true, {}, {}},
        {"last_repeat_decides", R"({"passwords":"1.0.3","passwords":7})", true, {}, {}},
        {"blanks_after", "{\"passwords\":\"1.0.3\"} \t\r\n", true, "1.0.3", {}},
        {"trailing_value", R"({"passwords":"1.0.3"} {})", false, {}, {}},
        {"trailing_garbage", R"({"passwords":"1.0.3"}x)", false, {}, {}},
        {"empty", "", false, {}, {}},
        {"not_json", "<html>", false, {}, {}},
        {"cut_off", R"({"passwords":"1.0)", false, {}, {}},
    };
    for (const auto& c : cases) {
        const auto file = read_version_file(c.body);
        // This has to be an ASSERT: going on after a mismatch could read a value from a failed
        // result, or an error from a good one.
        ASSERT_EQ(file.has_value(), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_FALSE(core::json_error_text(file.error()).empty()) << c.name;
            continue;
        }
        EXPECT_EQ(file->latest_version, c.latest) << c.name;
        EXPECT_EQ(file->released_at, c.released) << c.name;
    }
}

TEST(UpdateInfo, JsonHasTheSixKeysInOrder) {
    const std::string setup = "https://u.example/downloads/Tarvek-Passwords-Setup.exe";
    // Whole texts are compared, so key order and spacing count too. 1.0.10 against 1.0.2 is a
    // telling pair, because a comparison as text would put 1.0.10 first and report no update.
    EXPECT_EQ(update_info_to_json(make_update_info("1.0.2", {.latest_version = "1.0.10", .released_at = "12/09"}, setup)),
              R"({"current_version":"1.0.2","latest_version":"1.0.10","has_update":true,)"
              R"("download_url":"https://u.example/downloads/Tarvek-Passwords-Setup.exe","release_date":"12/09","install_blocked":null})");
    // No usable version: the current one, no update, and a null date.
    EXPECT_EQ(update_info_to_json(make_update_info("1.0.2", {}, setup)),
              R"({"current_version":"1.0.2","latest_version":"1.0.2","has_update":false,)"
              R"("download_url":"https://u.example/downloads/Tarvek-Passwords-Setup.exe","release_date":null,"install_blocked":null})");
    // install_blocked is null in the results above, so the test sets it by hand. Its quotation
    // marks must come out escaped in the JSON.
    auto blocked = make_update_info("1.0.2", {.latest_version = "1.0.3", .released_at = {}}, setup);
    blocked.install_blocked = "A pasta \"x\"";
    const std::string json = update_info_to_json(blocked);
    // Taking everything from this key to the end also proves that it is the last one and that the
    // closing brace follows it.
    EXPECT_EQ(json.substr(json.find(",\"install_blocked")), R"(,"install_blocked":"A pasta \"x\""})");
    // A published empty text is kept as it is; only an absent version falls back to the current
    // one, as in the second case above.
    EXPECT_EQ(make_update_info("1.0.2", {.latest_version = "", .released_at = {}}, setup).latest_version, "");
}

}  // namespace
}  // namespace tarvek::backend

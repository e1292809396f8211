// Requests read from their own text answer exactly as when the whole text is parsed into a value
// first: same answers, same error texts, same vault in memory and on disk, whether read on one thread
// or, for a large vault, on several.
#include "apps/desktop/backend/app_result.h"
#include "apps/desktop/backend/command_payload.h"

#include <future>

#include <gtest/gtest.h>

#include "apps/desktop/backend/dispatch.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/models/vault_json.h"
#include "core/testing/case_name.h"
#include "core/testing/sample_vault.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

using nlohmann::json;

// Both roads refuse an unreadable request with this same text, so their outcomes can compare
// equal.
constexpr const char* invalid_text = "Pedido inválido: falta o nome do comando.";

// The services hold a reference to a launcher, so one must exist; this one reports success and
// opens nothing.
class NoLauncher final : public UrlLauncher {
public:
    AppResult<void> launch(const std::string&) override { return {}; }
};

// What one request leaves behind: its answer, the open vault and the file. The defaulted
// comparison covers all four members, so a difference in any of them fails the case, while PrintTo
// cuts the texts short to keep a failure on a large vault readable.
struct Outcome {
    bool ok = false;
    std::string text;
    std::string vault_in_memory;  // compact JSON, or empty when none is open
    std::string file_text;        // the vault file's plaintext
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend void PrintTo(const Outcome& o, std::ostream* os) {
        *os << (o.ok ? "ok " : "err ") << o.text.substr(0, 200) << " / " << o.vault_in_memory.substr(0, 80) << " / "
            << o.file_text.substr(0, 80);
    }
};

// The vault file's plaintext, opened with the state's key.
std::string file_text(AppState& state) {
    // A step that fails returns a phrase in place of the plaintext, so a failed comparison shows
    // how far the reading got.
    auto envelope = core::load_vault_file(state.vault_path);
    if (!envelope) return "the file did not load";
    auto decoded = core::decode_envelope(*envelope);
    if (!decoded) return "the envelope did not decode";
    // The handle gives access to an optional: the key must be known to be present before the
    // double dereference on the decrypt call reaches it.
    const auto key = state.vault_key.read();
    if (!key->has_value()) return "no key";
    const auto text = core::decrypt_vault_text(decoded->nonce, decoded->ciphertext, **key);
    return text ? std::string(*text) : "the file did not decrypt";
}

// text hands the dispatcher the raw message; parsed_value parses the whole message here and hands
// over its name and arguments.
enum class Road { text, parsed_value };

// One request on a fresh open vault, by either road.
// The vault open before each request: the same in every run, so the two roads can be compared.
const core::Vault& opened_vault() {
    // Built on the first call and kept, so whatever named_vault generates is generated once and
    // both roads start from the same vault.
    static const core::Vault vault = named_vault("Casa", 2);
    return vault;
}

// Sends the message to a new fixture, so nothing a previous run saved or changed can reach this
// one, then waits for the answer and collects the outcome.
Outcome run(const std::string& message, Road road) {
    OpenVaultFixture fixture(opened_vault());
    NoLauncher launcher;
    Runtime runtime(1, 1);
    // The clock always returns the same instant, so a time that a command takes from it cannot
    // make the two roads differ.
    CommandServices services{.state = *fixture.state, .runtime = runtime, .url_launcher = launcher,
                             .clock = [] { return test_instant(1'781'000'100); }};
    // The answer may come later or on another thread, so it travels through a promise. Capturing
    // the promise by reference works because this function waits for the answer before it returns,
    // and a responder delivers once, so set_value is not called twice.
    std::promise<CommandAnswer> promise;
    auto answered = promise.get_future();
    Responder responder([&promise](CommandAnswer answer) { promise.set_value(std::move(answer)); });
    if (road == Road::text) {
        // The name stays empty here because the dispatcher reads it from the message itself.
        dispatch_command({.name = "", .args = CommandPayload::message(message, invalid_text), .responder = std::move(responder)},
                         services);
    } else {
        // The whole text parsed first, as the bridge once did.
        json value = json::parse(message, nullptr, false);
        // With exceptions turned off, a text that is not JSON parses to a discarded value, which
        // is tested first. An absent or non-string command is refused with the same text.
        if (value.is_discarded() || !value.is_object() || !value.contains("cmd") || !value["cmd"].is_string()) {
            responder.reject(invalid_text);
        } else {
            // Missing arguments become an empty object, but arguments of another type, such as the
            // array in ArgsNotObject, are passed on as they are.
            json args = value.contains("args") ? std::move(value["args"]) : json::object();
            dispatch_command({.name = value["cmd"].get<std::string>(), .args = std::move(args), .responder = std::move(responder)},
                             services);
        }
    }
    // Blocks until the responder has delivered. The vault and the file are read after this and
    // after the runtime is finished, so they show the state the request left.
    const CommandAnswer answer = answered.get();
    Outcome outcome{answer.ok, std::string(answer.text.view()), {}, {}};
    runtime.finish();
    if (const auto& vault = *fixture.state->unlocked_vault.lock()) outcome.vault_in_memory = core::vault_to_json(*vault);
    outcome.file_text = file_text(*fixture.state);
    return outcome;
}

struct Case {
    const char* name;
    std::string message;
    // A row that leaves this out expects an error answer.
    bool answers_ok = false;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// The vault text is pasted in unchecked, so a case can place malformed JSON exactly where the
// argument stands.
std::string save_message(const std::string& vault) { return R"({"cmd":"save_vault","args":{"vault":)" + vault + "}}"; }

const std::string good_vault = core::vault_to_json(named_vault("Nova", 3));
// vault_item_to_json writes into a string it is given, so a lambda called on the spot supplies one
// and lets the result be const.
const std::string good_item = [] {
    std::string out;
    core::vault_item_to_json(out, named_vault("Item", 1).items[0]);
    return out;
}();
// Each part is pasted in raw: version can be 1.0, -0 or a quoted string, and extra must bring its
// own leading comma. Because extra comes last, a name in it repeats the earlier "V" and tests that
// the later one wins.
std::string vault_with(const std::string& items, const std::string& version = "1", const std::string& extra = "") {
    return R"({"id":"0b2f2a8e-1c4d-4e5f-8a6b-7c8d9e0f1a2b","name":"V","version":)" + version + R"(,"items":[)" + items +
           R"(],"created_at":"2026-01-01T00:00:00Z","updated_at":"2026-01-01T00:00:00Z")" + extra + "}";
}
// Large enough to be read on several threads.
const std::string large_vault = core::vault_to_json(core::testing::sample_vault("Grande", 1500));
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a replacement that itself contains the
    // searched text is not matched again and the loop ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
// The text with the character at `place` changed.
std::string with_char(std::string text, std::size_t place, char c) {
    // In a text from vault_with, places 0 to 6 hold the opening brace, the quoted id key, the
    // colon and a quote. Place 7 is therefore the first character of the id, which TwoBadFields
    // spoils along with the version to check which error is reported.
    text.at(place) = c;
    return text;
}

// An "extra" member holding arrays nested `levels` deep, built by appending.
std::string deep_extra(std::size_t levels) {
    // Two levels give ,"extra":[[]] with as many closing brackets as opening ones, so the text
    // stays valid JSON at any depth.
    std::string out = R"(,"extra":)";
    out.append(levels, '[');
    out.append(levels, ']');
    return out;
}

class TextRoad : public ::testing::TestWithParam<Case> {};

TEST_P(TextRoad, AnswersAsTheParsedValueDoes) {
    const Outcome by_text = run(GetParam().message, Road::text);
    const Outcome by_value = run(GetParam().message, Road::parsed_value);
    EXPECT_EQ(by_text, by_value);
    // Agreement alone would also hold if both roads failed alike, so the expected result is
    // checked too; one road is enough, since the outcomes were just compared.
    EXPECT_EQ(by_text.ok, GetParam().answers_ok) << by_text.text;
}

// The rows use the strings defined above, which are initialised in order within this file, so the
// table must stay below them. Malformed text is refused even where it would not be used:
// DuplicateArgs has a valid second args, and vault_exists ignores its vault. VersionTooLarge is 2
// to the power 64, one more than an unsigned 64-bit integer holds.
const Case cases[] = {
    {"SaveAVault", save_message(good_vault), true},
    {"SaveWithItems", save_message(vault_with(good_item + "," + good_item)), true},
    {"ArrayForm", save_message(R"(["0b2f2a8e-1c4d-4e5f-8a6b-7c8d9e0f1a2b","V",1,[],"2026-01-01T00:00:00Z","2026-01-01T00:00:00Z"])"), true},
    {"UnknownKeysAreSkipped", save_message(vault_with(good_item, "1", R"(,"extra":{"a":[1,2,{"b":null}]})")), true},
    {"DeepUnknownKey", save_message(vault_with(good_item, "1", deep_extra(300))), true},
    {"DuplicateKeyLastWins", save_message(vault_with(good_item, "1", R"(,"name":"Segundo")")), true},
    {"DuplicateVaultArgument", R"({"cmd":"save_vault","args":{"vault":{"x":1},"vault":)" + good_vault + "}}", true},
    {"DuplicateArgs", R"({"cmd":"save_vault","args":{"vault":[}],"args":{"vault":)" + good_vault + "}}"},
    {"DuplicateCommand", R"({"cmd":"lock_vault","args":{"vault":)" + good_vault + R"(},"cmd":"save_vault"})", true},
    {"LargeVault", save_message(large_vault), true},
    {"LargeVaultSpacedOut", save_message(replaced(large_vault, R"(},{"id":")", "},\n  {\"id\":\"")), true},
    {"LargeVaultBadVersion", save_message(replaced(large_vault, R"("version":1,)", R"("version":"s3cr3t",)"))},
    {"LargeVaultBadItem", save_message(replaced(large_vault, R"("title":"Conta 900",)", R"("title":900,)"))},
    {"VersionWithFraction", save_message(vault_with("", "1.0"))},
    {"VersionNegativeZero", save_message(vault_with("", "-0"))},
    {"VersionTooLarge", save_message(vault_with("", "18446744073709551616"))},
    {"MissingField", save_message(R"({"id":"0b2f2a8e-1c4d-4e5f-8a6b-7c8d9e0f1a2b","name":"V"})")},
    {"TwoBadFields", save_message(with_char(vault_with("", "\"x\""), 7, '_'))},
    {"ItemDataTwoKinds", save_message(vault_with(R"({"data":{"Login":{},"Wifi":{}}})"))},
    {"BadUtf8", save_message(vault_with("", "1", ",\"name\":\"\xC3\x28\""))},
    {"VaultNotJson", save_message(R"({"id":})")},
    {"VaultUnbalanced", save_message(R"({"id":[}})")},
    {"VaultEscapedQuote", save_message(vault_with("", "1", R"(,"name":"a\"}\\")")), true},
    {"VaultIsText", save_message(R"("cofre")")},
    {"VaultMissing", R"({"cmd":"save_vault","args":{}})"},
    {"ArgsNotObject", R"({"cmd":"save_vault","args":[1]})"},
    {"TrailingGarbage", save_message(good_vault) + "x"},
    {"ByteOrderMark", "\xEF\xBB\xBF" + save_message(good_vault), true},
    {"UnusedVaultIsInvalid", R"({"cmd":"vault_exists","args":{"vault":{"a":}}})"},
    {"UnusedVaultIsValid", R"({"cmd":"vault_exists","args":{"vault":)" + good_vault + "}}", true},
    {"OtherCommandArguments", R"({"cmd":"get_password_hibp_hashes","args":{"password":"segredo"}})", true},
    {"OtherCommandBadArgument", R"({"cmd":"get_password_hibp_hashes","args":{"password":5}})"},
    {"UnknownCommand", R"({"cmd":"Save_vault","args":{}})"},
    {"NoCommand", R"({"args":{}})"},
    {"NotAnObject", R"(["save_vault"])"},
};

INSTANTIATE_TEST_SUITE_P(All, TextRoad, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend

/*
 * Exercises parse_hex_key by itself, then the pair and unlock requests against a harness that
 * keeps its own state, vault file and clock. A typical test opens a vault, asks for a session,
 * pairs a phone so that the slot file holds the sealed vault key, locks, and unlocks with a second
 * session. Order matters: pairing needs an open vault and unlocking needs an earlier pairing. A
 * success spends its session, so nearly every step takes a new one. Results are checked in the
 * answer's text, in the shared state and in the files on disk.
 */
#include "apps/desktop/server/phone_routes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "apps/desktop/backend/commands/connect_commands.h"
#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/slot_file.h"
#include "apps/desktop/server/route_test_support.h"
#include "core/base64.h"
#include "core/core_error.h"
#include "core/crypto/aead.h"
#include "core/file_read.h"
#include "core/vault_file.h"
#include "core/testing/case_name.h"

namespace tarvek::app::testing {
namespace {

using namespace std::chrono_literals;

// 64 hex digits, that is 32 bytes: the 16 byte values 00, 11 ... ff written twice. The tests cut,
// pad or alter this text to get malformed secrets.
const std::string secret = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
// Just as well formed as the first secret, so a refusal of it comes from the key not matching and
// not from the parser.
const std::string other_secret = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";
// The secret with a letter that is not hex in front (copied and changed, not "g" + text, which GCC 12
// at -O3 misreads as an overlapping copy).
const std::string letter_g_secret = [] {
    std::string text = secret;
    text[0] = 'g';
    return text;
}();

// One input for parse_hex_key and whether a key should come out of it; the test looks at success
// alone, not at the bytes.
struct HexCase {
    const char* name;
    std::string text;
    bool parsed;
};

class ParseHexKey : public ::testing::TestWithParam<HexCase> {};

TEST_P(ParseHexKey, Takes64HexDigits) { EXPECT_EQ(parse_hex_key(GetParam().text).has_value(), GetParam().parsed); }

// The failing cases each break one rule. In blank_inside the blank replaces digit 32 (32 + 1 + 31
// = 64 characters), so the length is still right and the refusal must come from the blank itself.
// The strings above have to stay defined before this array, since globals of one file are
// initialised in order of definition.
const HexCase hex_cases[] = {
    {"lower_case", secret, true},
    {"upper_case", "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF", true},
    {"blanks_and_line_break_around", " \t" + secret + "\r\n", true},
    {"unicode_blank_around", "\xE2\x80\x83" + secret, true},
    {"digits_63", secret.substr(1), false},
    {"digits_65", secret + "0", false},
    {"letter_g", letter_g_secret, false},
    {"blank_inside", secret.substr(0, 32) + " " + secret.substr(33), false},
    {"empty", "", false},
};

// GoogleTest needs case names that are unique within the suite, so a new row in hex_cases needs a
// name of its own.
INSTANTIATE_TEST_SUITE_P(All, ParseHexKey, ::testing::ValuesIn(hex_cases),
                         core::testing::case_name);

// Checks that bytes follow the order of the text: byte 0 comes from characters 0 and 1, byte 1
// from 2 and 3, byte 15 from 30 and 31. The parameterised cases register as All/ParseHexKey, so
// this plain test does not share a suite with them.
TEST(ParseHexKey, HighDigitFirst) {
    const auto key = parse_hex_key(secret);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->bytes()[0], 0x00);
    EXPECT_EQ(key->bytes()[1], 0x11);
    EXPECT_EQ(key->bytes()[15], 0xff);
}

// GoogleTest builds a new fixture for each test, so sessions, slot file and clock changes do not
// carry over from one test to the next.
class PhoneRoutes : public ::testing::Test {
protected:
    // Leaves the vault open in the state with its file written, which is what pairing requires;
    // tests that need it closed call lock_vault themselves.
    void SetUp() override { backend::open_without_derivation(*routes.state, vault); }

    // Stamps the session with the harness clock, so its age changes through routes.advance and not
    // through real waiting. Only the id is returned; pending() gives the rest.
    std::string new_session(const std::string& mode = "pair") {
        return backend::create_connect_session(*routes.state, mode, routes.lan, routes.now).session_id;
    }

    // Sends the parameters as a JSON body. The default name has blanks around it on purpose, so
    // that each plain pairing also goes through the trimming.
    SplitAnswer pair(const std::string& session_id, const std::string& device_id = "phone-1",
                     const std::string& device_secret = secret, const std::string& name = "  Meu Celular  ") {
        return routes.ask(phone_post("/api/v1/connect/pair", nlohmann::json{{"session_id", session_id},
                                                                              {"device_id", device_id},
                                                                              {"device_name", name},
                                                                              {"device_secret", device_secret}}
                                                                 .dump()));
    }

    // Same shape as pair() without the name; the defaults match pair()'s, so unlock(new_session())
    // is the phone that pair(new_session()) registered.
    SplitAnswer unlock(const std::string& session_id, const std::string& device_id = "phone-1",
                       const std::string& device_secret = secret) {
        return routes.ask(phone_post("/api/v1/connect/unlock", nlohmann::json{{"session_id", session_id},
                                                                                {"device_id", device_id},
                                                                                {"device_secret", device_secret}}
                                                                   .dump()));
    }

    // The first star goes through the lock, the second into the optional, so a session must exist.
    // The result is a copy, and the lock is released before the caller looks at it.
    backend::ConnectSession pending() { return **routes.state->connect_session.lock(); }

    // Compares the body byte for byte, including the blanks after colon and comma and success
    // coming first. The message is pasted in unescaped, so it must not hold quotes or backslashes.
    void expect_failure(const SplitAnswer& answer, int status, const std::string& message) {
        EXPECT_EQ(answer.status, status);
        EXPECT_EQ(answer.body, R"({"success": false, "message": ")" + message + "\"}");
    }

    RouteHarness routes;
    // Also the expected value: after an unlock the vault in the state is compared with this one,
    // which shows that the contents came back whole.
    core::Vault vault = backend::named_vault("Casa", 2);
};

TEST_F(PhoneRoutes, PairingWritesAPrivateSlotAndApprovesTheSession) {
    const auto session_id = new_session();
    const auto answer = pair(session_id);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"device_name":"Meu Celular","message":"Celular pareado com sucesso!","success":true})");
    EXPECT_TRUE(pending().approved);
    // Pairing approves the session but does not mark it unlocked; the poll answer reports the two
    // separately.
    EXPECT_FALSE(pending().unlocked);

    const auto slot = backend::read_biometric_slot(routes.state->biometric_slot_path);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->device_id, "phone-1");
    EXPECT_EQ(slot->device_name, "Meu Celular");
    EXPECT_EQ(slot->paired_at, backend::unix_seconds(routes.now));
    // 16 base64 characters carry 12 bytes, and the 64 of the ciphertext carry 48: the 32 bytes of
    // the key and 16 more added by sealing.
    EXPECT_EQ(slot->nonce.size(), 16u);
    EXPECT_EQ(slot->ciphertext.size(), 64u);
    struct stat info {};
    ASSERT_EQ(::stat(routes.state->biometric_slot_path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. What is left must be read and
    // write for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The phone's secret must not reach the disk, since whoever had both it and the slot could
    // open the vault key.
    EXPECT_EQ(core::read_whole_file(routes.state->biometric_slot_path)->find(secret), std::string::npos);
}

// A name of nothing but blanks is empty once trimmed, and then counts as not given.
TEST_F(PhoneRoutes, BlankNameBecomesTheDefault) {
    EXPECT_EQ(pair(new_session(), "phone-1", secret, " \t ").body,
              R"({"device_name":"Celular Autorizado","message":"Celular pareado com sucesso!","success":true})");
}

TEST_F(PhoneRoutes, PairingParametersMayComeFromTheQuery) {
    // The session is made for "unlock" and still pairs. The plus sign in device_name must arrive
    // as a blank, so A+B is stored as "A B".
    const auto session_id = new_session("unlock");
    const auto answer = routes.ask(phone_post("/api/v1/connect/pair?session_id=" + session_id +
                                              "&device_id=q&device_secret=" + secret + "&device_name=A+B"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find(R"("device_name":"A B")"), std::string::npos);
}

TEST_F(PhoneRoutes, PairingFailures) {
    // One session serves all the refusals below, so none of them may use it up.
    const auto session_id = new_session();
    expect_failure(pair(""), 400, "Parâmetros incompletos para pareamento.");
    expect_failure(pair(session_id, ""), 400, "Parâmetros incompletos para pareamento.");
    expect_failure(pair(session_id, "phone-1", ""), 400, "Parâmetros incompletos para pareamento.");
    expect_failure(pair("other"), 400, "Sessão de pareamento inválida ou expirada.");
    expect_failure(pair(session_id, "phone-1", secret.substr(1)), 400, "Chave secreta do celular em formato inválido.");
    expect_failure(pair(session_id, "phone-1", secret + "0"), 400, "Chave secreta do celular em formato inválido.");
    expect_failure(pair(session_id, "phone-1", letter_g_secret), 400, "Chave secreta do celular em formato inválido.");
    // Numbers are not string members: the body gives nothing, and neither does the query.
    expect_failure(routes.ask(phone_post("/api/v1/connect/pair", R"({"session_id":1,"device_id":2,"device_secret":3})")),
                   400, "Parâmetros incompletos para pareamento.");
    // Refused requests must leave no trace: no slot file, and a session that a page polling it
    // would still see as not approved.
    EXPECT_FALSE(std::filesystem::exists(routes.state->biometric_slot_path));
    EXPECT_FALSE(pending().approved);
}

TEST_F(PhoneRoutes, SessionValidAt60SecondsExpiredAt61) {
    const auto session_id = new_session();
    // The limit is inclusive: a session aged exactly 60 seconds still pairs.
    routes.advance(60s);
    EXPECT_EQ(pair(session_id).status, 200);
    routes.advance(1s);
    expect_failure(pair(session_id), 400, "Sessão de pareamento inválida ou expirada.");
    expect_failure(unlock(session_id), 400, "Sessão de desbloqueio expirada ou inexistente.");
}

TEST_F(PhoneRoutes, PairingNeedsTheVaultOpenAndKeepsTheOldSlot) {
    ASSERT_EQ(pair(new_session()).status, 200);
    const auto before = core::read_whole_file(routes.state->biometric_slot_path);
    ASSERT_TRUE(before.has_value());
    backend::lock_vault(*routes.state);
    // A different device id is sent so that a slot written by mistake would differ from the first
    // one in the comparison below.
    expect_failure(pair(new_session(), "phone-2"), 400, "O cofre precisa estar aberto no computador para parear.");
    const auto after = core::read_whole_file(routes.state->biometric_slot_path);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, *before);
}

TEST_F(PhoneRoutes, UnlockOpensTheVaultAsAPasswordUnlockDoes) {
    ASSERT_EQ(pair(new_session()).status, 200);
    backend::lock_vault(*routes.state);
    const auto session_id = new_session("unlock");
    // Blanks and a line break around the secret are accepted here too, as parse_hex_key allows
    // them.
    const auto answer = unlock(session_id, "phone-1", "  " + secret + "\n");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"message":"Cofre desbloqueado com sucesso!","success":true})");
    EXPECT_EQ(**routes.state->unlocked_vault.lock(), vault);
    // Unlocking has to leave the key and the salt in the state besides the vault, because the
    // later save works from the state.
    EXPECT_TRUE(routes.state->vault_key.lock()->has_value());
    EXPECT_EQ(routes.state->vault_salt.lock()->value().size(), 16u);
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=" + session_id)).body,
              R"({"approved":true,"expired":false,"session_id":")" + session_id + R"(","unlocked":true})");
    // The key it stored saves the vault again.
    EXPECT_TRUE(backend::save_vault(*routes.state, vault, routes.now));
}

// The phone unlock remembers the file it read, as a password unlock does: a save replaces that file and
// no other.
TEST_F(PhoneRoutes, UnlockRemembersTheFileItReadForTheSavesAfterIt) {
    ASSERT_EQ(pair(new_session()).status, 200);
    // The copy has the same bytes but is another file, and the rename puts it at the vault's path.
    // A check on contents alone would not notice it. The rename also frees the copy's name, so the
    // lambda can run twice.
    const auto put_a_copy_in_place = [this] {
        const auto copy = routes.dir.path() / "cópia.zvault";
        std::filesystem::copy_file(routes.state->vault_path, copy);
        std::filesystem::rename(copy, routes.state->vault_path);
    };
    put_a_copy_in_place();  // by another writer, while the vault is open
    EXPECT_FALSE(backend::save_vault(*routes.state, vault, routes.now).has_value());

    // The vault is still open here; unlocking reads the file now in place and makes it the one
    // that saves may replace.
    ASSERT_EQ(unlock(new_session()).status, 200);
    EXPECT_TRUE(backend::save_vault(*routes.state, vault, routes.now).has_value()) << "the file the phone unlock read";
    put_a_copy_in_place();
    // The save just before wrote the file anew and was remembered in turn, so the second copy is
    // again a stranger and is refused.
    const auto refused = backend::save_vault(*routes.state, vault, routes.now);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().starts_with("O arquivo do cofre foi alterado fora desta sessão")) << refused.error();
}

// The mode given at creation does not restrict the session: one made for "unlock" pairs and one
// made for "pair" unlocks.
TEST_F(PhoneRoutes, UnlockWithAPairSessionWorks) {
    ASSERT_EQ(pair(new_session("unlock")).status, 200);
    EXPECT_EQ(unlock(new_session("pair")).status, 200);
}

// One session, one success: a page that learnt a session id cannot pair a phone of its own after the
// user's, nor unlock again with it.
TEST_F(PhoneRoutes, ASessionServesOnePairingOrUnlocking) {
    const std::string pair_refused = "Sessão de pareamento inválida ou expirada.";
    const std::string unlock_refused = "Sessão de desbloqueio expirada ou inexistente.";

    const auto paired = new_session("pair");
    ASSERT_EQ(pair(paired).status, 200);
    // A well-formed request from another phone, so the spent session is the reason for the
    // refusal. The slot read two lines on must still name phone-1.
    expect_failure(pair(paired, "phone-2", other_secret), 400, pair_refused);
    expect_failure(unlock(paired), 400, unlock_refused);
    EXPECT_EQ(backend::read_biometric_slot(routes.state->biometric_slot_path)->device_id, "phone-1");

    backend::lock_vault(*routes.state);
    const auto unlocked = new_session("unlock");
    ASSERT_EQ(unlock(unlocked).status, 200);
    // Locked again so that the check at the end means something: with the vault left open, it
    // could not show that the refused unlock opened nothing.
    backend::lock_vault(*routes.state);
    expect_failure(unlock(unlocked), 400, unlock_refused);
    expect_failure(pair(unlocked), 400, pair_refused);
    EXPECT_FALSE(routes.state->unlocked_vault.lock()->has_value());
    // The session keeps reporting what it served.
    EXPECT_EQ(routes.ask(phone_get("/api/v1/connect/poll?session_id=" + unlocked)).body,
              R"({"approved":true,"expired":false,"session_id":")" + unlocked + R"(","unlocked":true})");
}

TEST_F(PhoneRoutes, AFailedRequestLeavesTheSessionForTheNext) {
    const auto session_id = new_session("pair");
    // Both a malformed secret and, further down, a well-formed but wrong one leave the session
    // usable; only a success spends it.
    expect_failure(pair(session_id, "phone-1", letter_g_secret), 400, "Chave secreta do celular em formato inválido.");
    EXPECT_EQ(pair(session_id).status, 200);
    backend::lock_vault(*routes.state);
    const auto unlocking = new_session("unlock");
    expect_failure(unlock(unlocking, "phone-1", other_secret), 401, "Chave biométrica incorreta ou adulterada.");
    EXPECT_EQ(unlock(unlocking).status, 200);
}

// Asking for the session after a success must not return the used id, or the next phone would be
// given a session that refuses it.
TEST_F(PhoneRoutes, TheSessionRouteHandsOutAFreshSessionInPlaceOfASpentOne) {
    const auto spent = new_session("pair");
    ASSERT_EQ(pair(spent).status, 200);
    const auto answer = routes.ask(local_get("/api/v1/connect/session"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.find(spent), std::string::npos);
    EXPECT_NE(pending().session_id, spent);
}

TEST_F(PhoneRoutes, UnlockFailuresBeforeTheSlot) {
    const auto session_id = new_session();
    expect_failure(unlock(""), 400, "Parâmetros incompletos para desbloqueio.");
    expect_failure(unlock(session_id, ""), 400, "Parâmetros incompletos para desbloqueio.");
    expect_failure(unlock(session_id, "phone-1", ""), 400, "Parâmetros incompletos para desbloqueio.");
    expect_failure(unlock("other"), 400, "Sessão de desbloqueio expirada ou inexistente.");
    // No pairing has happened, so there is no slot file. That is an ordinary state and answers
    // 400, unlike the 500 for a slot that exists but cannot be used.
    expect_failure(unlock(session_id), 400, "Nenhum celular foi pareado neste computador.");
}

TEST_F(PhoneRoutes, UnlockFailuresOfTheSlotFile) {
    const auto session_id = new_session();
    const auto& slot_path = routes.state->biometric_slot_path;
    // A directory at the slot's path exists but cannot be read as a file, which separates a read
    // error from a missing slot.
    std::filesystem::create_directory(slot_path);
    expect_failure(unlock(session_id), 500, "Erro ao ler slot biométrico.");
    std::filesystem::remove(slot_path);
    // These bytes are not valid UTF-8 and count as a read error, while the readable JSON with
    // members missing further down counts as a corrupt slot. The temporary stream closes at the
    // end of the statement, so the bytes are on disk before the request.
    std::ofstream(slot_path) << "\xFF\xFE";
    expect_failure(unlock(session_id), 500, "Erro ao ler slot biométrico.");
    std::ofstream(slot_path) << R"({"device_id":"phone-1"})";
    expect_failure(unlock(session_id), 500, "Slot biométrico corrompido.");
}

TEST_F(PhoneRoutes, UnlockFailuresOfTheDeviceAndItsKey) {
    ASSERT_EQ(pair(new_session()).status, 200);
    const auto session_id = new_session();
    // The secret is the right one here, so the device id alone causes the 403.
    expect_failure(unlock(session_id, "phone-2"), 403, "Acesso negado: este celular não é o mesmo pareado pelo dono.");
    expect_failure(unlock(session_id, "phone-1", secret.substr(1)), 400, "Chave secreta inválida.");
    expect_failure(unlock(session_id, "phone-1", other_secret), 401, "Chave biométrica incorreta ou adulterada.");

    auto slot = *backend::read_biometric_slot(routes.state->biometric_slot_path);
    // Kept so that each case damages one field; without restoring it, the bad nonce would still be
    // there when the ciphertext is tested.
    const auto good = slot;
    slot.nonce = "not base64";
    ASSERT_TRUE(backend::write_biometric_slot(routes.state->biometric_slot_path, slot));
    expect_failure(unlock(session_id), 500, "Nonce corrompido.");
    slot = good;
    slot.ciphertext = "YQ";  // unpadded
    ASSERT_TRUE(backend::write_biometric_slot(routes.state->biometric_slot_path, slot));
    expect_failure(unlock(session_id), 500, "Ciphertext corrompido.");
}

// There is one slot, and a new pairing overwrites it. The first phone is then turned away by its
// device id with 403, before its secret could give a 401.
TEST_F(PhoneRoutes, SecondPairingShutsOutTheFirstPhone) {
    ASSERT_EQ(pair(new_session(), "phone-1").status, 200);
    ASSERT_EQ(pair(new_session(), "phone-2", other_secret).status, 200);
    expect_failure(unlock(new_session(), "phone-1"), 403, "Acesso negado: este celular não é o mesmo pareado pelo dono.");
    EXPECT_EQ(unlock(new_session(), "phone-2", other_secret).status, 200);
}

TEST_F(PhoneRoutes, UnlockWithoutVaultFileNamesThePath) {
    ASSERT_EQ(pair(new_session()).status, 200);
    std::filesystem::remove(routes.state->vault_path);
    const auto answer = unlock(new_session());
    EXPECT_EQ(answer.status, 500);
    // This answer is a compact dump with its keys in alphabetical order, so expect_failure's
    // layout does not fit. Building it with the library also escapes the path as the server does.
    EXPECT_EQ(answer.body, nlohmann::json({{"message", "Erro ao carregar cofre: Erro de I/O de arquivo: Arquivo de cofre não encontrado: " +
                                                           routes.state->vault_path.string()},
                                          {"success", false}})
                               .dump());
}

// The vault file's own failures: the file's with the error's text, what it holds with one text, and a
// salt the phone's key does not need is left out.
TEST_F(PhoneRoutes, UnlockFailuresOfTheVaultFile) {
    ASSERT_EQ(pair(new_session()).status, 200);
    const auto good = core::load_vault_file(routes.state->vault_path);
    ASSERT_TRUE(good.has_value());
    // ASSERT_TRUE returns from the lambda alone, so after a failed write the test still goes on to
    // the next request.
    const auto write = [this](const core::EncryptedVaultEnvelope& envelope) {
        ASSERT_TRUE(core::save_vault_file(routes.state->vault_path, envelope).has_value());
    };

    std::ofstream(routes.state->vault_path, std::ios::binary | std::ios::trunc) << R"({"version":1})";
    // Loading the same file directly gives the expected error text, so the test does not depend on
    // its wording.
    const auto not_an_envelope = core::load_vault_file(routes.state->vault_path);
    ASSERT_FALSE(not_an_envelope.has_value());
    const auto answer = unlock(new_session());
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, nlohmann::json({{"message", "Erro ao carregar cofre: " + core::core_error_text(not_an_envelope.error())},
                                          {"success", false}})
                               .dump());

    auto envelope = *good;
    // A single character is not valid base64, so decryption cannot even start; the answer is the
    // same as for contents that do not open.
    envelope.nonce = "A";
    write(envelope);
    expect_failure(unlock(new_session()), 400, "Falha ao descriptografar cofre. A senha mestra pode ter mudado.");

    // Sealing with the real vault key makes decryption succeed, so the failure below comes from
    // the JSON inside not being a vault.
    const auto key = core::Key::from_bytes(routes.state->vault_key.lock()->value().bytes());
    const std::string not_a_vault = R"({"id":1})";
    const auto sealed =
        core::encrypt_data(key, std::span(reinterpret_cast<const std::uint8_t*>(not_a_vault.data()), not_a_vault.size()));
    envelope = *good;
    // The nonce must be replaced together with the ciphertext, as the sealed data opens only with
    // the nonce it was made with.
    envelope.nonce = core::base64_encode(sealed->nonce);
    envelope.ciphertext = core::base64_encode(sealed->ciphertext);
    write(envelope);
    expect_failure(unlock(new_session()), 400, "Falha ao descriptografar cofre. A senha mestra pode ter mudado.");

    envelope = *good;
    // Not base64 either, but the salt serves to derive a key from the password and the phone
    // brings the key itself. The vault opens and the state is left without a salt.
    envelope.salt = "***";
    write(envelope);
    EXPECT_EQ(unlock(new_session()).status, 200);
    EXPECT_EQ(**routes.state->unlocked_vault.lock(), vault);
    EXPECT_FALSE(routes.state->vault_salt.lock()->has_value());
}

// A large vault opens as a small one does (its text is read in runs on a crew of threads).
TEST_F(PhoneRoutes, UnlockOpensALargeVault) {
    const core::Vault large = backend::named_vault("Grande", 3'000);
    // Replaces the vault from SetUp, and must come before pairing because the slot seals the key
    // of the vault open at that moment.
    backend::open_without_derivation(*routes.state, large);
    ASSERT_EQ(pair(new_session()).status, 200);
    backend::lock_vault(*routes.state);
    EXPECT_EQ(unlock(new_session()).status, 200);
    EXPECT_EQ(**routes.state->unlocked_vault.lock(), large);
}

TEST_F(PhoneRoutes, UnlockAfterTheVaultWasMadeAnew) {
    ASSERT_EQ(pair(new_session()).status, 200);
    backend::open_without_derivation(*routes.state, backend::named_vault("Nova"));  // another key
    // The secret still opens the slot, but the key inside belongs to the former vault. So the
    // refusal comes from the vault file with 400, not from the slot with 401.
    expect_failure(unlock(new_session()), 400, "Falha ao descriptografar cofre. A senha mestra pode ter mudado.");
}

TEST_F(PhoneRoutes, UnlockReplacesAnOpenVault) {
    ASSERT_EQ(pair(new_session()).status, 200);
    *routes.state->unlocked_vault.lock() = backend::named_vault("Outra");
    // The other vault was put into memory alone, so getting the first one back shows that
    // unlocking reads the file and does not keep what was open.
    EXPECT_EQ(unlock(new_session()).status, 200);
    EXPECT_EQ(**routes.state->unlocked_vault.lock(), vault);
}

}  // namespace
}  // namespace tarvek::app::testing

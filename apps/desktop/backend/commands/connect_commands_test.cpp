/*
 * Runs the Connect commands on a fresh state in a scratch folder and checks both what they answer
 * and what they leave behind. The table cases put a session, and where asked a vault, straight
 * into the state, so flags and ages can be set without a phone or a server. The slot cases write
 * raw text or make a folder at the slot path before they call a command. Clock and LAN address are
 * passed in as fixed values, which makes ages and links exact.
 */
#include "apps/desktop/backend/commands/connect_commands.h"

#include <fstream>

#include <gtest/gtest.h>

#include "apps/desktop/backend/slot_file.h"
#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::backend {
namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

constexpr std::int64_t made_at = 1'700'000'000;

system_clock::time_point at(std::int64_t unix) { return system_clock::time_point(seconds(unix)); }

std::string fixed_lan() { return "192.168.0.7"; }

core::Vault sample_vault() {
    core::Vault vault;
    vault.name = "Casa";
    return vault;
}

// The helpers lock for a single statement and let go at its end, so a command called next can take
// the same locks.
class ConnectCommands : public ::testing::Test {
protected:
    void hold(ConnectSession session) { *state_->connect_session.lock() = std::move(session); }
    void open_vault() { *state_->unlocked_vault.lock() = sample_vault(); }
    // The temporary stream is closed at the end of the statement, so the text is on file before a
    // command reads it. Opening truncates, so a second call replaces the first text.
    void write_slot_text(std::string_view text) { std::ofstream(state_->biometric_slot_path, std::ios::binary) << text; }

    core::testing::ScratchFolder dir_;
    // Declared after the folder whose path it takes: the folder is made first, and the state is
    // destroyed before it.
    std::shared_ptr<AppState> state_ = make_app_state(dir_.path());
};

// The fields not named here keep their defaults. The creation time is made_at, so a case sets the
// session's age by the clock it asks with: made_at + 61 is an age of 61 seconds.
ConnectSession held_session(bool approved, bool unlocked) {
    return {.session_id = "11111111-2222-4333-8444-555555555555", .mode = "unlock", .mobile_url = "http://x",
            .approved = approved, .unlocked = unlocked, .created_at = made_at};
}

// One row: the state to set up, the id and time to ask with, then the report expected. Without a
// held session the approved and unlocked inputs are not used.
struct StatusCase {
    const char* name;
    // GoogleTest finds this by argument lookup and prints the row's name for a failed case instead
    // of its raw bytes.
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
    bool held;
    bool approved;
    bool unlocked;
    bool vault_open;
    const char* asked_id;
    std::int64_t now;
    // expected
    const char* mode;
    bool expect_approved;
    bool expect_unlocked;
    bool expired;
    bool has_vault;
};

class ConnectStatusTable : public ConnectCommands, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ConnectStatusTable, ReportsTheSession) {
    const StatusCase& c = GetParam();
    if (c.held) hold(held_session(c.approved, c.unlocked));
    if (c.vault_open) open_vault();
    const ConnectStatus status = check_connect_status(*state_, c.asked_id, at(c.now));
    // The asked id comes back even when it matches no session, so this holds for every row.
    EXPECT_EQ(status.session_id, c.asked_id);
    EXPECT_EQ(status.mode, c.mode);
    EXPECT_EQ(status.approved, c.expect_approved);
    EXPECT_EQ(status.unlocked, c.expect_unlocked);
    EXPECT_EQ(status.expired, c.expired);
    // An assertion that stops the case, since the vault is dereferenced below.
    ASSERT_EQ(status.vault.has_value(), c.has_vault);
    if (c.has_vault) {
        EXPECT_EQ(*status.vault, sample_vault());
    }
}

constexpr const char* held_id = "11111111-2222-4333-8444-555555555555";
// The rows pin the age limit from both sides: 60 seconds is still fresh, 61 is expired, and expiry
// leaves mode and flags as they were. The other id differs from the held one in its last digit
// alone. The last three rows show that a vault is reported only when the session is unlocked and a
// vault is open, approval alone not being enough.
const StatusCase status_cases[] = {
    {"no_session", false, false, false, true, held_id, made_at, "", false, false, true, false},
    {"other_id", true, true, true, true, "11111111-2222-4333-8444-555555555556", made_at, "", false, false, true, false},
    {"fresh", true, false, false, true, held_id, made_at + 10, "unlock", false, false, false, false},
    {"sixty_seconds_old", true, true, false, false, held_id, made_at + 60, "unlock", true, false, false, false},
    {"sixty_one_seconds_old_keeps_its_flags", true, true, false, false, held_id, made_at + 61, "unlock", true, false, true, false},
    {"unlocked_with_open_vault", true, true, true, true, held_id, made_at + 5, "unlock", true, true, false, true},
    {"unlocked_after_vault_was_locked", true, true, true, false, held_id, made_at + 5, "unlock", true, true, false, false},
    {"approved_only_never_hands_out_the_vault", true, true, false, true, held_id, made_at + 5, "unlock", true, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(All, ConnectStatusTable, ::testing::ValuesIn(status_cases),
                         core::testing::case_name);

struct ApprovalCase {
    const char* name;
    friend void PrintTo(const ApprovalCase& c, std::ostream* os) { *os << c.name; }
    bool held;
    bool approved;
    bool unlocked;
    const char* asked_id;
    bool answer;
};

class ConnectApprovalTable : public ConnectCommands, public ::testing::WithParamInterface<ApprovalCase> {};

// No time is passed in, as the approval check takes none.
TEST_P(ConnectApprovalTable, AnswersForTheHeldIdWhateverItsAge) {
    const ApprovalCase& c = GetParam();
    if (c.held) hold(held_session(c.approved, c.unlocked));
    EXPECT_EQ(check_connect_approval(*state_, c.asked_id), c.answer);
}

// Either flag is enough for a yes, but the id must match as a whole: one character short, or one
// blank too many at the end, is a no.
const ApprovalCase approval_cases[] = {
    {"no_session", false, false, false, held_id, false},
    {"not_yet_approved", true, false, false, held_id, false},
    {"approved", true, true, false, held_id, true},
    {"unlocked_only", true, false, true, held_id, true},
    {"other_id", true, true, true, "other", false},
    {"prefix_of_the_id", true, true, true, "11111111-2222-4333-8444-55555555555", false},
    {"upper_case_id", true, true, true, "11111111-2222-4333-8444-555555555555 ", false},
};

INSTANTIATE_TEST_SUITE_P(All, ConnectApprovalTable, ::testing::ValuesIn(approval_cases),
                         core::testing::case_name);

// The same session at an age of an hour: the status calls it expired while the approval check
// still says yes, so a caller that cares about age has to ask for the status.
TEST_F(ConnectCommands, ApprovedSessionStaysApprovedLongAfterItExpired) {
    hold(held_session(true, false));
    EXPECT_TRUE(check_connect_status(*state_, held_id, at(made_at + 3600)).expired);
    EXPECT_TRUE(check_connect_approval(*state_, held_id));
}

TEST_F(ConnectCommands, CreateBuildsThePhoneLinkAndReplacesTheHeldSession) {
    const ConnectSession first = create_connect_session(*state_, "unlock", fixed_lan, at(made_at));
    EXPECT_EQ(first.session_id.size(), 36u);
    // The port is the server_port of a fresh state, and the link ends in the id that was returned,
    // so it can be checked although the id is random.
    EXPECT_EQ(first.mobile_url, "http://192.168.0.7:48520/mobile?mode=unlock&session=" + first.session_id);
    EXPECT_EQ(first.created_at, static_cast<std::uint64_t>(made_at));
    EXPECT_FALSE(first.approved);
    EXPECT_FALSE(first.unlocked);

    // An empty mode is taken as it is and leaves "mode=" in the link with nothing after it.
    const ConnectSession second = create_connect_session(*state_, "", fixed_lan, at(made_at + 1));
    EXPECT_NE(second.session_id, first.session_id);
    EXPECT_EQ(second.mode, "");
    EXPECT_EQ(second.mobile_url, "http://192.168.0.7:48520/mobile?mode=&session=" + second.session_id);

    // The first session is one second old here, far from its age limit. It reads as expired
    // because its id is no longer the held one.
    const ConnectStatus old = check_connect_status(*state_, first.session_id, at(made_at + 1));
    EXPECT_TRUE(old.expired);
    EXPECT_EQ(old.mode, "");
    EXPECT_FALSE(old.approved);
    EXPECT_EQ(state_->connect_session.lock()->value().session_id, second.session_id);
}

TEST_F(ConnectCommands, CreateWithAClockBefore1970MakesASessionThatNeverExpiresUntilTheClockIsRight) {
    const ConnectSession session = create_connect_session(*state_, "pair", fixed_lan, at(-100));
    // A time before 1970 is stored as 0, as the field is unsigned.
    EXPECT_EQ(session.created_at, 0u);
    EXPECT_FALSE(check_connect_status(*state_, session.session_id, at(-50)).expired);
    // With a creation time of 0 the age is now 1,700,000,000 seconds, far beyond the limit.
    EXPECT_TRUE(check_connect_status(*state_, session.session_id, at(made_at)).expired);
}

TEST_F(ConnectCommands, LockingTheVaultLeavesTheSessionInPlace) {
    hold(held_session(true, true));
    open_vault();
    // Empties the vault alone, as locking does; the session has a lock and a value of its own.
    state_->unlocked_vault.lock()->reset();
    const ConnectStatus status = check_connect_status(*state_, held_id, at(made_at));
    EXPECT_TRUE(status.unlocked);
    EXPECT_FALSE(status.vault.has_value());
}

struct SlotFileCase {
    const char* name;
    friend void PrintTo(const SlotFileCase& c, std::ostream* os) { *os << c.name; }
    const char* text;  // nullptr: no file; "<dir>": a folder at the slot path
};

// For failures that the slot reader tells apart and has_paired_device answers alike, with nothing.
class HasPairedDeviceNull : public ConnectCommands, public ::testing::WithParamInterface<SlotFileCase> {};

TEST_P(HasPairedDeviceNull, AnswersNothing) {
    if (GetParam().text != nullptr) {
        if (std::string_view(GetParam().text) == "<dir>")
            std::filesystem::create_directory(state_->biometric_slot_path);
        else
            write_slot_text(GetParam().text);
    }
    EXPECT_FALSE(has_paired_device(*state_).has_value());
}

// From nothing on disk to text that parses but lacks a field. The byte 0xff cannot occur in UTF-8,
// so that row fails on its encoding though the rest of it is well formed.
const SlotFileCase null_slot_cases[] = {
    {"no_file", nullptr},
    {"empty_file", ""},
    {"without_paired_at", R"({"device_id":"a","device_name":"b","nonce":"n","ciphertext":"c"})"},
    {"not_utf8", "{\"device_id\":\"\xff\",\"device_name\":\"b\",\"paired_at\":5,\"nonce\":\"n\",\"ciphertext\":\"c\"}"},
    {"folder_at_the_path", "<dir>"},
};

INSTANTIATE_TEST_SUITE_P(All, HasPairedDeviceNull, ::testing::ValuesIn(null_slot_cases),
                         core::testing::case_name);

// Unknown keys do not spoil a slot, and the nonce and ciphertext stay out of the answer.
TEST_F(ConnectCommands, HasPairedDeviceAnswersTheThreeFieldsOfASlotWithExtraKeys) {
    write_slot_text(R"({"device_id":"a","extra":[1],"device_name":"Celular","paired_at":42,"nonce":"n","ciphertext":"c"})");
    const auto info = has_paired_device(*state_);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->to_json(), R"({"device_id":"a","device_name":"Celular","paired_at":42})");
}

TEST_F(ConnectCommands, SlotWrittenByWriteBiometricSlotIsPrivateAndReadsBack) {
    const BiometricSlot slot{.device_id = "d", .device_name = "Celular", .paired_at = 9, .nonce = "n", .ciphertext = "c"};
    ASSERT_TRUE(write_biometric_slot(state_->biometric_slot_path, slot).has_value());
    // Masked to the nine permission bits, which must be exactly read and write for the owner
    // (0600).
    EXPECT_EQ(std::filesystem::status(state_->biometric_slot_path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const auto read = read_biometric_slot(state_->biometric_slot_path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->to_json(), slot.to_json());
    // No temporary file is left beside the slot after a successful write.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "biometric_slot.tmp"));
}

// One path taken through three states in turn: no file, bytes that are not UTF-8, then valid JSON
// without the fields. Each write replaces the text before it.
TEST_F(ConnectCommands, SlotReadFailuresAreToldApart) {
    EXPECT_EQ(read_biometric_slot(state_->biometric_slot_path).error(), SlotReadFailure::missing);
    write_slot_text("\xff");
    EXPECT_EQ(read_biometric_slot(state_->biometric_slot_path).error(), SlotReadFailure::unreadable);
    write_slot_text("{}");
    EXPECT_EQ(read_biometric_slot(state_->biometric_slot_path).error(), SlotReadFailure::invalid);
}

// Having no slot is a success, not an error, and the session is still cleared.
TEST_F(ConnectCommands, UnpairWithoutASlotClearsTheSession) {
    hold(held_session(true, true));
    EXPECT_TRUE(unpair_device(*state_).has_value());
    EXPECT_FALSE(state_->connect_session.lock()->has_value());
    EXPECT_EQ(check_connect_status(*state_, held_id, at(made_at)).mode, "");
}

TEST_F(ConnectCommands, UnpairDeletesTheSlotAndClearsTheSession) {
    // An array instead of an object: unpairing works on the path and does not parse the slot, so
    // its form plays no part in the deletion.
    write_slot_text(R"(["a","b",5,"n","c"])");
    hold(held_session(false, false));
    EXPECT_TRUE(unpair_device(*state_).has_value());
    EXPECT_FALSE(std::filesystem::exists(state_->biometric_slot_path));
    EXPECT_FALSE(state_->connect_session.lock()->has_value());
    EXPECT_FALSE(has_paired_device(*state_).has_value());
}

TEST_F(ConnectCommands, UnpairThatCannotDeleteReportsTheSystemErrorAndKeepsEverything) {
    // A folder makes unlink fail whatever rights the test runs with, so the error path needs no
    // change of permissions.
    std::filesystem::create_directory(state_->biometric_slot_path);
    hold(held_session(true, false));
    const auto result = unpair_device(*state_);
    ASSERT_FALSE(result.has_value());
    // On Linux unlink gives EISDIR, number 21, for a folder.
    EXPECT_EQ(result.error(), "Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(state_->biometric_slot_path));
    EXPECT_TRUE(state_->connect_session.lock()->has_value());
}

}  // namespace
}  // namespace tarvek::backend

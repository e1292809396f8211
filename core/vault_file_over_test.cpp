// A save over the file the session knows: another writer's file is never replaced, the refused content
// goes to a conflict file beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/testing/case_name.h"
#include "core/testing/sample_vault.h"
#include "core/testing/save_test_support.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::core {
namespace {

using testing::at;
using testing::count_files;
using testing::key_of;
using testing::read_text;
using testing::sample_vault;
using testing::ScratchFolder;
using testing::write_text;

EncryptedVaultEnvelope envelope_of(const Key& key, const Vault& vault) {
    const std::array<std::uint8_t, vault_salt_size> salt{7};
    return seal_vault_with_key(vault, key, salt).value();
}

class SaveVaultFileOver : public ::testing::Test {
protected:
    void SetUp() override {
        auto first = save_vault_file(path_, envelope_of(key_, sample_vault("primeiro")), at(10));
        ASSERT_TRUE(first.has_value());
        known_ = *first;
        files_.vault = known_;
    }
    // Another program's vault, under another key, put in place by a rename as sync tools do.
    std::string rename_another_vault_over() {
        const auto elsewhere = folder_ / "outro.zvault";
        EXPECT_TRUE(save_vault_file(elsewhere, envelope_of(key_of(0x33), sample_vault("de outro computador")), at(10)));
        const std::string text = read_text(elsewhere);
        std::filesystem::rename(elsewhere, path_);
        return text;
    }

    ScratchFolder folder_;
    Key key_ = key_of(0x5a);
    std::filesystem::path path_ = folder_ / "vault.zvault";
    FileIdentity known_;
    SessionFiles files_;  // the session's, knowing the first file
};

// The refusal's text for a conflict file written beside the vault at `path`.
std::string refusal_text(const std::filesystem::path& conflict, const std::filesystem::path& vault) {
    return "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi "
           "substituído. As alterações desta sessão estão em " + conflict.string() +
           ", que abre com a senha mestra desta sessão. Para carregar o arquivo como está agora, bloqueie e "
           "desbloqueie o cofre; as alterações desta sessão ficam só naquele arquivo. Para ficar com elas, feche o "
           "programa e ponha aquele arquivo no lugar de " + vault.string() + ", como explica o README.";
}

TEST_F(SaveVaultFileOver, TheFileItKnowsIsReplacedAndTheNewOneBecomesKnown) {
    const auto second = envelope_of(key_, sample_vault("segundo"));
    const auto saved = save_vault_file_over(path_, second, at(11), files_);
    ASSERT_TRUE(saved.has_value()) << core_error_text(saved.error());
    EXPECT_EQ(*load_vault_file(path_), second);
    EXPECT_EQ(identity_at(path_)->value(), files_.vault);
    EXPECT_NE(files_.vault, known_);
    EXPECT_TRUE(std::filesystem::exists(backup_path_for(path_, at(11))));

    const auto third = envelope_of(key_, sample_vault("terceiro"));
    ASSERT_TRUE(save_vault_file_over(path_, third, at(12), files_).has_value());
    EXPECT_EQ(*load_vault_file(path_), third);
}

TEST_F(SaveVaultFileOver, AFileRenamedOverItIsKeptAndTheSaveGoesBesideIt) {
    const std::string replacing = rename_another_vault_over();
    const Vault refused_vault = sample_vault("recusado");
    const auto refused = envelope_of(key_, refused_vault);

    const auto result = save_vault_file_over(path_, refused, at(11), files_);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::changed_elsewhere);
    EXPECT_EQ(read_text(path_), replacing) << "the other writer's file, byte for byte";
    const auto conflict = folder_ / "vault.conflict_20261214_153011.bak";
    EXPECT_EQ(core_error_text(result.error()), refusal_text(conflict, path_));
    EXPECT_EQ(files_.vault, known_) << "still the file it read";
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(conflict), key_), refused_vault);
    struct stat info {};
    ASSERT_EQ(::stat(conflict.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(backup_path_for(path_, at(11)))) << "nothing was replaced, nothing backed up";

    // The session's next refusals, later too, replace its one conflict file.
    const Vault again_vault = sample_vault("de novo");
    const auto again = save_vault_file_over(path_, envelope_of(key_, again_vault), at(14), files_);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(core_error_text(again.error()), refusal_text(conflict, path_));
    EXPECT_EQ(*open_vault_with_key(*load_vault_file(conflict), key_), again_vault);
    EXPECT_EQ(count_files(folder_.path()), 2u) << "the vault and the one conflict file";

    // Another session's refusal within that second never replaces that session's conflict file.
    const std::string first_conflict = read_text(conflict);
    SessionFiles other{.vault = known_, .conflict = {}};
    const auto others = save_vault_file_over(path_, envelope_of(key_, sample_vault("outra")), at(11), other);
    ASSERT_FALSE(others.has_value());
    EXPECT_EQ(core_error_text(others.error()), refusal_text(folder_ / "vault.conflict_20261214_153011_2.bak", path_));
    EXPECT_EQ(read_text(conflict), first_conflict);
    EXPECT_EQ(read_text(path_), replacing);
    EXPECT_EQ(count_files(folder_.path()), 3u) << "the vault and the two sessions' conflict files";

    // A conflict file changed since the session wrote it is no longer the session's: kept, and a new one made.
    write_text(conflict, "editado");
    const auto third = save_vault_file_over(path_, envelope_of(key_, sample_vault("terceira")), at(15), files_);
    ASSERT_FALSE(third.has_value());
    EXPECT_EQ(core_error_text(third.error()), refusal_text(folder_ / "vault.conflict_20261214_153015.bak", path_));
    EXPECT_EQ(read_text(conflict), "editado");
}

// What another writer did to the file the session knows, and whether the save may then write.
struct OtherWriter {
    const char* name;
    void (*change)(const std::filesystem::path& vault);
    bool refused;
};

class SaveVaultFileOverChanges : public SaveVaultFileOver, public ::testing::WithParamInterface<OtherWriter> {
protected:
    // What stands at the vault's name: a file's bytes, or a mark for a folder or nothing.
    std::string standing() const {
        if (std::filesystem::is_directory(path_)) return "(pasta)";
        return std::filesystem::exists(path_) ? read_text(path_) : "(nada)";
    }
};

TEST_P(SaveVaultFileOverChanges, RefusesOnlyAnotherWritersFile) {
    GetParam().change(path_);
    const std::string before = standing();
    const auto envelope = envelope_of(key_, sample_vault("desta sessão"));
    const auto result = save_vault_file_over(path_, envelope, at(11), files_);
    EXPECT_EQ(result.has_value(), !GetParam().refused);
    if (GetParam().refused) {
        EXPECT_EQ(standing(), before);
        EXPECT_TRUE(std::filesystem::exists(folder_ / "vault.conflict_20261214_153011.bak"));
    } else {
        EXPECT_EQ(*load_vault_file(path_), envelope);
    }
}

const OtherWriter other_writers[] = {
    {"RewrittenInPlace",
     [](const std::filesystem::path& vault) {
         // The same file, one byte changed at its end (the closing brace): only the time tells.
         std::string text = read_text(vault);
         text.back() = ' ';
         struct stat info {};
         ::stat(vault.c_str(), &info);
         write_text(vault, text);
         // A write within the same clock tick leaves the time as it was: move it on by a nanosecond.
         const timespec times[2] = {{0, UTIME_OMIT}, {info.st_mtim.tv_sec, info.st_mtim.tv_nsec + 1}};
         ::utimensat(AT_FDCWD, vault.c_str(), times, 0);
     },
     true},
    {"GrownInPlace", [](const std::filesystem::path& vault) { write_text(vault, read_text(vault) + "\n"); }, true},
    {"ReplacedByAFolder",
     [](const std::filesystem::path& vault) {
         std::filesystem::remove(vault);
         std::filesystem::create_directory(vault);
     },
     true},
    {"Deleted", [](const std::filesystem::path& vault) { std::filesystem::remove(vault); }, false},
    {"BackedUpOnly", [](const std::filesystem::path& vault) {
         std::filesystem::create_hard_link(vault, vault.parent_path() / "cópia.bak");
     }, false},
};
INSTANTIATE_TEST_SUITE_P(All, SaveVaultFileOverChanges, ::testing::ValuesIn(other_writers), core::testing::case_name);

TEST_F(SaveVaultFileOver, ASessionThatKnowsNoFileReplacesNone) {
    const std::string there = read_text(path_);
    SessionFiles none;
    const auto result = save_vault_file_over(path_, envelope_of(key_, sample_vault("x")), at(11), none);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CoreErrorKind::changed_elsewhere);
    EXPECT_EQ(read_text(path_), there);

    std::filesystem::remove(path_);
    SessionFiles fresh;
    EXPECT_TRUE(save_vault_file_over(path_, envelope_of(key_, sample_vault("x")), at(12), fresh).has_value())
        << "with no file there, it writes one";
    EXPECT_EQ(fresh.vault, identity_at(path_).value());
}

// The conflict file cannot be written either (the file size limit): the error says so.
TEST_F(SaveVaultFileOver, AConflictFileThatCannotBeWrittenIsReported) {
    rename_another_vault_over();
    const auto big = envelope_of(key_, sample_vault("grande", 200));
    EXPECT_TRUE(testing::holds_under_file_size_limit(8192, [&] {
        const auto result = save_vault_file_over(path_, big, at(11), files_);
        return !result.has_value() &&
               core_error_text(result.error()) ==
                   "O arquivo do cofre foi alterado fora desta sessão depois que o cofre foi aberto, por isso não foi "
                   "substituído, e as alterações desta sessão não puderam ser gravadas à parte (Erro de I/O de "
                   "arquivo: File too large (os error 27)). Elas continuam no cofre aberto: libere espaço no disco ou "
                   "corrija esse erro e salve de novo, sem bloquear o cofre antes disso.";
    })) << "the refusal did not carry the failure to write the conflict file";
    EXPECT_EQ(count_files(folder_.path()), 1u) << "no partial conflict file or temporary is left";
}

}  // namespace
}  // namespace tarvek::core

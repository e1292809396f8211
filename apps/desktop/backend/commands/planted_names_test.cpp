// What another program may leave at the names a save writes: the command still answers at once, the
// vault is saved, and nothing outside the vault's names changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include "apps/desktop/backend/commands/vault_commands.h"
#include "apps/desktop/backend/open_vault_fixture.h"
#include "core/atomic_file.h"
#include "core/date_time.h"
#include "core/testing/case_name.h"
#include "core/testing/scratch_folder.h"
#include "core/vault_file.h"

namespace tarvek::backend {
namespace {

namespace fs = std::filesystem;
using core::testing::read_text;
using core::testing::write_text;

enum class Planted { fifo, hard_link, symbolic_link };
enum class Where { temporary, next_backup };

struct Case {
    const char* name;
    Planted planted;
    Where where;
};

const Case cases[] = {
    {"fifo_at_temporary", Planted::fifo, Where::temporary},
    {"hard_link_at_temporary", Planted::hard_link, Where::temporary},
    {"symbolic_link_at_temporary", Planted::symbolic_link, Where::temporary},
    {"fifo_at_backup", Planted::fifo, Where::next_backup},
    {"hard_link_at_backup", Planted::hard_link, Where::next_backup},
    {"symbolic_link_at_backup", Planted::symbolic_link, Where::next_backup},
};

class PlantedNames : public ::testing::TestWithParam<Case> {};

TEST_P(PlantedNames, SaveAnswersAtOnceAndWritesOnlyTheVaultsNames) {
    OpenVaultFixture fixture;
    const auto outside = fixture.dir.path() / "outside.txt";
    write_text(outside, "not yours");
    const auto when = test_instant(1'781'000'500);
    const fs::path name = GetParam().where == Where::temporary
                              ? core::temporary_path_for(fixture.state->vault_path)
                              : core::backup_path_for(fixture.state->vault_path, core::from_time_point(when));
    switch (GetParam().planted) {
        case Planted::fifo: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
        case Planted::hard_link: fs::create_hard_link(outside, name); break;
        case Planted::symbolic_link: fs::create_symlink(outside, name); break;
    }

    auto changed = fixture.vault;
    changed.name = "Trabalho";
    auto saving = std::async(std::launch::async, [&] { return save_vault(*fixture.state, changed, when); });
    // A write that blocked on a FIFO would never come back: give up waiting long before that.
    ASSERT_EQ(saving.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the save hangs";
    const auto saved = saving.get();
    ASSERT_TRUE(saved.has_value()) << saved.error();

    EXPECT_EQ(read_text(outside), "not yours");
    // What was planted stays as it was: a save never touches a name it did not make.
    EXPECT_EQ(fs::hard_link_count(outside), GetParam().planted == Planted::hard_link ? 2u : 1u);
    auto envelope = core::load_vault_file(fixture.state->vault_path);
    ASSERT_TRUE(envelope.has_value());
    auto key = fixture.state->vault_key.lock();
    auto reopened = core::open_vault_with_key(*envelope, **key);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->name, "Trabalho");
}

INSTANTIATE_TEST_SUITE_P(All, PlantedNames, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend

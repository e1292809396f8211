// Two tarvek-command-host processes on one data folder: the second stops at once with its message, the
// first goes on saving as if it were alone.
#include <gtest/gtest.h>

#include <string>

#include "apps/desktop/host/host_process_test_support.h"
#include "core/testing/scratch_folder.h"

namespace tarvek::app {
namespace {

TEST(CommandHostLock, ASecondHostOnTheSameFolderExitsAndTheFirstKeepsSaving) {
    core::testing::ScratchFolder dir;
    const std::string data = (dir.path() / "data").string();
    testing::HostProcess first({data});
    const std::string created =
        first.answer(R"({"id":1,"cmd":"create_vault","args":{"name":"Casa","masterPassword":"senha-longa-1"}})");
    ASSERT_EQ(created.rfind(R"({"id":1,"ok":{)", 0), 0u) << created;

    testing::HostProcess second({data});
    EXPECT_EQ(second.error_line(),
              "erro: O Tarvek Passwords já está aberto com este cofre em outra sessão ou em outro programa. Feche-o lá "
              "antes de abri-lo aqui. Pasta de dados: " + data);
    EXPECT_EQ(second.wait(), 1);

    const std::string vault = created.substr(std::string(R"({"id":1,"ok":)").size(),
                                             created.size() - std::string(R"({"id":1,"ok":)").size() - 1);
    EXPECT_EQ(first.answer(R"({"id":2,"cmd":"save_vault","args":{"vault":)" + vault + "}}"), R"({"id":2,"ok":null})");
    first.close_input();
    EXPECT_EQ(first.wait(), 0);

    // Once the first has gone, the folder is free for the next.
    testing::HostProcess third({data});
    EXPECT_EQ(third.answer(R"({"id":3,"cmd":"vault_exists","args":{}})"), R"({"id":3,"ok":true})");
    third.close_input();
    EXPECT_EQ(third.wait(), 0);
}

}  // namespace
}  // namespace tarvek::app

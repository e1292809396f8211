#pragma once
// One live server over an open vault of one login ("s3nha-0" its password), shared by every case of a
// table: the cases ask it over real sockets. Beside it, the same as a default build runs it, allowing
// no extension.

#include <gtest/gtest.h>

#include "apps/desktop/backend/open_vault_fixture.h"
#include "apps/desktop/server/live_server_test_support.h"

namespace tarvek::app::testing {

template <class Case>
class SharedOpenVaultServer : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        server = new LiveServer();
        backend::open_without_derivation(*server->state, backend::named_vault("Casa", 1));
        default_build = new LiveServer(short_limits(), 4, {});
        backend::open_without_derivation(*default_build->state, backend::named_vault("Casa", 1));
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        delete default_build;
        default_build = nullptr;
    }
    static inline LiveServer* server = nullptr;
    static inline LiveServer* default_build = nullptr;
};

}  // namespace tarvek::app::testing

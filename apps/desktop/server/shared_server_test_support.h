#pragma once
// One live server over an open vault of one login ("s3nha-0" its password), shared by every case of a
// table: the cases ask it over real sockets.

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
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    static inline LiveServer* server = nullptr;
};

}  // namespace tarvek::app::testing

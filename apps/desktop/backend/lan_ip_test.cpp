#include "apps/desktop/backend/lan_ip.h"

#include <gtest/gtest.h>

#include "core/testing/case_name.h"

namespace tarvek::backend {
namespace {

// Only loopback or unusable probes: a UDP connect sends nothing, but tests stay off the outside network.
struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    const char* probe;
};

class LanIpFallsBackOrFindsLoopback : public ::testing::TestWithParam<Case> {};

TEST_P(LanIpFallsBackOrFindsLoopback, Answers127001) { EXPECT_EQ(get_local_lan_ip(GetParam().probe), "127.0.0.1"); }

const Case cases[] = {
    {"loopback_route", "127.0.0.1"},
    {"broadcast_refused_by_connect", "255.255.255.255"},
    {"not_an_address", "not-an-address"},
    {"empty", ""},
    {"ipv6_text", "::1"},
    {"with_port", "127.0.0.1:80"},
};

INSTANTIATE_TEST_SUITE_P(All, LanIpFallsBackOrFindsLoopback, ::testing::ValuesIn(cases),
                         core::testing::case_name);

}  // namespace
}  // namespace tarvek::backend

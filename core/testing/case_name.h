#pragma once
// Test support: the name of a parameterised test row, taken from the row's own `name` field.
//
//   INSTANTIATE_TEST_SUITE_P(All, Suite, ::testing::ValuesIn(cases), core::testing::case_name);

#include <gtest/gtest.h>

#include <string>

namespace tarvek::core::testing {

struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

inline constexpr CaseName case_name{};

}  // namespace tarvek::core::testing

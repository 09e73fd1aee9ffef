#pragma once
// Tests that run once for each lane target this CPU has among those built,
// through Highway's own test harness: each sets its target first and gives
// the CPU's best back after, whatever its outcome. A build that chooses its
// lanes statically (the page, the static aarch64 build) has the one target
// and no Highway library to link, whose run-time choice the harness needs:
// there the harness's names stand for that one target alone.
#include <gtest/gtest.h>
#include <hwy/highway.h>

#if !KALMERON_LANES_STATIC
#include <hwy/tests/hwy_gtest.h>
#else
#include <cstdint>
#include <string>
#include <tuple>

namespace hwy {

class TestWithParamTarget : public testing::TestWithParam<int64_t> {};

template <typename T>
class TestWithParamTargetAndT : public testing::TestWithParam<std::tuple<int64_t, T>> {
public:
    using HwyParamType = T;
    T GetParam() { return std::get<1>(testing::TestWithParam<std::tuple<int64_t, T>>::GetParam()); }
};

template <typename T>
std::string TestParamTargetNameAndT(const testing::TestParamInfo<std::tuple<int64_t, T>>& info) {
    return std::string(TargetName(std::get<0>(info.param))) + "_" + testing::PrintToString(std::get<1>(info.param));
}

}  // namespace hwy

#define HWY_TARGET_INSTANTIATE_TEST_SUITE_P(suite)                                        \
    INSTANTIATE_TEST_SUITE_P(suite##Group, suite, testing::Values(int64_t{HWY_STATIC_TARGET}), \
                             [](const testing::TestParamInfo<int64_t>& info) { return std::string(hwy::TargetName(info.param)); })

#define HWY_TARGET_INSTANTIATE_TEST_SUITE_P_T(suite, generator)                                             \
    INSTANTIATE_TEST_SUITE_P(suite##Group, suite,                                                           \
                             testing::Combine(testing::Values(int64_t{HWY_STATIC_TARGET}), generator), \
                             hwy::TestParamTargetNameAndT<suite::HwyParamType>)

#define HWY_EXPORT_AND_TEST_P(suite, func_name)                      \
    TEST_P(suite, func_name) { HWY_STATIC_DISPATCH(func_name)(); } \
    static_assert(true, "For requiring trailing semicolon")

#define HWY_BEFORE_TEST(suite)                      \
    class suite : public hwy::TestWithParamTarget {}; \
    HWY_TARGET_INSTANTIATE_TEST_SUITE_P(suite);       \
    static_assert(true, "For requiring trailing semicolon")
#endif

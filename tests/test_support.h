// What the gtest tests share: the file helpers of test_files.h, and names
// for the instances of parameterized tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

namespace kelvane::testing {

// Names the instances of a parameterized test after the `name` member of
// their case: INSTANTIATE_TEST_SUITE_P(..., ValuesIn(kCases), CaseName()).
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace kelvane::testing

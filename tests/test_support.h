// What the gtest tests share: the file helpers of test_files.h, and names
// for the instances of parameterized tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "test_files.h"

namespace kelvane::testing {

// Names the instances of a parameterized test after the `name` member of
// their case: INSTANTIATE_TEST_SUITE_P(..., ValuesIn(kCases), CaseName()).
// Rows handed over by address (see RowsOnce) are named the same way.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    if constexpr (std::is_pointer_v<Case>) {
      return info.param->name;
    } else {
      return info.param.name;
    }
  }
};

// The rows of the case table that MakeTable makes, by address, for
// ValuesIn. gtest keeps a copy of its parameter in every test it registers,
// so a table of large inputs handed over by value costs its whole size once
// for each of its rows in every process; this way the table is made once in
// the process and each test holds a pointer.
template <auto MakeTable>
auto RowsOnce() {
  using Row = typename decltype(MakeTable())::value_type;
  static const auto table = MakeTable();
  std::vector<const Row*> rows;
  rows.reserve(table.size());
  for (const Row& row : table) rows.push_back(&row);
  return rows;
}

}  // namespace kelvane::testing

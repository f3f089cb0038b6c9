// What becomes of a record that a header line closes.
#pragma once

namespace kelvane {

enum class RecordVerdict {
  kKept,
  kByKeyword,  // a keyword occurs in it
  kByAnchor,   // it replies to a record left out (chain)
};

}  // namespace kelvane

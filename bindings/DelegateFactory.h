#pragma once
// The delegate type table: one row per callback type that scripts may supply as a function.
// Registration empties the creator table and fills it again, so running it twice leaves the
// same state. The per-type check and push are the compile-time templates of the runtime
// (script::CheckDelegate<D>, script::PushDelegateOf<D>), so only the creators need a table.

#include <cstddef>
#include <string>
#include <vector>

#include "core/script/ScriptDelegate.h"

class DelegateFactory {
 public:
  struct Row {
    const char* name;  // the type's name as errors write it
    script::TypeIdT (*id)();
    script::Creator creator;
  };
  template <class D>
  static constexpr Row RowOf(const char* name) {
    return {name, &D::Id, &D::Create};
  }

  static void Init() { Register(); }
  static void Register();
  // The rows in registration order.
  static const std::vector<Row>& Rows();
};

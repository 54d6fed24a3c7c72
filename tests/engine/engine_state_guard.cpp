// Every test of this program leaves the process-wide engine as it found it: the options,
// the variable, constant and function tables, the differentiator's settings and the
// interface's modes are saved when a test starts and put back when it ends, so tests pass
// alone, together and in any order.
#include <gtest/gtest.h>

#include <optional>

#include "engine/interface/interface_state.h"

namespace kvtf::engine::testing {
namespace {

struct SavedEngine {
  EngineOptions options;
  NameTables names;
  TArrayFuncList table;
  TQuorvexD_Custom diff;
  bool package_mode;
  std::string package_text;
  PackageDescriptors package_descriptors;
  int32_t string_mode;
  ErrorCallback callback;
  Host* host;
};

class RestoreEngine : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    InterfaceState& s = interface_state();
    saved_.emplace(SavedEngine{s.engine.options, s.engine.names, s.engine.table, s.diff,
                               s.package_mode, s.package_text, s.package_descriptors,
                               s.string_mode, s.callback, s.host});
  }

  void OnTestEnd(const ::testing::TestInfo&) override {
    InterfaceState& s = interface_state();
    SavedEngine& v = *saved_;
    s.engine.options = v.options;
    s.engine.names = std::move(v.names);
    s.engine.table = std::move(v.table);
    s.engine.functions.invalidate();
    s.diff = std::move(v.diff);
    s.package_mode = v.package_mode;
    s.package_text = std::move(v.package_text);
    s.package_descriptors = std::move(v.package_descriptors);
    s.string_mode = v.string_mode;
    s.callback = v.callback;
    s.host = v.host;
    s.clear_errors();
    saved_.reset();
  }

  std::optional<SavedEngine> saved_;
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreEngine);
  return true;
}();

}  // namespace
}  // namespace kvtf::engine::testing

// A calculator with a recording host, driven by the key names of kvtf-cli.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "calc/tform1.h"
#include "numeric/current_spline.h"
#include "platform/ui_queue.h"

namespace kvtf::testing {

class RecordingHost : public Host {
 public:
  void message_box(std::string_view caption, std::string_view text) override {
    captions.emplace_back(caption);
    messages.emplace_back(text);
  }
  void error_beep() override { ++beeps; }
  std::optional<std::string> clipboard_text() override { return clipboard; }
  void set_clipboard_text(std::string_view text) override { clipboard = std::string(text); }
  // Posted work waits until the test runs it on its own thread, as a UI thread would.
  void post_to_ui(std::function<void()> work) override { queue.post(std::move(work)); }
  // The window is recorded; `on_open_window` acts in it before it closes.
  void open_window(std::string_view name) override {
    windows.emplace_back(name);
    if (on_open_window) on_open_window(name);
  }

  UiQueue queue;
  std::vector<std::string> windows;  // opened, in order
  std::function<void(std::string_view)> on_open_window;
  std::vector<std::string> captions, messages;
  int beeps = 0;
  std::optional<std::string> clipboard;
};

// The engine's copy of a list as generated code reads it through the variable's cell: the
// int32 count in the 4 bytes before element 0, then 10-byte elements; an empty list is
// one element holding 0.
inline ::testing::AssertionResult engine_copy_matches(const BrowsedList<long double>& list,
                                                      const LengthPrefixedArray<Extended10>& array,
                                                      const Extended10* cell) {
  if (cell != array.data()) return ::testing::AssertionFailure() << "the variable's cell holds a stale pointer";
  const auto* bytes = reinterpret_cast<const unsigned char*>(cell);
  int32_t count;
  std::memcpy(&count, bytes - 4, 4);
  const int32_t expected = list.empty() ? 1 : list.count();
  if (count != expected)
    return ::testing::AssertionFailure() << "count " << count << ", expected " << expected;
  for (int32_t i = 0; i < count; ++i) {
    const Extended10 want(list.empty() ? 0.0L : list[i]);
    if (std::memcmp(bytes + 10 * i, want.bytes(), 10) != 0)
      return ::testing::AssertionFailure() << "element " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

// The current spline is process-wide: a test starts without one and gives back what it
// found.
class CurrentSplineKept {
 public:
  CurrentSplineKept() : saved_(exchange_current_spline(nullptr)) {}
  ~CurrentSplineKept() { exchange_current_spline(std::move(saved_)); }

 private:
  std::unique_ptr<TSplain> saved_;
};

class CalcTest : public ::testing::Test {
 protected:
  // Presses the blank-separated keys; fails the test on an unknown name.
  void keys(const std::string& sequence) {
    std::istringstream in(sequence);
    std::string name;
    while (in >> name) {
      const auto key = key_by_name(name);
      ASSERT_TRUE(key) << "unknown key " << name;
      form.press(*key);
      host.queue.run_pending();
    }
  }
  // Runs posted work until the running task is delivered (or `limit` passes).
  void wait_for_task(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (form.workerBusy() && std::chrono::steady_clock::now() < end)
      host.queue.wait_and_run(std::chrono::milliseconds(10));
  }
  void kbd(const std::string& name) {
    const auto stroke = key_stroke_by_name(name);
    ASSERT_TRUE(stroke) << name;
    form.key_down(*stroke);
    form.key_up(*stroke);
  }
  void type(const std::string& text) {
    for (char c : text) {
      const auto stroke = key_stroke_for_char(c);
      ASSERT_TRUE(stroke) << c;
      form.key_down(*stroke);
    }
  }
  // Enters the formula line, replaces the formula and leaves it (compiling it).
  void define(const std::string& formula) {
    kbd("F1");
    kbd("Esc");  // all clear in the mode empties the formula line
    type(formula);
    kbd("Enter");
  }
  std::string display() const { return form.panel().text(PanelControl::StV); }
  std::string field(PanelControl c) const { return form.panel().text(c); }
  ::testing::AssertionResult engine_copies_match() const {
    const FormulaCells& c = form.cells();
    auto xs = engine_copy_matches(form.xsList(), c.xs_list, c.xs_data);
    if (!xs) return xs << " (Xs)";
    auto ys = engine_copy_matches(form.ysList(), c.ys_list, c.ys_data);
    if (!ys) return ys << " (Ys)";
    return ::testing::AssertionSuccess();
  }

  CurrentSplineKept spline_kept;  // before the calculator: its task ends first
  RecordingHost host;
  TForm1 form{host};
};

}  // namespace kvtf::testing

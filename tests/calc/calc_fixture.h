// A calculator with a recording host, driven by the key names of kvtf-cli.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calc/tform1.h"

namespace kvtf::testing {

class RecordingHost : public Host {
 public:
  void message_box(std::string_view caption, std::string_view text) override {
    messages.emplace_back(text);
  }
  void error_beep() override { ++beeps; }
  std::optional<std::string> clipboard_text() override { return clipboard; }
  void set_clipboard_text(std::string_view text) override { clipboard = std::string(text); }
  void post_to_ui(std::function<void()> work) override { work(); }

  std::vector<std::string> messages;
  int beeps = 0;
  std::optional<std::string> clipboard;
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
    }
  }
  std::string display() const { return form.panel().text(PanelControl::StV); }
  std::string field(PanelControl c) const { return form.panel().text(c); }

  RecordingHost host;
  TForm1 form{host};
};

}  // namespace kvtf::testing

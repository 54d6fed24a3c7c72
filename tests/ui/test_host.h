// The host of the Qt tests: message boxes and opened windows are recorded instead of shown
// (a window also opens in `window` when one is set, as in the application), the clipboard
// is a string, and posted work runs later on the UI thread, as the real host runs it.
#pragma once

#include <QApplication>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "ui/main_window.h"

namespace kvtf {

class TestHost : public Host {
 public:
  void message_box(std::string_view, std::string_view text) override { messages.emplace_back(text); }
  void error_beep() override {}
  std::optional<std::string> clipboard_text() override { return clipboard; }
  void set_clipboard_text(std::string_view text) override { clipboard = std::string(text); }
  void post_to_ui(std::function<void()> work) override {
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
  }
  void open_window(std::string_view name) override {
    windows.emplace_back(name);
    if (window) window->open_window(name);
  }

  MainWindow* window = nullptr;
  std::vector<std::string> messages, windows;
  std::optional<std::string> clipboard;
};

}  // namespace kvtf

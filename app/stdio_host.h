// The host of kvtf-cli: message boxes go to stdout as "message: TEXT", the beep is
// silent, the clipboard lives in memory, and posted work waits in a queue that the
// command runs on its own thread.
#pragma once

#include "platform/host.h"
#include "platform/ui_queue.h"

namespace kvtf {

class StdioHost : public Host {
 public:
  void message_box(std::string_view caption, std::string_view text) override;
  void error_beep() override {}
  std::optional<std::string> clipboard_text() override { return clipboard_; }
  void set_clipboard_text(std::string_view text) override { clipboard_ = std::string(text); }
  void post_to_ui(std::function<void()> work) override { queue_.post(std::move(work)); }
  UiQueue& queue() { return queue_; }

 private:
  UiQueue queue_;
  std::optional<std::string> clipboard_;
};

}  // namespace kvtf

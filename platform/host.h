// What the toolkit-free parts ask of their host: message boxes, the error beep, the
// clipboard, the calculator's other windows and posting work to the UI thread. The GUI
// implements it with Qt, kvtf-cli with stdio, tests with a recorder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvtf {

class Host {
 public:
  virtual ~Host() = default;

  // A modal box with an error icon and one OK button.
  virtual void message_box(std::string_view caption, std::string_view text) = 0;
  virtual void error_beep() = 0;
  // The clipboard's text, or nothing when it holds no text.
  virtual std::optional<std::string> clipboard_text() = 0;
  virtual void set_clipboard_text(std::string_view text) = 0;
  // Shows the calculator's window `name` (calc/calculator_windows.h) modally and returns
  // when it has been closed. A host without windows closes it at once.
  virtual void open_window(std::string_view name) { (void)name; }
  // Runs `work` on the UI thread later; callable from any thread.
  virtual void post_to_ui(std::function<void()> work) = 0;
  // Runs `work` on the UI thread after about `milliseconds` (a UI timer); hosts without a
  // clock run it as soon as they run posted work.
  virtual void post_to_ui_after(int milliseconds, std::function<void()> work) {
    (void)milliseconds;
    post_to_ui(std::move(work));
  }
};

}  // namespace kvtf

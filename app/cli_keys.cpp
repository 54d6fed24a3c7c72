// `kvtf-cli keys [--panel] KEY...` and `kvtf-cli keys --list`.
#include "app/cli_keys.h"

#include <chrono>
#include <cstdio>

#include "app/stdio_host.h"
#include "calc/tform1.h"

namespace kvtf {
namespace {

bool send_stroke(TForm1& form, const KeyStroke& stroke) {
  form.key_down(stroke);
  form.key_up(stroke);
  return true;
}

bool apply(TForm1& form, const std::string& arg) {
  if (arg.rfind("kbd:", 0) == 0) {
    const auto stroke = key_stroke_by_name(std::string_view(arg).substr(4));
    return stroke && send_stroke(form, *stroke);
  }
  if (arg.rfind("type:", 0) == 0) {
    for (char c : std::string_view(arg).substr(5)) {
      const auto stroke = key_stroke_for_char(c);
      if (!stroke) return false;
      send_stroke(form, *stroke);
    }
    return true;
  }
  const auto key = key_by_name(arg);
  if (key) form.press(*key);
  return key.has_value();
}

}  // namespace

int run_keys(const std::vector<std::string>& args) {
  bool panel = false;
  std::vector<std::string> keys;
  for (const std::string& a : args) {
    if (a == "--list") {
      for (const KeyInfo& k : all_keys()) std::printf("%s\n", std::string(k.name).c_str());
      return 0;
    }
    if (a == "--panel")
      panel = true;
    else
      keys.push_back(a);
  }
  StdioHost host;
  TForm1 form(host);
  for (const std::string& k : keys) {
    if (!apply(form, k)) {
      std::fprintf(stderr, "kvtf-cli keys: unknown key '%s' (see kvtf-cli keys --list)\n", k.c_str());
      return 1;
    }
    // A key that started a task waits for it, as a user waits for the display.
    host.queue().run_pending();
    while (form.workerBusy()) host.queue().wait_and_run(std::chrono::milliseconds(100));
  }
  if (panel) {
    for (size_t i = 0; i < Panel::kCount; ++i) {
      const auto c = static_cast<PanelControl>(i);
      std::printf("%s=%s\n", std::string(Panel::name(c)).c_str(), form.panel().text(c).c_str());
    }
  } else {
    std::printf("%s\n", form.panel().text(PanelControl::StV).c_str());
  }
  return 0;
}

}  // namespace kvtf

// `kvtf-cli keys [--panel] KEY...` and `kvtf-cli keys --list`.
#include "app/cli_keys.h"

#include <chrono>
#include <cstdio>

#include "app/stdio_host.h"
#include "calc/key_arguments.h"
#include "calc/tform1.h"

namespace kvtf {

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
    if (!apply_key_argument(form, k)) {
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

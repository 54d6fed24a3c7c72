// Message boxes of kvtf-cli are printed in the order they come.
#include "app/stdio_host.h"

#include <cstdio>
#include <string>

namespace kvtf {

void StdioHost::message_box(std::string_view, std::string_view text) {
  std::printf("message: %s\n", std::string(text).c_str());
}

}  // namespace kvtf

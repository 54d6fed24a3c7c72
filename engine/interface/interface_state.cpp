// The interface's state, its start-up (the alias names), and error reporting: codes,
// message boxes and the error callback.
#include "engine/interface/interface_state.h"

#include "engine/frontend/engine_errors.h"
#include "engine/interface/utf16.h"
#include "platform/host.h"

namespace kvtf::engine {
namespace {

constexpr std::string_view kCaption = "Quorvex error";


}  // namespace

InterfaceState::InterfaceState() {
  for (const auto& [row, alias] : kStartupAliases) {
    engine.table[row].names.push_back(alias);
    fdAddNewNameFunction(diff, engine.table[row].name(), alias);
  }
  // The engine's main name of the logarithm to a base is "logn".
  fdAddNewNameFunction(diff, "log", "logn");
  engine.functions.invalidate();
}

InterfaceState& interface_state() {
  static InterfaceState state;
  static bool started = false;
  if (!started) {
    started = true;  // the registration below comes back here
    register_numeric_derivatives();
  }
  return state;
}

void InterfaceState::clear_errors() {
  error_code = 0;
  internal_code = 0;
  fragment.clear();
}

void InterfaceState::fail(int32_t code, std::string fragment_text) {
  error_code = code;
  fragment = std::move(fragment_text);
  if (engine.options.show_error_box && host) {
    host->message_box(kCaption, std::string(error_message(code)) + "\r\n\"" + fragment + "\"");
  }
  if (callback) {
    const std::u16string f = to_utf16(fragment);
    callback(interface_error_code(code), f.c_str());
  }
}

void InterfaceState::fail_internal(int32_t code) {
  internal_code = code;
  if (host) {
    host->message_box(kCaption,
                      "Quorvex Internal Error\r\n\"" + std::string(error_message(code)) + "\"");
  }
}

}  // namespace kvtf::engine

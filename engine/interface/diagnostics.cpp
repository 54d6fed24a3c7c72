// What a tool needs beyond the classic interface to explain a failure or a compile: the
// last error with its internal class, message and fragment, and the levels of a formula.
#include <string>

#include "engine/diff/diff_errors.h"
#include "engine/frontend/engine_errors.h"
#include "engine/frontend/levels_text.h"
#include "engine/interface/engine.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {

using namespace engine;

void QX_STDCALL qxGetLastError(QxLastError* out) {
  if (!out) return;
  try {
    const InterfaceState& s = interface_state();
    *out = QxLastError{};
    qxGetErrorCode(&out->code);
    out->internal = interface_error_code(s.internal_code);
    std::string message, fragment;
    if (s.error_code != 0) {
      message = error_message(s.error_code);
      fragment = s.fragment;
    } else if (out->code != 0) {
      // The differentiator's error: its syntax codes speak the engine's words; its typed
      // operations have messages of their own.
      message = interface_error_message(out->code);
      if (message.empty()) message = diff::diff_syntax_message(s.diff.syntax_error());
      fragment = s.diff.error_fragment();
    } else if (out->internal != 0) {
      message = error_message(s.internal_code);
    }
    out->message = to_utf16(message);
    out->fragment = to_utf16(fragment);
  } catch (...) {
  }
}

void QX_STDCALL qxLevelsText(const char16_t* text, std::u16string* out) {
  try {
    InterfaceState& s = interface_state();
    s.clear_errors();
    s.diff.clear_errors();
    std::string compact;
    for (char c : to_utf8(text))
      if (c != ' ') compact += c;
    report_engine_errors(s, compact, [&] {
      const Levels l = s.engine.levels(compact);
      if (out) *out = to_utf16(describe_levels(l.levels, s.engine.table, s.engine.names));
    });
  } catch (...) {
  }
}

}  // namespace kvtf

// The procedural interface over the one engine instance: compile, free, commands,
// options, variables and constants, queries and error codes. Every function catches
// everything; failures become codes and, where the engine says so, message boxes.
#include "engine/interface/quorvex_lib.h"

#include <cstring>
#include <new>

#include "engine/frontend/engine_errors.h"
#include "engine/interface/interface_codes.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/set_option.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"
#include "platform/host.h"

namespace kvtf {

using namespace engine;

namespace {

constexpr int32_t kPackageOption = 67;
constexpr int32_t kCallbackOption = 14;

std::string without_spaces(const char16_t* text) {
  std::string t = to_utf8(text);
  std::string out;
  out.reserve(t.size());
  for (char c : t)
    if (c != ' ') out += c;
  return out;
}

ResultDescriptor convert(const TypeDescriptor* d) {
  ResultDescriptor r;
  if (!d) return r;
  r.location = d->location >= 57 && d->location <= 61 ? static_cast<uint32_t>(d->location - 56)
                                                      : static_cast<uint32_t>(d->location);
  r.format = d->format == 26 ? kFormatFloat : d->format == 27 ? kFormatInt
             : d->format == 28 ? kFormatDouble : d->format == 29 ? kFormatExtended : 0;
  r.displacement = d->displacement;
  return r;
}

// Runs a compile and turns what it raises into the engine's codes.
uint32_t guarded_compile(InterfaceState& s, const std::string& text, const ResultDescriptor& result,
                         const PackageDescriptors* package) {
  s.clear_errors();
  s.diff.clear_errors();  // a differentiation error must not outlive the next compile
  try {
    return s.engine.compile(text, result, package);
  } catch (const ESyntaxError& e) {
    s.fail(e.code(), e.fragment());
  } catch (const std::bad_alloc&) {
    s.fail_internal(kErrOutOfMemory);
  } catch (const std::exception& e) {
    s.fail_internal(internal_error_code(e));
  }
  return 0;
}

void compile_package(InterfaceState& s) {
  std::string text = s.package_text;
  if (!text.empty()) text.pop_back();  // the final "&"
  PackageDescriptors descriptors = std::move(s.package_descriptors);
  s.package_mode = false;
  s.package_text.clear();
  s.package_descriptors.clear();
  s.last_package = guarded_compile(s, text, {}, &descriptors);
}

void set_row_property(InterfaceState& s, int32_t code, int32_t row_index, int32_t value) {
  if (row_index <= 0 || static_cast<size_t>(row_index) >= s.engine.table.size()) return;
  TFuncList& row = s.engine.table[row_index];
  switch (code) {
    case 38: row.routine = static_cast<uint32_t>(value); break;
    case 39:
      if (value == 0) {
        row.inline_flag = 0;
      } else {
        // The value points to a byte array whose length sits in the 4 bytes before it.
        const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(value));
        int32_t length = 0;
        std::memcpy(&length, bytes - 4, 4);
        row.code.assign(bytes, bytes + (length > 0 ? length : 0));
        row.inline_flag = 1;
      }
      break;
    case 40: row.extra_depth = value == 117 ? -1 : value; break;
    case 41: row.extra_arg = value; break;
    case 42: row.arity = value; break;
    case 43: row.arg_order = value == 116 ? 1 : 0; break;
    case 44: row.arg_format = format_of_type_code(value).value_or(0); break;
    case 45: {
      const auto* codes = reinterpret_cast<const int32_t*>(static_cast<uintptr_t>(value));
      int32_t count = 0;
      if (codes) std::memcpy(&count, codes - 1, 4);
      row.arg_formats.clear();
      for (int32_t k = 0; k < count; ++k) row.arg_formats.push_back(format_of_type_code(codes[k]).value_or(0));
      break;
    }
    case 46: row.clobbers = static_cast<uint32_t>(value); break;
    case 47:
      if (const auto kind = kind_of_code(value)) row.kind = *kind;
      break;
    default: break;
  }
}

// Hands a text out in the string-return mode.
void return_text(InterfaceState& s, const std::string& text, void* out) {
  s.returned_text = to_utf16(text);
  switch (s.string_mode) {
    case 64:
      *static_cast<const char16_t**>(out) = s.returned_text.c_str();
      break;
    case 74:
      s.returned_codes.assign(1, static_cast<int32_t>(s.returned_text.size()));
      for (char16_t c : s.returned_text) s.returned_codes.push_back(c);
      *static_cast<const int32_t**>(out) = s.returned_codes.data();
      break;
    default:
      *static_cast<std::u16string*>(out) = s.returned_text;
      break;
  }
}

}  // namespace

void QX_STDCALL qxCompile(const char16_t* text, const TypeDescriptor* descriptor, uint32_t* handle) {
  try {
    InterfaceState& s = interface_state();
    if (handle) *handle = 0;
    const std::string t = without_spaces(text);
    const ResultDescriptor result = convert(descriptor);
    if (s.package_mode) {
      s.package_text += t + "&";
      s.package_descriptors.push_back({static_cast<int32_t>(result.location), result.format,
                                       result.displacement});
      return;
    }
    const uint32_t h = guarded_compile(s, t, result, nullptr);
    if (handle) *handle = h;
  } catch (...) {
  }
}

void QX_STDCALL qxCommand(int32_t group, int32_t code) {
  try {
    InterfaceState& s = interface_state();
    TQuorvexH& e = s.engine;
    if (group == '0') {
      if (code == '1') e.names.zero_constants();
      if (code == '2') e.names.zero_variables();
      if (code == 'K') {
        s.error_code = 0;
        s.diff.clear_errors();
      }
    } else if (group == '3') {
      if (code == '1') {
        e.names.remove_constants();
      } else if (code == '2') {
        e.names.remove_variables();
      } else if (code == '6') {
        e.table.resize(kBuiltinRows);
        e.functions.invalidate();
      } else if (code == '7') {
        e.free_all();
      } else if (!e.free(static_cast<uint32_t>(code))) {
        // Not a compiled function: a row whose function is removed.
        if (code <= 0 || static_cast<size_t>(code) >= e.table.size()) {
          s.fail(kErrNonexistentFunction, std::to_string(static_cast<uint32_t>(code)));
          return;
        }
        TFuncList& row = e.table[code];
        row.kind = kKindPseudo;
        for (size_t k = 1; k < row.names.size(); ++k) row.names[k] = "@@" + row.names[k];
        e.functions.invalidate();
      }
    } else if (group == '8') {
      if (code > 0 && static_cast<size_t>(code) < e.table.size()) {
        e.table[code].names.assign(2, std::string());
        e.functions.invalidate();
      }
    }
  } catch (...) {
  }
}

void QX_STDCALL qxGetErrorCode(int32_t* code) {
  if (!code) return;
  const InterfaceState& s = interface_state();
  *code = s.error_code != 0 ? interface_error_code(s.error_code) : s.diff.error_code();
}

void QX_STDCALL qxSetOption(int32_t option, int32_t value, int32_t extra) {
  try {
    InterfaceState& s = interface_state();
    if ((option == 0 || option == 1) && value == kPackageOption) {
      if (option == 1) {
        s.package_mode = true;
      } else if (s.package_mode) {
        compile_package(s);
      }
      return;
    }
    if (option == kCallbackOption) {
      s.callback = reinterpret_cast<ErrorCallback>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
      return;
    }
    if (option >= 38 && option <= 47) {
      set_row_property(s, option, value, extra);
      return;
    }
    if (option == 62) {
      if (value == 63 || value == 64 || value == 65 || value == 74) s.string_mode = value;
      return;
    }
    set_option(s.engine, option, value, extra);
    // The differentiator follows the case and message settings.
    if (option == 0 || option == 1) {
      if (value == 11) fdSet(s.diff, option, kDiffOptionCaseSensitiveNames);
      if (value == 12) fdSet(s.diff, option, kDiffOptionCaseSensitiveFunctions);
      if (value == 99) fdSet(s.diff, option, kDiffOptionMessages);
    }
  } catch (...) {
  }
}

void QX_STDCALL qxSetVariable(const char16_t* name, void* address, int32_t type) {
  try {
    int32_t internal = 0;
    switch (type) {
      case 26: internal = kVarFloat; break;
      case 27: internal = kVarInt; break;
      case 28: internal = kVarDouble; break;
      case 29: internal = kVarExtended; break;
      case 70: internal = kVarArrayDouble; break;
      case 71: internal = kVarArrayExtended; break;
      case 72: internal = kVarArrayFloat; break;
      case 73: internal = kVarArrayInt; break;
      default: return;
    }
    if (!name || !*name) return;
    interface_state().engine.names.register_variable(to_utf8(name), address, internal);
  } catch (const std::bad_alloc&) {
    interface_state().fail_internal(kErrOutOfMemory);
  } catch (...) {
  }
}

void QX_STDCALL qxSetConstant(const char16_t* name, const void* value, int32_t type) {
  try {
    long double v = 0;
    if (value) {
      switch (type) {
        case 26: v = *static_cast<const float*>(value); break;
        case 27: v = *static_cast<const int32_t*>(value); break;
        case 28: v = *static_cast<const double*>(value); break;
        case 29: std::memcpy(&v, value, 10); break;
        default: break;
      }
    }
    if (!name || !*name) return;
    interface_state().engine.names.register_constant(to_utf8(name), v);
  } catch (const std::bad_alloc&) {
    interface_state().fail_internal(kErrOutOfMemory);
  } catch (...) {
  }
}

void QX_STDCALL qxAddFunctionName(int32_t row, const char16_t* name) {
  try {
    TQuorvexH& e = interface_state().engine;
    if (row <= 0 || static_cast<size_t>(row) >= e.table.size()) return;
    e.table[row].names.push_back(to_utf8(name));
    e.functions.invalidate();
    fdAddNewNameFunction(interface_state().diff, e.table[row].name(), to_utf8(name));
  } catch (...) {
  }
}

void QX_STDCALL qxGetInfo(int32_t query, uint32_t handle_or_row, void* out) {
  try {
    InterfaceState& s = interface_state();
    TQuorvexH& e = s.engine;
    auto put = [out](int32_t v) {
      if (out) *static_cast<int32_t*>(out) = v;
    };
    if (query >= 36 && query <= 47) {
      if (handle_or_row == 0 || handle_or_row >= e.table.size()) {
        s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
        return;
      }
      const TFuncList& row = e.table[handle_or_row];
      switch (query) {
        case 36: put(row.push_extra_arg); break;
        case 37: put(row.caller_cleans); break;
        case 38:
          if (row.routine == 0) {
            s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
            return;
          }
          put(static_cast<int32_t>(row.routine));
          break;
        case 39: put(row.inline_flag); break;
        case 40: put(row.extra_depth < 0 ? 117 : row.extra_depth); break;
        case 41: put(row.extra_arg); break;
        case 42: put(row.arity); break;
        case 43: put(row.arg_order == 1 ? 116 : 115); break;
        case 44: put(type_code_of_format(row.arg_format)); break;
        case 46: put(static_cast<int32_t>(row.clobbers)); break;
        case 47:
          if (const auto code = code_of_kind(row.kind)) put(*code);
          break;
        default: break;
      }
      return;
    }
    const TCompFunc* entry = handle_or_row == 0 ? e.compiled[0].get() : e.find(handle_or_row);
    if (!entry) {
      s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
      return;
    }
    const CompileStatistics& st = entry->stats;
    switch (query) {
      case 316: put(st.reorder_depth); break;
      case 317: put(st.reorderings); break;
      case 318: put(st.spill_depth); break;
      case 319: put(st.spills); break;
      case 320: put(st.limit_missed); break;
      case 321: put(st.depth_reached); break;
      case 322: put(st.overflow); break;
      case 323: put(st.shared_reuses); break;
      case 324: put(st.folded_calls); break;
      case 333: put(st.longest_chain); break;
      case 334: put(entry->code_length > 0 ? static_cast<int32_t>(entry->code_length) - 1 : 0); break;
      case 335: put(static_cast<int32_t>(s.last_package)); break;
      case 305: return_text(s, "Math compiler -Quorvex-", out); break;
      case 306: return_text(s, "KVT-F formula compiler", out); break;
      default:
        if (query >= 325 && query <= 332) put((e.last_saved_registers >> (query - 325)) & 1);
        break;
    }
  } catch (...) {
  }
}

void QX_STDCALL qxInitDescriptor(FunctionDescriptor* descriptor) {
  if (!descriptor) return;
  *descriptor = FunctionDescriptor{};
  descriptor->arg_order = 115;
  descriptor->extra_depth = 117;
}

void qx_set_host(Host* host) { interface_state().host = host; }

}  // namespace kvtf

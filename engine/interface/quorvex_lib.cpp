// The procedural interface over the one engine instance: compile, free, commands,
// options, variables and constants, queries and error codes. Every function catches
// everything; failures become codes and, where the engine says so, message boxes.
#include "engine/interface/quorvex_lib.h"

#include <cstring>
#include <new>

#include "engine/frontend/engine_errors.h"
#include "engine/interface/interface_codes.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/row_properties.h"
#include "engine/interface/set_option.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"
#include "platform/host.h"

namespace kvtf {

using namespace engine;

namespace {

// Converts the UTF-16 text to UTF-8 and drops only the ASCII space character; tabs and other
// whitespace stay, so "x + 1" becomes "x+1".
std::string without_spaces(const char16_t* text) {
  std::string t = to_utf8(text);
  std::string out;
  out.reserve(t.size());
  for (char c : t)
    if (c != ' ') out += c;
  return out;
}

// A null descriptor yields a default ResultDescriptor. Location codes '9'..'=' become 1..5 (for
// example ';' for ECX gives 3), and any other location passes through unchanged. Only the format
// codes 26..29 map to engine formats; every other code gives format 0.
ResultDescriptor convert(const TypeDescriptor* d) {
  ResultDescriptor r;
  if (!d) return r;
  r.location = d->location >= ResultLocation::Eax && d->location <= ResultLocation::Esp
                   ? static_cast<uint32_t>(d->location - ResultLocation::Eax + 1)
                   : static_cast<uint32_t>(d->location);
  r.format = d->format == Format::Float ? kFormatFloat : d->format == Format::Integer ? kFormatInt
             : d->format == Format::Double ? kFormatDouble
             : d->format == Format::Extended ? kFormatExtended : 0;
  r.displacement = d->displacement;
  return r;
}

// A compile with its failures in the engine's codes (report_engine_errors); 0 on failure.
uint32_t guarded_compile(InterfaceState& s, const std::string& text, const ResultDescriptor& result,
                         const PackageDescriptors* package) {
  // Both error states are cleared first, so a code read after this call belongs to this compile
  // alone.
  s.clear_errors();
  s.diff.clear_errors();  // a differentiation error must not outlive the next compile
  uint32_t handle = 0;
  // On any failure report_engine_errors has already recorded the error, and the handle stays 0.
  report_engine_errors(s, text, [&] { handle = s.engine.compile(text, result, package); });
  return handle;
}

// The package text is each formula followed by "&", so "a&b&" is compiled as "a&b". The
// descriptors are moved out and the package state is reset before compiling, so package mode ends
// even when the compile fails.
void compile_package(InterfaceState& s) {
  std::string text = s.package_text;
  if (!text.empty()) text.pop_back();  // the final "&"
  PackageDescriptors descriptors = std::move(s.package_descriptors);
  s.package_mode = false;
  s.package_text.clear();
  s.package_descriptors.clear();
  // Gets 0 on failure; qxGetInfo reports it as Query::LastPackage.
  s.last_package = guarded_compile(s, text, {}, &descriptors);
}

// Hands a text out in the string-return mode.
void return_text(InterfaceState& s, const std::string& text, void* out) {
  // The text is kept in the state so that a pointer handed out in Pointer or Codes mode stays
  // valid until the next text is returned.
  s.returned_text = to_utf16(text);
  switch (s.string_mode) {
    case StringMode::Pointer:
      *static_cast<const char16_t**>(out) = s.returned_text.c_str();
      break;
    // The first element is the length, then one element per UTF-16 unit; "ab" gives {2, 97, 98}.
    case StringMode::Codes:
      s.returned_codes.assign(1, static_cast<int32_t>(s.returned_text.size()));
      for (char16_t c : s.returned_text) s.returned_codes.push_back(c);
      *static_cast<const int32_t**>(out) = s.returned_codes.data();
      break;
    // Managed and ManagedToo treat `out` as a std::u16string and assign a copy into it.
    default:
      *static_cast<std::u16string*>(out) = s.returned_text;
      break;
  }
}

}  // namespace

// The handle is zeroed first, so the caller sees 0 on every failure. In package mode nothing is
// compiled here: the text and its descriptor are queued until qxSetOption(0, Package, 0).
void QX_STDCALL qxCompile(const char16_t* text, const TypeDescriptor* descriptor, uint32_t* handle) {
  try {
    InterfaceState& s = interface_state();
    if (handle) *handle = 0;
    const std::string t = without_spaces(text);
    const ResultDescriptor result = convert(descriptor);
    if (s.package_mode) {
      s.package_text += t + "&";
      // The queued descriptor holds the already converted location (1..5) and engine format, not
      // the interface codes.
      s.package_descriptors.push_back({static_cast<int32_t>(result.location), result.format,
                                       result.displacement});
      return;
    }
    const uint32_t h = guarded_compile(s, t, result, nullptr);
    if (handle) *handle = h;
  } catch (...) {
  }
}

// A code in the Remove group that is not one of its named codes is tried as a compiled-function
// handle first. Only when no compiled function has that handle is it treated as a function-table
// row.
void QX_STDCALL qxCommand(int32_t group, int32_t code) {
  try {
    InterfaceState& s = interface_state();
    TQuorvexH& e = s.engine;
    if (group == Command::Values) {
      if (code == Command::ZeroConstants) e.names.zero_constants();
      if (code == Command::ZeroVariables) e.names.zero_variables();
      // Clears only error_code and the differentiator's errors; internal_code and the fragment
      // stay.
      if (code == Command::ClearError) {
        s.error_code = 0;
        s.diff.clear_errors();
      }
    } else if (group == Command::Remove) {
      if (code == Command::RemoveConstants) {
        e.names.remove_constants();
      } else if (code == Command::RemoveVariables) {
        e.names.remove_variables();
      } else if (code == Command::RemoveFunctions) {
        // Drops every added row and keeps the built-in ones.
        e.table.resize(kBuiltinRows);
        e.functions.invalidate();
      } else if (code == Command::FreeAll) {
        e.free_all();
      } else if (!e.free(static_cast<uint32_t>(code))) {
        // Not a compiled function: a row whose function is removed.
        if (code <= 0 || static_cast<size_t>(code) >= e.table.size()) {
          s.fail(kErrNonexistentFunction, std::to_string(static_cast<uint32_t>(code)));
          return;
        }
        TFuncList& row = e.table[code];
        // The row is kept, so later row numbers keep their positions. It becomes a pseudo row, and
        // every name after index 0 gets an "@@" prefix, so those names no longer match what was
        // registered.
        row.kind = kKindPseudo;
        for (size_t k = 1; k < row.names.size(); ++k) row.names[k] = "@@" + row.names[k];
        e.functions.invalidate();
      }
    } else if (group == Command::Unname) {
      if (code > 0 && static_cast<size_t>(code) < e.table.size()) {
        // The names become two empty strings. A row number out of range is ignored without an
        // error.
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
    // (1, Package) starts collecting formulas. (0, Package) compiles what was collected, and does
    // nothing when no package is open.
    if ((option == Option::Off || option == Option::On) && value == Option::Package) {
      if (option == Option::On) {
        s.package_mode = true;
      } else if (s.package_mode) {
        compile_package(s);
      }
      return;
    }
    if (option == Option::ErrorCallback) {
      // The value is taken as a 32-bit address; 0 gives a null callback, which fail() then skips.
      s.callback = reinterpret_cast<ErrorCallback>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
      return;
    }
    // Codes 36..47 write a row property: `value` is the row and `extra` the new value. The
    // function index is rebuilt only on success.
    if (option >= Property::First && option <= Property::Last) {
      s.clear_errors();
      std::string fragment;
      if (const int32_t code = set_row_property(s.engine.table, option, value, extra, fragment)) {
        s.fail(code, fragment);
      } else {
        s.engine.functions.invalidate();
      }
      return;
    }
    // A value outside the four string modes is ignored silently.
    if (option == Option::StringMode) {
      if (value == StringMode::Managed || value == StringMode::Pointer ||
          value == StringMode::ManagedToo || value == StringMode::Codes)
        s.string_mode = value;
      return;
    }
    // Everything not handled above goes to the engine. The case and message-box switches are then
    // mirrored to the differentiator, so both follow the same settings.
    set_option(s.engine, option, value, extra);
    // The differentiator follows the case and message settings.
    if (option == Option::Off || option == Option::On) {
      if (value == Option::CaseSensitiveNames) fdSet(s.diff, option, kDiffOptionCaseSensitiveNames);
      if (value == Option::CaseSensitiveFunctions) fdSet(s.diff, option, kDiffOptionCaseSensitiveFunctions);
      if (value == Option::ShowErrorBox) fdSet(s.diff, option, kDiffOptionMessages);
    }
  } catch (...) {
  }
}

void QX_STDCALL qxSetVariable(const char16_t* name, void* address, int32_t type) {
  try {
    int32_t internal = 0;
    switch (type) {
      case Format::Float: internal = kVarFloat; break;
      case Format::Integer: internal = kVarInt; break;
      case Format::Double: internal = kVarDouble; break;
      case Format::Extended: internal = kVarExtended; break;
      case Format::ArrayDouble: internal = kVarArrayDouble; break;
      case Format::ArrayExtended: internal = kVarArrayExtended; break;
      case Format::ArrayFloat: internal = kVarArrayFloat; break;
      case Format::ArrayInteger: internal = kVarArrayInt; break;
      // An unknown type code returns without registering anything and without an error.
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
    // A null value pointer, or a type other than 26..29, leaves the constant at 0, and it is still
    // registered.
    if (value) {
      switch (type) {
        case Format::Float: v = *static_cast<const float*>(value); break;
        case Format::Integer: v = *static_cast<const int32_t*>(value); break;
        case Format::Double: v = *static_cast<const double*>(value); break;
        // The 10-byte extended value is copied byte for byte into v.
        case Format::Extended: std::memcpy(&v, value, 10); break;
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
    // An invalid row is ignored. Otherwise the name goes both to the row and to the
    // differentiator, under the row's main name.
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
    // Queries 36..47 read a row property of row `handle_or_row`; every other query reads a
    // compiled function's statistics.
    if (query >= Property::First && query <= Property::Last) {
      if (handle_or_row == 0 || handle_or_row >= e.table.size()) {
        s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
        return;
      }
      const TFuncList& row = e.table[handle_or_row];
      switch (query) {
        case Property::PushExtraArgument: put(row.push_extra_arg); break;
        case Property::CallerCleans: put(row.caller_cleans); break;
        case Property::Routine:
          // A row with no routine address is reported as a nonexistent function.
          if (row.routine == 0) {
            s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
            return;
          }
          put(static_cast<int32_t>(row.routine));
          break;
        case Property::Inline: put(row.inline_flag); break;
        // An unknown extra depth (negative) is reported as 117.
        case Property::ExtraDepth: put(row.extra_depth < 0 ? kNoDepthFigure : row.extra_depth); break;
        case Property::ExtraArgument: put(row.extra_arg); break;
        case Property::Arity: put(row.arity); break;
        // Order 1 reads as 116 (first to last); any other value reads as 115.
        case Property::ArgumentOrder: put(row.arg_order == 1 ? ArgumentOrder::FirstToLast : ArgumentOrder::LastToFirst); break;
        case Property::ArgumentFormat: put(type_code_of_format(row.arg_format)); break;
        case Property::Clobbers: put(static_cast<int32_t>(row.clobbers)); break;
        case Property::Kind:
          // A kind with no interface code leaves `out` unwritten. ArgumentFormats also falls to
          // the default and writes nothing.
          if (const auto code = code_of_kind(row.kind)) put(*code);
          break;
        default: break;
      }
      return;
    }
    // Handle 0 selects the placeholder entry 0; any other value must be a live handle.
    const TCompFunc* entry = handle_or_row == 0 ? e.compiled[0].get() : e.find(handle_or_row);
    if (!entry) {
      s.fail(kErrNonexistentFunction, std::to_string(handle_or_row));
      return;
    }
    const CompileStatistics& st = entry->stats;
    switch (query) {
      case Query::ReorderDepth: put(st.reorder_depth); break;
      case Query::Reorderings: put(st.reorderings); break;
      case Query::SpillDepth: put(st.spill_depth); break;
      case Query::Spills: put(st.spills); break;
      case Query::LimitMissed: put(st.limit_missed); break;
      case Query::DepthReached: put(st.depth_reached); break;
      case Query::Overflow: put(st.overflow); break;
      case Query::SharedReuses: put(st.shared_reuses); break;
      case Query::FoldedCalls: put(st.folded_calls); break;
      case Query::LongestChain: put(st.longest_chain); break;
      // The offset of the last code byte: a code_length of 12 gives 11, and empty code gives 0.
      case Query::LastCodeByte: put(entry->code_length > 0 ? static_cast<int32_t>(entry->code_length) - 1 : 0); break;
      case Query::LastPackage: put(static_cast<int32_t>(s.last_package)); break;
      // Banner and Maker write `out` through return_text, so it is read according to the string
      // mode rather than as an int32.
      case Query::Banner: return_text(s, "Math compiler -Quorvex-", out); break;
      case Query::Maker: return_text(s, "KVT-F formula compiler", out); break;
      default:
        // Reads bits 0..7 of the last compilation's saved-register mask, whichever entry was
        // queried: query 327 gives bit 2, meaning register 3.
        if (query >= Query::SavedRegisterFirst && query <= Query::SavedRegisterLast)
          put((e.last_saved_registers >> (query - Query::SavedRegisterFirst)) & 1);
        break;
    }
  } catch (...) {
  }
}

// Sets defaults: zero values, argument order last to first, and no extra-depth figure (117).
void QX_STDCALL qxInitDescriptor(FunctionDescriptor* descriptor) {
  if (!descriptor) return;
  *descriptor = FunctionDescriptor{};
  descriptor->arg_order = ArgumentOrder::LastToFirst;
  descriptor->extra_depth = kNoDepthFigure;
}

// fail() and fail_internal() show message boxes only when a host is set; a null host turns them
// off.
void qx_set_host(Host* host) { interface_state().host = host; }

}  // namespace kvtf

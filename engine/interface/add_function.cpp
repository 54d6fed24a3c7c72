// qxAddFunction: a function added by its routine and calling convention, or defined by a
// formula "name(p1,...,pk)=body" whose body is compiled with its parameters renamed to
// cells of their own.
#include <csignal>
#include <cstring>
#include <set>

#include "engine/frontend/engine_errors.h"
#include "engine/frontend/text.h"
#include "engine/interface/interface_codes.h"
#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "engine/interface/utf16.h"
#include "platform/guarded_call.h"

namespace kvtf {

using namespace engine;

namespace {

// The variable type of a parameter cell of a formula-defined function.
std::optional<int32_t> parameter_type(int32_t code) {
  // Each of the five listed formats maps to its variable type. Any other code gives nothing, and
  // define_by_formula then rejects the whole definition.
  switch (code) {
    case Format::Float: return kVarFloat;
    case Format::Integer: return kVarInt;
    case Format::Double: return kVarDouble;
    case Format::Extended: return kVarExtended;
    case Format::ArrayExtended: return kVarArrayExtended;
    default: return std::nullopt;
  }
}

// The count (0) and the place of element 0 of an array without elements.
constinit const int32_t kNoElements[2] = {0, 0};

// Tests whether one character belongs to a set. rename_parameter uses it on the characters just
// before and just after a match.
bool one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Replaces the whole-name occurrences of `param` in `body` by `internal`.
std::string rename_parameter(const std::string& body, const std::string& param,
                             const std::string& internal, bool case_sensitive) {
  // When names ignore case, the search runs on lowered copies, but the boundary tests and the
  // copied pieces use offsets into the original body. For the letters lower folds, the byte length
  // stays the same.
  const std::string hay = case_sensitive ? body : lower(body);
  const std::string needle = case_sensitive ? param : lower(param);
  std::string out;
  size_t from = 0, copied = 0;
  // The guard stops an endless loop: an empty needle would match at `from` on every pass without
  // advancing.
  while (!needle.empty()) {
    const size_t at = hay.find(needle, from);
    if (at == std::string::npos) break;
    const size_t end = at + needle.size();
    // Which neighbours count as a name boundary depends on where the match sits. For example,
    // "a+ab" with parameter "a" matches at 0 and '+' follows, so it is replaced. The match at 2 is
    // followed by 'b', so it stays, giving "x+ab" when the internal name is "x".
    const bool at_start = at == 0, at_end = end == body.size();
    bool whole;
    if (at_start && at_end) {
      whole = true;
    } else if (at_start) {
      whole = one_of(body[end], "+-/*^![");
    } else if (at_end) {
      whole = one_of(body[at - 1], "+-*/^");
    } else {
      // In the middle of the body, both sides must be operators, brackets, commas, bars or
      // comparisons. So in "f(a)" the 'a' between '(' and ')' is replaced.
      whole = one_of(body[at - 1], "({[+-*/^|,=<>") && one_of(body[end], "+-/*^!)]}|[,=<>");
    }
    if (whole) {
      out += body.substr(copied, at - copied) + internal;
      copied = end;
    }
    // The search resumes after every match, replaced or not, so overlapping matches are never
    // considered.
    from = end;
  }
  // Text after the last replaced match is copied unchanged.
  return out + body.substr(copied);
}

// The checks of a descriptor; false when the addition must fail.
bool descriptor_valid(const FunctionDescriptor& d) {
  // Only the kinds from IntegerInEax to TwoReals may carry their own machine code.
  const bool inline_kind = d.kind >= Kind::IntegerInEax && d.kind <= Kind::TwoReals;
  if (!kind_of_code(d.kind)) return false;
  // A function needs either a routine address or code bytes. The exception is a formula function,
  // whose routine comes from compiling its body.
  if (d.routine == 0 && (d.code == nullptr || d.code_length <= 0) && d.kind != Kind::FormulaFunction) return false;
  if (d.code && d.code_length > 0 && !inline_kind) return false;
  // The extra depth is either the "no figure" value or a count from 0 to 8.
  if (d.extra_depth != kNoDepthFigure && (d.extra_depth < 0 || d.extra_depth > 8)) return false;
  if ((d.kind == Kind::SlotsPushed || d.kind == Kind::ValuesPushed || d.kind == Kind::ListPushed) &&
      d.caller_cleans != 0 && d.caller_cleans != 1)
    return false;
  if (d.kind == Kind::ValuesPushed && d.arity > 1 && d.arg_order != ArgumentOrder::LastToFirst &&
      d.arg_order != ArgumentOrder::FirstToLast)
    return false;
  if (!inline_kind && d.push_extra != 0 && d.push_extra != 1) return false;
  // A type code must be known. The list kinds also restrict it to the range Float to Extended.
  auto type_ok = [&](int32_t code) {
    if (!format_of_type_code(code)) return false;
    if (d.kind >= Kind::ListInEaxEbx && d.kind <= Kind::ListPushed &&
        (code < Format::Float || code > Format::Extended))
      return false;
    return true;
  };
  // A zero result type passes only for a function without arguments. qxAddFunction then treats it
  // as Extended.
  if (!type_ok(d.type) && !(d.type == 0 && d.arity == 0)) return false;
  if (d.types)
    for (int32_t k = 0; k < d.arity; ++k)
      if (!type_ok(d.types[k])) return false;
  // Inline kinds must state their extra depth, because it cannot be measured.
  if (inline_kind && d.extra_depth == kNoDepthFigure) return false;
  if (d.kind == Kind::X87Stack && (d.arity < 1 || d.arity > 8)) return false;
  return true;
}

// Scans the names of every row. Empty names are skipped, which is how rows retired by a
// redefinition stop matching.
bool name_taken(const TArrayFuncList& table, const std::string& name,
                bool except_formula_defined = false) {
  for (const TFuncList& row : table) {
    if (except_formula_defined && row.kind == kKindFormulaDefined) continue;
    for (const std::string& n : row.names)
      if (!n.empty() && n == name) return true;
  }
  return false;
}

// The result of define_by_formula, which qxAddFunction copies into the new table row. The routine
// is the compiled handle, and there is one cell and one format per parameter, in parameter order.
struct Definition {
  std::string name;
  uint32_t routine = 0;
  int32_t extra_depth = -1;
  std::vector<int32_t> cells;
  std::vector<int32_t> formats;
};

// Compiles the body of "name(p1,...)=body"; false (with the error set) on failure.
bool define_by_formula(InterfaceState& s, const std::string& text, const FunctionDescriptor& d,
                       Definition& out) {
  // The text is split at its first '=', so a comparison inside the body stays in the body. For
  // example, "f(x,y)=x*y" gives the head "f(x,y)", the body "x*y" and open = 1.
  const size_t eq = text.find('=');
  const std::string head = eq == std::string::npos ? "" : text.substr(0, eq);
  const std::string body = eq == std::string::npos ? "" : text.substr(eq + 1);
  const size_t open = head.find('(');
  if (head.empty() || body.empty() || open == std::string::npos || open == 0 || head.back() != ')') {
    s.fail(kErrAdditionFunction, text);
    return false;
  }
  out.name = head.substr(0, open);
  // Only an earlier definition of the same name may be replaced; any other function keeps it.
  if (name_taken(s.engine.table, out.name, /*except_formula_defined=*/true)) {
    s.fail(kErrAdditionFunction, out.name);
    return false;
  }
  std::vector<std::string> params;
  // The parameter list lies between the first '(' and the final ')'. For "f(x,y)", that is
  // substr(2, 6-1-2) = "x,y".
  const std::string list = head.substr(open + 1, head.size() - open - 2);
  // "f()" has no parameters. A trailing comma, as in "f(x,)", gives an empty last name, which is
  // rejected below.
  if (!list.empty()) {
    size_t start = 0;
    for (size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
      params.push_back(list.substr(start, comma - start));
    params.push_back(list.substr(start));
  }
  std::set<std::string> distinct;
  for (const std::string& p : params) {
    // With case-insensitive names, "f(x,X)" counts as a duplicate and fails.
    if (!distinct.insert(s.engine.options.case_sensitive_names ? p : lower(p)).second) {
      s.fail(kErrAdditionFunction, text);
      return false;
    }
  }
  std::string renamed = body;
  std::vector<std::pair<std::string, std::string>> internal_names;  // internal, as typed
  const bool per_argument = d.type == 30 || d.types != nullptr;
  for (size_t k = 0; k < params.size(); ++k) {
    // Each parameter takes its type from d.types when an array is given, and from d.type
    // otherwise.
    const int32_t code = per_argument && d.types ? d.types[k] : d.type;
    const auto type = parameter_type(code);
    if (!type || params[k].empty()) {
      s.fail(kErrAdditionFunction, text);
      return false;
    }
    auto cell = std::make_unique<TInternalVar>();
    // The internal name is the lowered parameter, '#', and the definition counter, e.g. "x#0". All
    // parameters of one definition share the number; they differ by name, since duplicates were
    // rejected above.
    cell->name = lower(params[k]) + "#" + std::to_string(s.definition_counter);
    // The cell is registered as a variable so the renamed body compiles against it.
    s.engine.names.register_variable(cell->name, &cell->cell, *type);
    renamed = rename_parameter(renamed, params[k], cell->name, s.engine.options.case_sensitive_names);
    internal_names.emplace_back(cell->name, params[k]);
    if (*type == kVarArrayExtended) {
      // Until a call passes an array, the body sees one without elements: every index faults.
      const int32_t* none = &kNoElements[1];
      std::memcpy(&cell->cell, &none, sizeof none);
    }
    // The cell addresses are kept as 32-bit values, in parameter order.
    out.cells.push_back(static_cast<int32_t>(reinterpret_cast<uintptr_t>(&cell->cell)));
    // An array parameter takes the address of an array variable (see the code generator).
    out.formats.push_back(*type == kVarInt             ? kFormatInt
                          : *type == kVarArrayExtended ? kFormatInt2
                                                       : *type);
    // The interface state takes ownership, so the cells live on after this call for the table row
    // and the compiled code that point at them.
    s.internal_vars.push_back(std::move(cell));
  }
  ++s.definition_counter;

  // Errors are cleared so the report below reflects only the compile of this body.
  s.clear_errors();
  uint32_t handle = 0;
  // The fragment of a syntax error in the body's own words, not the parameters' internal names.
  const auto as_typed = [&](std::string fragment) {
    for (const auto& [internal, typed] : internal_names)
      for (size_t at; (at = fragment.find(internal)) != std::string::npos;) fragment.replace(at, internal.size(), typed);
    return fragment;
  };
  if (!report_engine_errors(s, renamed, [&] { handle = s.engine.compile(renamed); }, as_typed)) return false;
  const TCompFunc* compiled = s.engine.find(handle);
  out.routine = handle;
  // The engine's compile records 3 when its stack figures overflowed. The row then gets -1, the
  // same value qxAddFunction uses for "no depth figure".
  out.extra_depth = compiled->stats.overflow == 3 ? -1 : compiled->stats.depth_reached;
  // A redefinition takes the name; the earlier body stays alive for formulas that call it.
  for (size_t row = kBuiltinRows; row < s.engine.table.size(); ++row) {
    TFuncList& r = s.engine.table[row];
    if (r.kind == kKindFormulaDefined && r.names.size() > 1 && r.names[1] == out.name) {
      r.names.assign(2, std::string());
      s.engine.functions.invalidate();
    }
  }
  return true;
}

}  // namespace

// The steps run in order: clear errors, validate the descriptor, build the row, refuse a name
// already in use, then append and report the row index. Running out of memory is reported as an
// internal error; any other exception becomes an addition error on the text.
void QX_STDCALL qxAddFunction(const char16_t* text, const FunctionDescriptor* descriptor, int32_t* row) {
  try {
    InterfaceState& s = interface_state();
    s.clear_errors();
    std::string t = to_utf8(text);
    if (!descriptor || !descriptor_valid(*descriptor)) {
      s.fail(kErrAdditionFunction, t);
      return;
    }
    const FunctionDescriptor& d = *descriptor;
    TFuncList r;
    // This cannot be empty, because descriptor_valid already checked the kind code.
    r.kind = *kind_of_code(d.kind);
    // The four fixed kinds take 1 or 2 arguments; other kinds use d.arity. A formula function
    // replaces this with its parameter count.
    r.arity = d.kind == Kind::IntegerInEax || d.kind == Kind::Real               ? 1
              : d.kind == Kind::RealAndInteger || d.kind == Kind::TwoReals ? 2
                                                                          : d.arity;
    if (d.kind == Kind::FormulaFunction) {
      std::string compact;
      // Spaces are removed first, so "f(x) = x" parses like "f(x)=x".
      for (char c : t)
        if (c != ' ') compact += c;
      Definition def;
      if (!define_by_formula(s, compact, d, def)) return;
      t = def.name;
      r.routine = def.routine;
      r.extra_depth = def.extra_depth;
      r.internal_vars = def.cells;
      r.arity = static_cast<int32_t>(def.cells.size());
      r.arg_format = kFormatPerArgument;
      r.arg_formats = def.formats;
    } else {
      r.routine = d.routine;
      if (d.code && d.code_length > 0) {
        r.inline_flag = 1;
        r.code.assign(d.code, d.code + d.code_length);
      }
      r.extra_depth = d.extra_depth == kNoDepthFigure ? -1 : d.extra_depth;
      // A zero type is read as Extended. The format lookups cannot be empty after type_ok passed.
      r.arg_format = *format_of_type_code(d.type == 0 ? Format::Extended : d.type);
      if (d.types)
        for (int32_t k = 0; k < d.arity; ++k) r.arg_formats.push_back(*format_of_type_code(d.types[k]));
      r.push_extra_arg = d.push_extra;
      r.extra_arg = d.extra_arg;
      r.arg_order = d.arg_order == ArgumentOrder::FirstToLast ? 1 : 0;
      r.caller_cleans = d.caller_cleans;
      r.clobbers = d.clobbers;
    }
    // The name belongs to another function: nothing is added, and the caller learns why.
    if (name_taken(s.engine.table, t)) {
      s.fail(kErrAdditionFunction, t);
      return;
    }
    // Slot 0 of the names stays empty and slot 1 holds the name; the redefinition check in
    // define_by_formula reads slot 1.
    r.names = {std::string(), t};
    s.engine.table.push_back(std::move(r));
    s.engine.functions.invalidate();
    // The new row is the last one in the table.
    if (row) *row = static_cast<int32_t>(s.engine.table.size() - 1);
  } catch (const std::bad_alloc&) {
    interface_state().fail_internal(kErrOutOfMemory);
  } catch (...) {
    interface_state().fail(kErrAdditionFunction, to_utf8(text));
  }
}

}  // namespace kvtf

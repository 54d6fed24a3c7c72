/*
 * Turns a SessionState into JSON text and back. write_session builds the text by hand in a fixed
 * field order, writing numbers through number() and the lists through write_list. read_session
 * parses the text, insists on the format and version fields, then reads each field that is present
 * through one Reader. The first failure stops all later fields and becomes the returned error, so
 * a text is either taken whole or refused. A field that is absent keeps the default of a fresh
 * SessionState.
 */
#include "calc/session_state.h"

#include <cmath>
#include <functional>

#include "calc/browsed_list.h"
#include "calc/json_text.h"
#include "calc/number_text.h"

namespace kvtf {
namespace {

constexpr std::string_view kFormat = "kvtf-session";
// Compared on read against the number's literal text, so a file saying 1.0 or 1e0 is refused as
// another version.
constexpr int kVersion = 1;
// Index i of these names is index i of SessionState::memories; writing and reading both walk all
// seven.
constexpr std::string_view kMemoryNames[] = {"A", "B", "C", "D", "E", "F", "G"};
constexpr std::string_view kParameterNames[] = {"PA", "PB", "PC", "PD", "PE", "PF", "PG"};
// Bound for F, Xs and Ys on reading; definitions have none and history uses History::kCapacity.
constexpr int kListCapacity = BrowsedList<long double>::kCapacity;

// JSON has no infinities or NaN: those few are written as texts.
std::string number(long double v) {
  if (std::isnan(v)) return "\"nan\"";
  if (std::isinf(v)) return v > 0 ? "\"inf\"" : "\"-inf\"";
  return shortest_text(v);
}

template <class T, class Write>
void write_list(std::string& out, std::string_view name, const std::vector<T>& items, Write write) {
  out += "  " + json::quoted(name) + ": [";
  // The first element follows a newline, later ones a comma and newline, each indented four
  // spaces: {1, 2} gives "Xs": [ then lines "1," and "2" and a closing "  ],".
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ",\n    " : "\n    ") + write(items[i]);
  // Every list ends with a comma because the window field always follows the last list.
  out += items.empty() ? "],\n" : "\n  ],\n";
}

// A named function over const std::string&, so write_list can call it on each text element.
std::string quoted_text(const std::string& s) { return json::quoted(s); }

// ---------------------------------------------------------------- reading

// Reading stops at the first field that is not what it must be; `error` says which.
class Reader {
 public:
  // Empty while nothing has failed.
  std::string error;

  bool fail(std::string what) {
    // Keeps only the first message, so the error names the field that stopped reading. Returning
    // false lets callers write return fail(...).
    if (error.empty()) error = std::move(what);
    return false;
  }

  bool read_number(const json::Value& v, std::string_view where, long double& out) {
    if (const auto* n = std::get_if<json::Number>(&v.v)) {
      if (auto d = read_decimal(n->text)) {
        out = *d;
        return true;
      }
      // The literal text is quoted in the message, for example "Xs[2]: 1e99999 is out of range".
      return fail(std::string(where) + ": " + n->text + " is out of range");
    }
    if (const auto* s = std::get_if<std::string>(&v.v)) {
      // Only the three spellings number() writes are taken; any other string is refused.
      if (*s == "nan") out = NAN;
      else if (*s == "inf") out = INFINITY;
      else if (*s == "-inf") out = -INFINITY;
      else return fail(std::string(where) + ": not a number");
      return true;
    }
    return fail(std::string(where) + ": not a number");
  }

  bool read_text(const json::Value& v, std::string_view where, std::string& out) {
    const auto* s = std::get_if<std::string>(&v.v);
    if (!s) return fail(std::string(where) + ": not a text");
    out = *s;
    return true;
  }

  // Every element through `read`, at most `capacity` of them.
  template <class T>
  bool read_list(const json::Value& v, std::string_view where, int capacity, std::vector<T>& out,
                 const std::function<bool(const json::Value&, const std::string&, T&)>& read) {
    const auto* items = std::get_if<json::Array>(&v.v);
    if (!items) return fail(std::string(where) + ": not a list");
    // A negative capacity means no bound; definitions pass -1. A count over the bound is refused
    // before any element is read, for example "Xs: 1001 elements, at most 1000".
    if (capacity >= 0 && items->size() > static_cast<size_t>(capacity))
      return fail(std::string(where) + ": " + std::to_string(items->size()) + " elements, at most " +
                  std::to_string(capacity));
    // The target is cleared only once the value is known to be a list of acceptable size.
    out.clear();
    for (size_t i = 0; i < items->size(); ++i) {
      T item{};
      // Each element's place goes into its messages, such as "history[3].value"; the first bad
      // element ends the list.
      if (!read((*items)[i], std::string(where) + "[" + std::to_string(i) + "]", item)) return false;
      out.push_back(std::move(item));
    }
    return true;
  }

  // The named registers of an object; a register left out keeps its value.
  bool read_registers(const json::Value& v, std::string_view where, std::span<const std::string_view> names,
                      std::span<long double> out, long double* m = nullptr) {
    if (!v.is_object()) return fail(std::string(where) + ": not an object");
    // Only the given names are looked up, so keys other than those (and M) are ignored.
    for (size_t i = 0; i < names.size(); ++i)
      if (const json::Value* r = v.find(names[i]))
        if (!read_number(*r, std::string(where) + "." + std::string(names[i]), out[i])) return false;
    // M is read only when a target is passed; the parameters call passes none, so an M there is
    // ignored.
    if (m)
      if (const json::Value* r = v.find("M"))
        if (!read_number(*r, std::string(where) + ".M", *m)) return false;
    return true;
  }
};

}  // namespace

std::string write_session(const SessionState& s) {
  std::string out = "{\n";
  out += "  \"format\": " + json::quoted(kFormat) + ",\n";
  out += "  \"version\": " + std::to_string(kVersion) + ",\n";
  out += "  \"angle\": " + json::quoted(s.angleMode) + ",\n";
  out += "  \"memories\": {";
  // Each of the seven memories is followed by ", " because M always closes the object.
  for (size_t i = 0; i < 7; ++i) out += json::quoted(kMemoryNames[i]) + ": " + number(s.memories[i]) + ", ";
  out += "\"M\": " + number(s.memoryM) + "},\n";
  out += "  \"parameters\": {";
  for (size_t i = 0; i < 7; ++i)
    out += (i ? ", " : "") + json::quoted(kParameterNames[i]) + ": " + number(s.parameters[i]);
  out += "},\n";
  out += "  \"formula\": " + json::quoted(s.formula) + ",\n";
  write_list(out, "F", s.formulas, quoted_text);
  write_list(out, "Xs", s.xs, number);
  write_list(out, "Ys", s.ys, number);
  write_list(out, "definitions", s.definitions, quoted_text);
  write_list(out, "history", s.history, [](const HistoryEntry& e) {
    return "{\"text\": " + json::quoted(e.text) + ", \"value\": " + number(e.value) + "}";
  });
  // The last field, hence no trailing comma.
  out += "  \"window\": " + json::quoted(s.windowGeometry) + "\n";
  out += "}\n";
  return out;
}

SessionRead read_session(std::string_view text) {
  json::ParseResult parsed = json::parse(text);
  // A parse failure is returned with the parser's own message.
  if (!parsed.value) return {std::nullopt, parsed.error};
  const json::Value& root = *parsed.value;
  const json::Value* format = root.find("format");
  if (!root.is_object() || !format || !format->is_string() || std::get<std::string>(format->v) != kFormat)
    return {std::nullopt, "not a session file of this calculator"};
  const json::Value* version = root.find("version");
  if (!version || !version->is_number() || std::get<json::Number>(version->v).text != std::to_string(kVersion))
    return {std::nullopt, "a session file of another version"};

  SessionState s;
  Reader r;
  auto field = [&root](std::string_view name) { return root.find(name); };
  // The readers are std::function objects because read_list's T cannot be deduced from a lambda
  // through a std::function parameter.
  std::function<bool(const json::Value&, const std::string&, long double&)> num =
      [&r](const json::Value& v, const std::string& where, long double& out) { return r.read_number(v, where, out); };
  std::function<bool(const json::Value&, const std::string&, std::string&)> txt =
      [&r](const json::Value& v, const std::string& where, std::string& out) { return r.read_text(v, where, out); };
  std::function<bool(const json::Value&, const std::string&, HistoryEntry&)> line =
      [&r](const json::Value& v, const std::string& where, HistoryEntry& out) {
        const json::Value* t = v.find("text");
        const json::Value* value = v.find("value");
        // A history element needs both keys; other keys in it are ignored.
        if (!t || !value) return r.fail(where + ": needs a text and a value");
        return r.read_text(*t, where + ".text", out.text) && r.read_number(*value, where + ".value", out.value);
      };

  bool ok = true;
  if (auto* v = field("angle")) {
    ok = ok && r.read_text(*v, "angle", s.angleMode);
    // The text is read first, then checked: anything but deg, rad or grad fails the whole read.
    if (ok && s.angleMode != "deg" && s.angleMode != "rad" && s.angleMode != "grad")
      ok = r.fail("angle: " + s.angleMode + " is none of deg, rad, grad");
  }
  if (auto* v = field("memories"); ok && v)
    ok = r.read_registers(*v, "memories", kMemoryNames, s.memories, &s.memoryM);
  if (auto* v = field("parameters"); ok && v) ok = r.read_registers(*v, "parameters", kParameterNames, s.parameters);
  if (auto* v = field("formula"); ok && v) ok = r.read_text(*v, "formula", s.formula);
  if (auto* v = field("F"); ok && v) ok = r.read_list(*v, "F", kListCapacity, s.formulas, txt);
  if (auto* v = field("Xs"); ok && v) ok = r.read_list(*v, "Xs", kListCapacity, s.xs, num);
  if (auto* v = field("Ys"); ok && v) ok = r.read_list(*v, "Ys", kListCapacity, s.ys, num);
  if (auto* v = field("definitions"); ok && v) ok = r.read_list(*v, "definitions", -1, s.definitions, txt);
  if (auto* v = field("history"); ok && v) ok = r.read_list(*v, "history", History::kCapacity, s.history, line);
  if (auto* v = field("window"); ok && v) ok = r.read_text(*v, "window", s.windowGeometry);
  // On failure, all fields read so far are dropped with s.
  if (!ok) return {std::nullopt, r.error};
  return {std::move(s), {}};
}

}  // namespace kvtf

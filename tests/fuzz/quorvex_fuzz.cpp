// libFuzzer target over the engine's interface. In: six option bytes, then UTF-8 text (a
// formula, or "definition\nformula"); out: nothing but crashes, sanitizer reports and
// aborts on broken invariants (calling convention, final RET, freeing).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "engine/interface/interface_state.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"
#include "platform/length_prefixed_array.h"

// Returns 0, or kLostValue when the function left one x87 value fewer than it should.
extern "C" int kvtf_fuzz_call(const void* entry, void* cell, void* st0_out);
constexpr int kLostValue = 6;

extern "C" [[noreturn]] void kvtf_fuzz_broken_convention(int what) {
  static const char* const kWhat[] = {"?", "changed ESP", "changed EBX", "changed ESI",
                                      "changed EDI", "changed EBP", "lost an x87 value",
                                      "left x87 values over"};
  std::fprintf(stderr, "compiled function %s\n", kWhat[what >= 1 && what <= 7 ? what : 0]);
  std::abort();
}

namespace {

using kvtf::Extended10;
using kvtf::LengthPrefixedArray;
namespace Format = kvtf::Format;
namespace Option = kvtf::Option;
namespace Kind = kvtf::Kind;
namespace Command = kvtf::Command;
namespace Property = kvtf::Property;
namespace Query = kvtf::Query;

constexpr std::size_t kHeaderBytes = 6;
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// --- variables: one value per value set (ordinary, zero, extreme, special) -------------

struct RealVariable {
  const char16_t* name;
  long double values[4];
  long double cell = 0;
};
RealVariable reals[] = {
    {u"x", {0.5L, 0, 1e300L, kInf}},     {u"y", {2, 0, -1e-300L, -kInf}},
    {u"z", {-1.5L, 0, 1e4000L, kNaN}},   {u"t", {3, 0, 4e-4940L, -0.0L}},
    {u"a", {1.25L, 0, -1e4900L, 1}},     {u"b", {-0.75L, 0, 1e-4900L, -1}},
    {u"c", {10, 0, 2147483648.0L, 0.5L}}, {u"A", {1, 0, -2147483649.0L, kInf}},
    {u"B", {2, 0, 1e19L, kNaN}},         {u"C", {3, 0, -1e19L, 0}},
    {u"D", {4, 0, 1e-20L, 2}},           {u"E", {5, 0, 170, 1755}},
    {u"F", {6, 0, 1755, 171}},           {u"G", {7, 0, -1e-4940L, -0.0L}},
};
struct IntVariable {
  const char16_t* name;
  int32_t values[4];
  int32_t cell = 0;
};
IntVariable ints[] = {
    {u"n", {3, 0, std::numeric_limits<int32_t>::max(), 0}},
    {u"k", {-2, 0, std::numeric_limits<int32_t>::min(), 1}},
    {u"m", {7, 0, -1, -2147483647}},
};
double d_values[4] = {0.25, 0, 1e308, std::numeric_limits<double>::quiet_NaN()};
float f_values[4] = {1.5f, 0, 3e38f, -std::numeric_limits<float>::infinity()};
double d_cell = 0;
float f_cell = 0;

// The calculator's lists and the array names of the interface tests; Zs stays empty.
LengthPrefixedArray<Extended10> xs{Extended10(1.0L), Extended10(-2.0L), Extended10(4.0L)};
LengthPrefixedArray<Extended10> ys{Extended10(0.5L)};
LengthPrefixedArray<Extended10> zs;
LengthPrefixedArray<int32_t> is{3, 9, 6};
LengthPrefixedArray<double> ds{0.5, 1.5};
LengthPrefixedArray<float> fs{2.0f};
// Generated code reads through the variable's address: the address of the element pointer.
void* xs_data = xs.data();
void* ys_data = ys.data();
void* zs_data = zs.data();
void* is_data = is.data();
void* ds_data = ds.data();
void* fs_data = fs.data();

void register_variables() {
  for (RealVariable& v : reals) kvtf::qxSetVariable(v.name, &v.cell, Format::Extended);
  for (IntVariable& v : ints) kvtf::qxSetVariable(v.name, &v.cell, Format::Integer);
  kvtf::qxSetVariable(u"d", &d_cell, Format::Double);
  kvtf::qxSetVariable(u"f", &f_cell, Format::Float);
  kvtf::qxSetVariable(u"Xs", &xs_data, Format::ArrayExtended);
  kvtf::qxSetVariable(u"Ys", &ys_data, Format::ArrayExtended);
  kvtf::qxSetVariable(u"Zs", &zs_data, Format::ArrayExtended);
  kvtf::qxSetVariable(u"Is", &is_data, Format::ArrayInteger);
  kvtf::qxSetVariable(u"Ds", &ds_data, Format::ArrayDouble);
  kvtf::qxSetVariable(u"Fs", &fs_data, Format::ArrayFloat);
}

void set_values(int set) {
  for (RealVariable& v : reals) v.cell = v.values[set];
  for (IntVariable& v : ints) v.cell = v.values[set];
  d_cell = d_values[set];
  f_cell = f_values[set];
}

// --- signals ----------------------------------------------------------------------------
// The engine's handlers replace the sanitizer's. Ours runs the engine's first (which jumps
// back into the guard when the fault is a guarded one); when it returns, the fault is not
// the engine's, so the sanitizer's handler is put back to report it when it repeats.

struct sigaction sanitizer_segv, sanitizer_fpe, engine_segv, engine_fpe;

void chained_handler(int signal, siginfo_t* info, void* context) {
  const bool segv = signal == SIGSEGV;
  (segv ? engine_segv : engine_fpe).sa_sigaction(signal, info, context);
  sigaction(signal, segv ? &sanitizer_segv : &sanitizer_fpe, nullptr);
}

void chain_signal_handlers() {
  sigaction(SIGSEGV, nullptr, &sanitizer_segv);
  sigaction(SIGFPE, nullptr, &sanitizer_fpe);
  kvtf::guarded([] {});  // installs the engine's handlers
  sigaction(SIGSEGV, nullptr, &engine_segv);
  sigaction(SIGFPE, nullptr, &engine_fpe);
  if (!(engine_segv.sa_flags & SA_SIGINFO) || !(engine_fpe.sa_flags & SA_SIGINFO)) {
    std::fprintf(stderr, "the guarded call installed no SA_SIGINFO handlers\n");
    std::abort();
  }
  // On the sanitizer's alternate stack, so a fault with a broken stack pointer (or a stack
  // overflow) still reaches a report; ASan's longjmp hook unpoisons the main stack when
  // the engine's handler jumps from there back into the guard.
  struct sigaction ours = engine_segv;
  ours.sa_sigaction = chained_handler;
  ours.sa_flags |= SA_ONSTACK;
  sigaction(SIGSEGV, &ours, nullptr);
  ours = engine_fpe;
  ours.sa_sigaction = chained_handler;
  ours.sa_flags |= SA_ONSTACK;
  sigaction(SIGFPE, &ours, nullptr);
}

// --- input ------------------------------------------------------------------------------

// UTF-8 to UTF-16; a byte that starts no valid sequence stands for itself, and encoded
// surrogates pass through alone, so the engine also sees unpaired ones. Stops at NUL.
std::u16string decode(const uint8_t* p, std::size_t n) {
  std::u16string out;
  for (std::size_t i = 0; i < n && p[i] != 0;) {
    const uint8_t b = p[i];
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4 : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    bool valid = len != 0 && i + len <= n;
    for (std::size_t k = 1; valid && k < len; ++k) {
      valid = (p[i + k] & 0xC0) == 0x80;
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if (!valid || cp > 0x10FFFF) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += len;
  }
  return out;
}

// Two bits select one of four settings whose first is the calculator's default.
int32_t pick(uint8_t byte, int shift, const int32_t (&choices)[4]) { return choices[(byte >> shift) & 3]; }

void set_options(const uint8_t* h) {
  using kvtf::qxSetOption;
  qxSetOption(25, 8 - (h[0] & 7), 0);                      // register limit 8..1
  qxSetOption((h[0] & 0x08) ? 0 : 1, 35, 0);               // short forms
  // Reordering and spill planning: the state 0, 1 or 2 travels as the first argument.
  qxSetOption(pick(h[0], 4, {2, 1, 0, 2}), 34, 0);
  qxSetOption(pick(h[0], 6, {2, 1, 0, 2}), 16, 0);
  qxSetOption((h[1] & 0x01) ? 0 : 1, 68, 0);               // shared circular values
  qxSetOption((h[1] & 0x02) ? 0 : 1, 69, 0);               // shared hyperbolic values
  qxSetOption((h[1] & 0x04) ? 0 : 1, 13, 0);               // compile-time evaluation
  qxSetOption(31, pick(h[1], 3, {28, 26, 29, 28}), 0);     // level format
  qxSetOption(32, pick(h[1], 5, {28, 26, 29, 28}), 0);     // constant precision
  qxSetOption((h[1] & 0x80) ? 1 : 0, 33, 0);               // alternative powers
  qxSetOption(15, (3 + (h[2] & 7)) & 7, 0);                // longest shared chain
  qxSetOption((h[2] & 0x08) ? 1 : 0, 11, 0);               // case-sensitive names
  qxSetOption((h[2] & 0x10) ? 1 : 0, 12, 0);               // case-sensitive functions
  qxSetOption((h[2] & 0x20) ? 0 : 1, 10, 0);               // extended syntax
  for (int r = 0; r < 8; ++r) qxSetOption((h[5] >> r) & 1, 17 + r, 0);  // forced register saves
}

// --- calling ----------------------------------------------------------------------------

alignas(16) unsigned char result_cell[64];

// KVTF_FUZZ_VERBOSE=1 prints what each input did, for reading a reproducer.
const bool verbose = std::getenv("KVTF_FUZZ_VERBOSE") != nullptr;

// The text for a log line: ASCII as it is, anything else as "?".
std::string printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Calls a compiled function under the guard; a fault is an ordinary outcome, a lost x87
// value is not.
void call(uint32_t handle, bool stores_result) {
  long double value = 0;
  try {
    const int status = kvtf::guarded([&] {
      return kvtf_fuzz_call(reinterpret_cast<const void*>(handle), result_cell, stores_result ? nullptr : &value);
    });
    if (status == kLostValue) kvtf_fuzz_broken_convention(status);
    if (verbose) std::fprintf(stderr, "  called %08x: %.21Lg%s\n", handle, value, status ? " (value lost)" : "");
  } catch (const kvtf::Fault& fault) {
    if (verbose) std::fprintf(stderr, "  called %08x: fault %s\n", handle, fault.what());
  }
}

int32_t error_code() {
  int32_t code = -1;
  kvtf::qxGetErrorCode(&code);
  return code;
}

// Checks what the interface says about a fresh handle, calls it and frees it.
void run_and_free(uint32_t handle, bool stores_result) {
  int32_t last = -1;
  kvtf::qxGetInfo(Query::LastCodeByte, handle, &last);
  if (last < 0 || reinterpret_cast<const uint8_t*>(handle)[last] != 0xC3) {
    std::fprintf(stderr, "compiled function %08x: byte %d is not the final RET\n", handle, last);
    std::abort();
  }
  call(handle, stores_result);
  kvtf::qxCommand(Command::Remove, static_cast<int32_t>(handle));
  // Freeing reports nothing when it works (and a differentiator error stays reported
  // until the next derivative), so ask for the freed handle: it must be unknown now.
  kvtf::qxCommand(Command::Values, Command::ClearError);
  kvtf::qxGetInfo(Query::LastCodeByte, handle, &last);
  if (error_code() != 216) {
    std::fprintf(stderr, "handle %08x still known after freeing: error %d\n", handle, error_code());
    std::abort();
  }
}

// KVTF_FUZZ_LAST_INPUT=FILE keeps the input being run in FILE: a fault that kills the
// process before any handler runs (a broken stack pointer) leaves no other trace of it.
void keep_last_input(const uint8_t* data, std::size_t size) {
  static const int fd = [] {
    const char* path = std::getenv("KVTF_FUZZ_LAST_INPUT");
    return path ? open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
  }();
  if (fd < 0) return;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return;
}

const char16_t* const kDiffVariables[] = {u"x", u"y", u"t", u"d", u"f", u"n", u"Xs", u"q"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool started = [] {
    chain_signal_handlers();
    register_variables();
    return true;
  }();
  (void)started;
  keep_last_input(data, size);

  uint8_t h[kHeaderBytes] = {};
  std::memcpy(h, data, size < kHeaderBytes ? size : kHeaderBytes);
  const std::u16string text = size > kHeaderBytes ? decode(data + kHeaderBytes, size - kHeaderBytes) : u"";
  const std::size_t newline = text.find(u'\n');
  const bool defines = newline != std::u16string::npos;
  const std::u16string definition = defines ? text.substr(0, newline) : u"";
  const std::u16string formula = defines ? text.substr(newline + 1) : text;
  if (verbose) std::fprintf(stderr, "definition \"%s\" formula \"%s\"\n", printable(definition).c_str(), printable(formula).c_str());

  set_options(h);
  set_values((h[2] >> 6) & 3);

  if (defines) {
    kvtf::FunctionDescriptor d;
    kvtf::qxInitDescriptor(&d);
    d.kind = Kind::FormulaFunction;
    d.type = pick(h[4], 6, {29, 28, 26, 27});
    int32_t row = -1;
    kvtf::qxAddFunction(definition.c_str(), &d, &row);
    if (verbose) std::fprintf(stderr, "  defined: row %d, error %d\n", row, error_code());
  }

  // The result descriptor: ST(0), through EAX..EDX, at ESP or at an address.
  const int location_choice = h[3] & 7;
  const int32_t format = pick(h[3], 3, {29, 28, 26, 27});
  const int32_t displacement = 4 * (h[3] >> 5);
  kvtf::TypeDescriptor descriptor;
  bool stores_result = true;
  switch (location_choice) {
    case 1: case 2: case 3: case 4: descriptor = {56 + location_choice, format, displacement}; break;
    case 5: descriptor = {61, format, 4 + displacement}; break;
    case 6:
      descriptor = {static_cast<int32_t>(reinterpret_cast<uintptr_t>(result_cell)), format, 0};
      break;
    default: stores_result = false; break;
  }
  uint32_t handle = 0;
  kvtf::qxCompile(formula.c_str(), stores_result ? &descriptor : nullptr, &handle);
  if (verbose) std::fprintf(stderr, "  compiled: %08x, error %d\n", handle, error_code());
  if (handle != 0) run_and_free(handle, stores_result);

  if (!(h[4] & 0x20)) {
    const int32_t order = pick(h[4], 0, {1, 2, 3, 1});
    kvtf::qxSetDiffVariable(kDiffVariables[(h[4] >> 2) & 7]);
    std::u16string derivative;
    kvtf::qxDerivativeText(formula.c_str(), order, &derivative);
    if (verbose) std::fprintf(stderr, "  derivative %d: \"%s\", error %d\n", order, printable(derivative).c_str(), error_code());
    uint32_t compiled = 0;
    kvtf::qxCompileDerivative(formula.c_str(), order, &compiled);
    if (compiled != 0) run_and_free(compiled, false);
  }

  // Back to the state every input starts from: no compiled function (the numeric terms of
  // derivatives compile functions of their own), no definition, only our variables.
  kvtf::qxCommand(Command::Remove, Command::FreeAll);
  if (defines) {
    kvtf::qxCommand(Command::Remove, Command::RemoveFunctions);
    kvtf::register_numeric_derivatives();
    kvtf::qxCommand(Command::Remove, Command::RemoveVariables);
    register_variables();
  }
  return 0;
}

// The engine setting of the numeric tests, registered once through the interface.
#include "tests/numeric/numeric_fixture.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/interface/quorvex_lib.h"

namespace kvtf::numeric_testing {

// Counts every call of tally() and probe(). The fixture constructor zeroes it, and some tests zero
// it again before a call. Increments are relaxed, so a test that reads it after the integral
// returns sees the full count.
std::atomic<int64_t> evaluations{0};

namespace {

// The records have fixed room. probe_count keeps counting past 4096, so probe_records() clamps it:
// 5000 calls give 4096 records.
constexpr std::size_t kProbeRoom = 4096;
ProbeRecord probe_room[kProbeRoom];
std::atomic<std::size_t> probe_count{0};

// Returns its argument unchanged, so wrapping a subformula in tally() leaves the value the same
// and only adds to the count.
long double QX_STDCALL tally(const Extended10* v) {
  evaluations.fetch_add(1, std::memory_order_relaxed);
  return v->value();
}

// The slot is claimed with fetch_add before it is written, so each call gets its own index. A call
// beyond the room is still counted in evaluations but not stored.
long double QX_STDCALL probe(const Extended10* v) {
  const std::size_t i = probe_count.fetch_add(1, std::memory_order_relaxed);
  if (i < kProbeRoom) {
    probe_room[i] = {v->value(), TMathLib::progress.load(std::memory_order_relaxed)};
  }
  evaluations.fetch_add(1, std::memory_order_relaxed);
  return v->value();
}

// Registers a one-argument function of extended format. qxAddFunction writes the row it chose, and
// a row not above 0 fails the test. A failed ASSERT here returns only from this helper.
void add_function(const char16_t* name, long double(QX_STDCALL* routine)(const Extended10*)) {
  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(routine));
  d.arity = 1;
  d.kind = Kind::SlotsPushed;
  d.type = Format::Extended;
  int32_t row = -1;
  qxAddFunction(name, &d, &row);
  ASSERT_GT(row, 0) << "cannot add the test function";
}

// Binds each name to the address of a field of cells(), so a formula reads and writes those fields
// directly. That is why cell_bits() can see whether a method puts them back.
void set_up_engine() {
  Cells& c = cells();
  qxSetVariable(u"qx", &c.qx, Format::Extended);
  qxSetVariable(u"qy", &c.qy, Format::Extended);
  qxSetVariable(u"qz", &c.qz, Format::Extended);
  qxSetVariable(u"qc", &c.qc, Format::Extended);
  qxSetVariable(u"qd", &c.qd, Format::Extended);
  qxSetVariable(u"qn", &c.qn, Format::Integer);
  qxSetVariable(u"qk", &c.qk, Format::Integer);
  qxSetVariable(u"qm", &c.qm, Format::Integer);
  // qv1..qv9 are 10-byte cells: registered as single extended variables at their addresses.
  for (int i = 0; i < 9; ++i) {
    const std::u16string v = u"qv" + std::u16string(1, char16_t(u'1' + i));
    const std::u16string j = u"qj" + std::u16string(1, char16_t(u'1' + i));
    qxSetVariable(v.c_str(), &c.qv[i], Format::Extended);
    qxSetVariable(j.c_str(), &c.qj[i], Format::Integer);
  }
  const long double pi = 3.141592653589793238462643383279502884L;
  qxSetConstant(u"pi", &pi, Format::Extended);
  qxSetOption(Option::LevelFormat, Format::Extended, 0);
  qxSetOption(Option::ConstantPrecision, Format::Extended, 0);
  add_function(u"tally", tally);
  add_function(u"probe", probe);
}

}  // namespace

// A function-local static, so every test shares one zero-initialised set of cells whose addresses
// stay fixed for the engine.
Cells& cells() {
  static Cells c{};
  return c;
}

std::vector<ProbeRecord> probe_records() {
  const std::size_t n = std::min(probe_count.load(), kProbeRoom);
  return {probe_room, probe_room + n};
}

// The first Compiled runs the engine setup before any compile, whatever test comes first. The text
// is widened char by char, so only ASCII text keeps its meaning. A handle of 0 means it did not
// compile.
Compiled::Compiled(const std::string& text) {
  static std::once_flag once;
  std::call_once(once, set_up_engine);
  const std::u16string t(text.begin(), text.end());
  qxCompile(t.c_str(), nullptr, &handle_);
  EXPECT_NE(handle_, 0u) << "does not compile: " << text;
  formula_ = reinterpret_cast<Formula>(static_cast<uintptr_t>(handle_));
}

// Only a handle that compiled is removed.
Compiled::~Compiled() {
  if (handle_ != 0) qxCommand(Command::Remove, static_cast<int32_t>(handle_));
}

// Takes 10 bytes of each long double, the extended value without padding, so padding bytes never
// make two states differ.
std::string cell_bits() {
  const Cells& c = cells();
  std::string bits;
  const auto add = [&](const void* p, std::size_t n) {
    bits.append(static_cast<const char*>(p), n);
  };
  for (const long double* r : {&c.qx, &c.qy, &c.qz, &c.qc, &c.qd}) add(r, 10);
  for (const int32_t* i : {&c.qn, &c.qk, &c.qm}) add(i, 4);
  add(c.qv, sizeof c.qv);
  add(c.qj, sizeof c.qj);
  return bits;
}

// Every test starts from the same cells: odd values that no loop would leave behind.
NumericTest::NumericTest() {
  Cells& c = cells();
  c.qx = 0.3125L;
  c.qy = -7.5L;
  c.qz = 1e-300L;
  c.qc = 0;
  c.qd = 0;
  c.qn = -17;
  c.qk = 424242;
  c.qm = INT32_MIN;
  for (int i = 0; i < 9; ++i) {
    c.qv[i] = 100.25L + i;
    c.qj[i] = 1000 + i;
  }
  evaluations = 0;
  probe_count = 0;
}

// Constructing a TMathLib resets the parameter store, so parameters a test set do not reach the
// next test.
NumericTest::~NumericTest() {
  TMathLib reset;
  TMathLib::progress = 0;
}

}  // namespace kvtf::numeric_testing

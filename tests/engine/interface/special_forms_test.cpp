// Special forms and error reporting through the interface functions: conditionals,
// aggregates over arrays and listed values, the address operator, address arguments of
// added functions, the error callback and the error boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/extended10.h"
#include "platform/guarded_call.h"
#include "platform/host.h"
#include "platform/length_prefixed_array.h"

namespace kvtf {
namespace {

// Compiles with no result descriptor, so the value comes back as the compiled function's return
// value. The call runs inside guarded so that a fault in the generated code is caught by the guard
// instead of ending the test. The handle is freed after the single call. -12345 is returned only
// after the EXPECT has already recorded the failed compile.
long double eval(const std::u16string& text) {
  uint32_t handle = 0;
  qxCompile(text.c_str(), nullptr, &handle);
  EXPECT_NE(handle, 0u) << std::string(text.begin(), text.end());
  if (handle == 0) return -12345;
  // A nonzero handle is the address of the generated code, so it is cast straight to a callable
  // formula.
  const auto fn = reinterpret_cast<engine::CompiledFormula>(handle);
  const long double v = guarded([fn] { return fn(); });
  qxCommand(Command::Remove, static_cast<int32_t>(handle));
  return v;
}

int32_t error_code() {
  // Starts at -1 so that a call which writes no code can be told apart from a real code.
  int32_t code = -1;
  qxGetErrorCode(&code);
  return code;
}

TEST(InterfaceForms, ConditionalsWithEveryComparison) {
  // Static because the interface keeps the variable's address, and formulas read the current value
  // through it each time they run; here ca = 2 and cb = 3.
  static long double ca = 2, cb = 3;
  qxSetVariable(u"ca", &ca, Format::Extended);
  qxSetVariable(u"cb", &cb, Format::Extended);
  // An if with two arguments gives 0 when false, and one with only a condition gives 1 or 0. For
  // example, if(ca=<1,7) is 0, and in the nested case ca>0 holds while cb>5 fails, giving 2*10 =
  // 20.
  const struct {
    const char16_t* text;
    long double value;
  } cases[] = {
      {u"if(ca>0,1,-1)", 1},    {u"if(ca=>cb,1,-1)", -1}, {u"if(ca>=2,1,-1)", 1},
      {u"if(ca<=cb,7)", 7},     {u"if(ca=<1,7)", 0},      {u"if(ca<>cb,5)", 5},
      {u"if(ca=cb,5,6)", 6},    {u"if(ca<cb)", 1},        {u"if(ca>cb)", 0},
      {u"if(ca>0,if(cb>5,1,2),3)*10", 20},
  };
  for (const auto& c : cases)
    EXPECT_EQ(eval(c.text), c.value) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  // Starts nonzero so a compile that leaves the handle untouched fails the check. The rejected
  // forms are a bare value as condition, a negated comparison and four arguments.
  uint32_t handle = 1;
  for (const char16_t* bad : {u"if(ca,1,2)", u"if(-(ca>0),1,2)", u"if(ca>0,1,2,3)"}) {
    qxCompile(bad, nullptr, &handle);
    EXPECT_EQ(handle, 0u);
  }
}

TEST(InterfaceForms, AggregatesOverArraysAndLists) {
  static LengthPrefixedArray<Extended10> ext{Extended10(1.0L), Extended10(-2.0L), Extended10(4.0L)};
  static LengthPrefixedArray<double> dbl{0.5, 1.5};
  static LengthPrefixedArray<float> flt{2.0f};
  static LengthPrefixedArray<int32_t> ints{3, 9, 6};
  // What is registered is the address of each data pointer, not of the elements, so these pointer
  // cells must outlive every formula compiled against them.
  static void* ext_data = ext.data();
  static void* dbl_data = dbl.data();
  static void* flt_data = flt.data();
  static void* int_data = ints.data();
  qxSetVariable(u"AX", &ext_data, Format::ArrayExtended);
  qxSetVariable(u"AD", &dbl_data, Format::ArrayDouble);
  qxSetVariable(u"AF", &flt_data, Format::ArrayFloat);
  qxSetVariable(u"AI", &int_data, Format::ArrayInteger);
  EXPECT_EQ(eval(u"sum(AX)"), 3);
  // AX = {1,-2,4}: sumq is 1+4+16 = 21 and prod is -8.
  EXPECT_EQ(eval(u"sumq(AX)+prod(AX)"), 21 - 8);
  EXPECT_EQ(eval(u"max(AX)-min(AX)"), 6);
  // AD = {0.5,1.5} averages to 1 and has 2 elements; norm of the single-element AF {2} is 2.
  EXPECT_EQ(eval(u"avr(AD)+len(AD)+norm(AF)"), 1 + 2 + 2);
  EXPECT_EQ(eval(u"max(AI)*min(AI)+len(AI)"), 27 + 3);
  EXPECT_EQ(eval(u"sum(1,2,3)+prod(2,3)+max(1,7,3)+min(4,-1)+len(5,5)"), 6 + 6 + 7 - 1 + 2);
  EXPECT_EQ(eval(u"avr(2,4)+sumq(3,4)+norm(3,4)"), 3 + 25 + 5);
  // Both bracket and parenthesis indexing count from zero: AX[2] is 4 and AI(1) is 9.
  EXPECT_EQ(eval(u"AX[2]+AI(1)"), 4 + 9);
}

long double QX_STDCALL twice_through_address(const int32_t* slot) {
  // The slot holds a variable's address as 32 bits, which is widened back to a pointer to the long
  // double, and that value is doubled.
  return *reinterpret_cast<const long double*>(static_cast<uintptr_t>(static_cast<uint32_t>(*slot))) * 2;
}

TEST(InterfaceForms, AddressOperatorAndAddressArguments) {
  static long double adr = 21;
  qxSetVariable(u"adr", &adr, Format::Extended);
  // lda yields the variable's address as a number, so only the low 32 bits are compared.
  EXPECT_EQ(static_cast<int32_t>(eval(u"lda(adr)")),
            static_cast<int32_t>(reinterpret_cast<uintptr_t>(&adr)));
  uint32_t handle = 1;
  qxCompile(u"lda(2)", nullptr, &handle);
  EXPECT_EQ(handle, 0u);
  // lda of a literal is rejected with 217, the same code twiceof(2) gets below once an argument of
  // type Address is declared.
  EXPECT_EQ(error_code(), 217);

  FunctionDescriptor d;
  qxInitDescriptor(&d);
  d.routine = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&twice_through_address));
  d.arity = 1;
  d.kind = Kind::SlotsPushed;
  d.type = Format::Address;  // the argument is the address of a variable
  d.extra_depth = 2;
  int32_t row = -1;
  qxAddFunction(u"twiceof", &d, &row);
  // A positive row means the function was added; on failure the message prints the error code.
  ASSERT_GT(row, 0) << error_code();
  // twiceof(adr) passes adr's address, giving 21*2 + 1 = 43.
  EXPECT_EQ(eval(u"twiceof(adr)+1"), 43);
  qxCompile(u"twiceof(2)", nullptr, &handle);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(error_code(), 217);
}

struct Reported {
  int32_t code = 0;
  std::u16string fragment;
};
Reported reported;

void QX_STDCALL remember(int32_t code, const char16_t* fragment) {
  reported.code = code;
  // The fragment is copied, so the engine's pointer only has to stay valid for the duration of the
  // call.
  reported.fragment = fragment;
}

class RecordingHost : public Host {
 public:
  void message_box(std::string_view caption, std::string_view text) override {
    boxes.emplace_back(std::string(caption) + "|" + std::string(text));
  }
  void error_beep() override {}
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  void set_clipboard_text(std::string_view) override {}
  // Runs the work at once on the calling thread, so any box the engine posts is already recorded
  // when qxCompile returns.
  void post_to_ui(std::function<void()> work) override { work(); }
  std::vector<std::string> boxes;
};

TEST(InterfaceForms, ErrorCallbackAndBoxes) {
  RecordingHost host;
  qx_set_host(&host);
  // The callback's address goes to option 14 as a 32-bit value.
  qxSetOption(14, static_cast<int32_t>(reinterpret_cast<uintptr_t>(&remember)), 0);
  uint32_t handle = 0;
  qxCompile(u"nosuchfn(1)", nullptr, &handle);
  // An unknown function reports 214, with the unknown name as the fragment.
  EXPECT_EQ(reported.code, 214);
  EXPECT_EQ(reported.fragment, u"nosuchfn");
  EXPECT_TRUE(host.boxes.empty());  // boxes for syntax errors only with the option
  qxSetOption(Option::On, Option::ShowErrorBox, 0);
  qxCompile(u"(1+2", nullptr, &handle);
  ASSERT_EQ(host.boxes.size(), 1u);
  // The box text is the caption, then the message, CRLF and the formula in quotes.
  EXPECT_EQ(host.boxes[0], "Quorvex error|MISSING \")\" BRACKET\r\n\"(1+2\"");
  qxSetOption(Option::Off, Option::ShowErrorBox, 0);
  // Reset so the check after the division shows whether the callback ran at all.
  reported = {};
  qxCompile(u"1/0", nullptr, &handle);
  // Division by zero still opens a box after ShowErrorBox is switched off.
  ASSERT_EQ(host.boxes.size(), 2u);
  EXPECT_EQ(host.boxes[1], "Quorvex error|Quorvex Internal Error\r\n\"DIVIDE ON ZERO\"");
  EXPECT_EQ(reported.code, 0);  // internal errors skip the callback
  // Clears the callback and the host so that later tests run without them.
  qxSetOption(Option::ErrorCallback, 0, 0);
  qx_set_host(nullptr);
}

}  // namespace
}  // namespace kvtf

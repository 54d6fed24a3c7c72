// Differentiator errors: codes in the engine's code space with their fragments, the
// message table, the report through the host and the error callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/diff/diff_errors.h"
#include "engine/diff/differentiator.h"
#include "platform/host.h"

namespace kvtf::engine {
namespace {

// Pairs a formula that fdDiffExpr must reject with the code and fragment the differentiator
// reports for it afterwards.
struct ErrorCase {
  const char* formula;
  int code;  // as fdGetSyntaxErrorCode reports it
  const char* fragment;
};

// Codes 208 to 214 are the returned forms of the syntax errors, e.g. a missing ")" (syntax error
// 10) returns 210. 205 is calculation error 3, overflow, which leaves the fragment empty. A
// fragment may be only part of the text ("2*" for "2*-3") or its bracket-normalised form ("abs(x"
// for "|x").
constexpr ErrorCase kErrorCases[] = {
    // brackets: the whole (bracket-normalised) text
    {"(x+1", 210, "(x+1"},
    {"2*(x+1", 210, "2*(x+1"},
    {"x+1)", 209, "x+1)"},
    {")x(", 209, ")x("},
    {"|x", 210, "abs(x"},
    // missing operands
    {"x+", 213, "x+"},
    {"x+-y", 213, "x+-y"},
    {"2*-3", 213, "2*"},
    {"2^-3", 213, "2^"},
    {"x^", 213, "x^"},
    {"^x", 213, "^x"},
    {"*x", 213, "*x"},
    {"+x", 213, "+x"},
    {"()", 213, "()"},
    {"!", 213, "!"},
    {"power(x,)", 213, "power(x,)"},
    // argument counts
    {"sin()", 212, "sin()"},
    {"sin(x,y)", 212, "sin(x,y)"},
    {"log(x)", 212, "log(x)"},
    {"root(x,2,3)", 212, "root(x,2,3)"},
    {"max(1,,2)", 212, "max(1,,2)"},
    // operators missing between operands
    {"(a)(b)", 211, "(a)(b)"},
    {"f(x)y", 211, "f(x)y"},
    {"2*(x)3", 211, "(x)3"},
    {"x!y", 211, "x!y"},
    // names
    {"2(x)", 214, "2"},
    {"1,5", 208, "1,5"},
    {"(1,5)*x", 208, "1,5"},
    // conditionals
    {"if(x,1,2)", 213, "if(x,1,2)"},
    {"if(>0,1)", 213, "if(>0,1)"},
    {"if(-(x>0),1,2)", 212, "if(-(x>0),1,2)"},
    {"if(x>0,1,2,3)", 212, "if(x>0,1,2,3)"},
    {"if()", 212, "if()"},
    // arithmetic of the round itself: overflow (calculation code 3)
    {"x^1e5000", 205, ""},
    {"(1e5000*x)^3", 205, ""},
    {"(1e4932*x)^3", 205, ""},
};

TEST(DiffErrors, CodesAndFragments) {
  // Each case gets a fresh differentiator, so an error left by an earlier case cannot show up in
  // this one's code or fragment.
  for (const ErrorCase& c : kErrorCases) {
    TQuorvexD_Custom d;
    std::string result = "unchanged";
    EXPECT_FALSE(fdDiffExpr(d, c.formula, 1, result)) << c.formula;
    // The starting values 0 and "unset" make a getter that writes nothing show up as a mismatch.
    int code = 0;
    std::string fragment = "unset";
    fdGetSyntaxErrorCode(d, code);
    fdGetSyntaxErrorString(d, fragment);
    EXPECT_EQ(code, c.code) << c.formula;
    EXPECT_EQ(fragment, c.fragment) << c.formula;
  }
}

TEST(DiffErrors, FailedRoundStopsTheRoundsAndKeepsTheLastText) {
  TQuorvexD_Custom d;
  std::string result;
  // Three rounds are asked for, and the first already fails on the unbalanced bracket, so no later
  // round runs.
  EXPECT_FALSE(fdDiffExpr(d, "sin( x", 3, result));
  EXPECT_EQ(result, "sin(x");  // blanks gone, no round succeeded

  // The next successful round clears the error.
  EXPECT_TRUE(fdDiffExpr(d, "x", 1, result));
  // Starts at -1 so that the expected 0 proves the getter wrote it and the error really was
  // cleared.
  int code = -1;
  fdGetSyntaxErrorCode(d, code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(d.error_fragment().empty());
}

// Checks three mappings: syntax code to message text (the name passed in fills codes 8 and 9),
// syntax code to returned code, and calculation code to returned code.
TEST(DiffErrors, MessageTable) {
  struct Row {
    int code;
    const char* message;
    int returned;
  };
  constexpr Row kRows[] = {
      {1, "UNKNOWN SYMBOL:", 208},
      {2, "MISSING BRACKET \"(\"", 209},
      {3, "MISSING OPERATION:", 211},
      {4, "INCOINCIDENCE NUMBER OF ARGUMENTS:", 212},
      {5, "MISSING EXPRESSION:", 213},
      {6, "UNKNOWN FUNCTION:", 214},
      {7, "ABSENT FUNCTION FOR LOAD TYPE:", 7},
      {8, "NOT DEFINED OPERATION \"add\" FOR TYPES:", 8},
      {9, "NOT DEFINED FUNCTION \"add\" FOR TYPES:", 9},
      {10, "MISSING BRACKET \")\"", 210},
      {11, "ERROR AT ADDITION OF FUNCTION", 11},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(diff::diff_syntax_message(r.code, "add"), r.message) << r.code;
    EXPECT_EQ(diff::diff_syntax_returned_code(r.code), r.returned) << r.code;
  }
  // Calculation codes 1..8 return 203..207 and then 200..202. Code 3 gives 205, the overflow code
  // in kErrorCases.
  constexpr int kCalcReturned[] = {203, 204, 205, 206, 207, 200, 201, 202};
  for (int code = 1; code <= 8; ++code) {
    EXPECT_EQ(diff::diff_calc_returned_code(code), kCalcReturned[code - 1]) << code;
  }
  // A syntax code past the table, such as 12, returns 0.
  EXPECT_EQ(diff::diff_syntax_returned_code(12), 0);
  EXPECT_EQ(diff::diff_type_name(1), "Real");
  EXPECT_EQ(diff::diff_type_name(4), "Integer");
}

// Logs every beep and message box in call order. post_to_ui runs its work at once, so a report
// posted to the UI is already in events when fdDiffExpr returns.
class RecordingHost : public Host {
 public:
  std::vector<std::string> events;
  void message_box(std::string_view caption, std::string_view text) override {
    events.push_back("box " + std::string(caption) + "|" + std::string(text));
  }
  void error_beep() override { events.push_back("beep"); }
  std::optional<std::string> clipboard_text() override { return std::nullopt; }
  void set_clipboard_text(std::string_view) override {}
  void post_to_ui(std::function<void()> work) override { work(); }
};

TEST(DiffErrors, ReportsThroughTheHostWhenMessagesAreOn) {
  RecordingHost host;
  TQuorvexD_Custom d(&host);
  int callbacks = 0;
  // The callback runs on every failing call, whether or not messages are on.
  d.set_error_callback([&](TQuorvexD_Custom& self) {
    ++callbacks;
    EXPECT_NE(self.error_code(), 0);  // the error is recorded before the callback
  });
  std::string result;

  fdDiffExpr(d, "(x+1", 1, result);
  // The first failure happened with messages off, so only the callback counter moved.
  EXPECT_TRUE(host.events.empty());  // messages are off by default
  EXPECT_EQ(callbacks, 1);

  fdSet(d, 1, kDiffOptionMessages);
  fdDiffExpr(d, "(x+1", 1, result);
  // Each report is a beep, then a box with the caption, the message, CRLF and the quoted fragment.
  // The overflow error has an empty message line and "Internal Error" as its quoted text.
  fdDiffExpr(d, "x^1e5000", 1, result);
  fdDiffExpr(d, "x", 1, result);  // no error, no report
  const std::vector<std::string> expected = {
      "beep",
      "box QuorvexD error|MISSING BRACKET \")\"\r\n\"(x+1\"",
      "beep",
      "box QuorvexD error|\r\n\"Internal Error\"",
  };
  EXPECT_EQ(host.events, expected);
  // Two failures with messages on plus the first one; the successful call added nothing.
  EXPECT_EQ(callbacks, 3);

  // With messages off again the host gets nothing, but the callback still counts the failure.
  fdSet(d, 0, kDiffOptionMessages);
  host.events.clear();
  fdDiffExpr(d, "sin(x,y)", 1, result);
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(callbacks, 4);
}

}  // namespace
}  // namespace kvtf::engine

// The data window and the function window as models: texts from the calculator's lists,
// parameters and definitions; Save storing them back with a message for each line that is
// not a number or not a definition, and the formula compiled again.
#include <algorithm>
#include <cmath>

#include "calc/data_window.h"
#include "calc/function_window.h"
#include "calc/help_texts.h"
#include "engine/codegen/compiled_function.h"
#include "engine/interface/quorvex_lib.h"
#include "platform/guarded_call.h"
#include "tests/calc/calc_fixture.h"

namespace kvtf::testing {
namespace {

// Fixture for the data-window tests: it adds a list reader and a save helper to the calculator
// fixture's form and host.
class DataWindow : public CalcTest {
 protected:
  // Copies the list into a vector so it can be compared with a literal vector, and so a snapshot
  // taken before Save is not changed by Save.
  std::vector<long double> values(const BrowsedList<long double>& list) {
    return {list.values().begin(), list.values().end()};
  }
  // Opens the window, lets `edit` change its texts, and presses Save.
  template <class Edit>
  void save(Edit edit) {
    // Constructing the window fills its texts from the form, so fields that `edit` does not assign
    // are saved back as they were loaded.
    TFdata window(form, host);
    edit(window);
    window.Save();
  }
};

TEST_F(DataWindow, TheDataKeyOpensTheWindowButNotWhileATaskRuns) {
  keys("data");
  EXPECT_EQ(host.windows, std::vector<std::string>{"data"});
  keys("1 / 0 =");  // the error state
  keys("data");
  // In the error state the key still opens a window, so the count grows from 1 to 2.
  EXPECT_EQ(host.windows.size(), 2u);
  keys("AC");
  // A task reads the lists and the formula: the window would rewrite them.
  define("sin(x)*cos(y)*exp(z)");
  // These keys set parameters A to G and start a task on the worker; the ASSERT checks that it is
  // still running when data is pressed.
  keys("0 shift A 1 shift B 0 shift C 1 shift D 0 shift F 1 shift G int3");
  ASSERT_TRUE(form.workerBusy());
  keys("data");
  // While the worker is busy the key opens no third window.
  EXPECT_EQ(host.windows.size(), 2u);
  keys("AC");
}

TEST_F(DataWindow, ListsStoreTheNumbersAndReportEachLineThatIsNotOne) {
  save([](TFdata& w) {
    w.MX = "1,5\n2\nabc\n";
    // Messages number lines from 0 and count empty lines, which are skipped without a message:
    // "12abc" is Ys[3], after "", " 3 " and "". Blanks around a number are ignored, while nan,
    // inf, hex and 1e5000 are rejected.
    w.MY = "\n 3 \n\n12abc\nnan\ninf\n0x10\n1e5000\n-4e-3\n";
  });
  EXPECT_EQ(values(form.xsList()), (std::vector<long double>{1.5L, 2}));
  EXPECT_EQ(values(form.ysList()), (std::vector<long double>{3, -4e-3L}));
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "Not a number:Xs[2]:    abc", "Not a number:Ys[3]:    12abc",
                               "Not a number:Ys[4]:    nan", "Not a number:Ys[5]:    inf",
                               "Not a number:Ys[6]:    0x10", "Not a number:Ys[7]:    1e5000"}));
  EXPECT_EQ(host.captions.front(), TFdata::kCaption);
  // One beep for each rejected line, so six here.
  EXPECT_EQ(host.beeps, 6);
  EXPECT_EQ(field(PanelControl::StS), "Xs:2");
  EXPECT_EQ(field(PanelControl::StSy), "Ys:2");
  // After Save the cursor stands on the last stored element, index 1 of 2.
  EXPECT_EQ(form.xsList().cursor(), 1);
  EXPECT_TRUE(engine_copies_match());
  keys("XsR");  // the cursor is on the last element
  EXPECT_EQ(display(), "2.");
}

TEST_F(DataWindow, EmptyMemosEmptyTheLists) {
  // Each list gets one element first, so the test can see that Save empties it.
  keys("5 XsE 6 YsE");
  save([](TFdata& w) {
    w.MX = "\n\n";
    w.MY.clear();
  });
  EXPECT_TRUE(form.xsList().empty());
  EXPECT_TRUE(form.ysList().empty());
  // An empty list has cursor -1, and its panel field shows two blanks instead of a count.
  EXPECT_EQ(form.xsList().cursor(), -1);
  EXPECT_EQ(field(PanelControl::StS), "  ");
  EXPECT_TRUE(engine_copies_match());
}

TEST_F(DataWindow, FormulaLinesCloseUpAndTheFirstIsTheFormula) {
  // Empty lines are dropped and blanks inside a line are removed, so " sin( x ) " becomes
  // "sin(x)", the first line and the formula, and "x^2+1" moves up to index 1.
  save([](TFdata& w) { w.MF = "\n sin( x ) \n\n\nx^2+1\n"; });
  ASSERT_EQ(form.fList().count(), 2);
  EXPECT_EQ(form.fList()[1], "x^2+1");
  EXPECT_EQ(form.formulaText(), "sin(x)");
  EXPECT_EQ(field(PanelControl::LF), "sin(x)");
  EXPECT_EQ(field(PanelControl::StFS), "F2");
  EXPECT_EQ(field(PanelControl::StFx), "f(x)");
  // sin(0) shows 0, which shows that Save compiled the new formula.
  keys("0 fx");
  EXPECT_EQ(display(), "0.");

  // Save compiles the formula, so a text that does not compile shows the translation error at
  // once.
  save([](TFdata& w) { w.MF = "x^"; });
  EXPECT_EQ(display(), "TRANSLATION ERROR");

  save([](TFdata& w) { w.MF = " \n"; });
  EXPECT_EQ(form.formulaText(), "");
  EXPECT_TRUE(form.fList().empty());
  EXPECT_EQ(field(PanelControl::LF), "");
  EXPECT_EQ(field(PanelControl::StFS), "  ");
}

TEST_F(DataWindow, ParametersKeepTheirValueWhenTheTextIsNotANumber) {
  keys("7 shift B");  // PB = 7
  save([](TFdata& w) {
    // A comma counts as the decimal point, and blanks inside " - 2 " are ignored; "nan" is
    // rejected, so PB keeps the 7 set by the keys.
    w.parameters[0] = "1,5";
    w.parameters[1] = "nan";
    w.parameters[6] = " - 2 ";
  });
  EXPECT_EQ(form.parameter(0), 1.5L);
  EXPECT_EQ(form.parameter(1), 7);
  EXPECT_EQ(form.parameter(6), -2);
  // A parameter's message names it by its lower-case letter and gives no index, unlike the list
  // messages.
  EXPECT_EQ(host.messages, std::vector<std::string>{"Not a number b:   nan"});
}

TEST_F(DataWindow, OpeningAndSavingChangesNothing) {
  keys("1 / 3 = XsE shift A 2 / 3 = YsE 1 / 7 = XsE");
  const auto xs = values(form.xsList()), ys = values(form.ysList());
  const long double pa = form.parameter(0);
  TFdata window(form, host);
  // The memo writes 20 significant digits, more than the display's 15, so 1/3 can be read back
  // exactly.
  EXPECT_EQ(window.MX.substr(0, window.MX.find('\n')), "0.33333333333333333334");
  window.Save();
  EXPECT_EQ(values(form.xsList()), xs);
  EXPECT_EQ(values(form.ysList()), ys);
  EXPECT_EQ(form.parameter(0), pa);
  // Compares the first 10 bytes of the two values: the parameter and Xs[0], both 1/3, are
  // identical after the round trip.
  EXPECT_EQ(std::memcmp(&pa, &xs[0], 10), 0);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(DataWindow, AListKeepsTheFirstThousandAndSaysSo) {
  save([](TFdata& w) {
    // Writes 1003 lines, "0" to "1002".
    for (int i = 0; i < 1003; ++i) w.MX += std::to_string(i) + "\n";
  });
  EXPECT_EQ(form.xsList().count(), 1000);
  EXPECT_EQ(form.xsList()[999], 999);
  // The lines past the limit give a single message in total, not one per line.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("1000"), std::string::npos);
}

TEST_F(DataWindow, PositionLabelsFollowTheCaret) {
  TFdata window(form, host);
  EXPECT_EQ(window.label(TFdata::Memo::F), "F[0]");
  // Each memo keeps its own caret, so moving the caret in Ys leaves the Xs label at [0].
  window.caretAt(TFdata::Memo::Ys, 12);
  EXPECT_EQ(window.label(TFdata::Memo::Ys), "Ys[12]");
  EXPECT_EQ(window.label(TFdata::Memo::Xs), "Xs[0]");
}

class FunctionWindow : public CalcTest {
 protected:
  void save(const std::string& text) {
    TFuncPC window(form, host);
    window.MA = text;
    window.Save();
  }
  // Compiles `formula` as the formula line, evaluates it at x = 0 and returns the display text.
  std::string evaluated(const std::string& formula) {
    define(formula);
    keys("0 fx");
    return display();
  }
};

TEST_F(FunctionWindow, DefinitionsRegisterAndBadOnesAreReported) {
  save("fw2(x,y)=x*y\n\nfwh(x)=x+\nfwg(a:integer;b:array)=b[a]\nfw3(x: real; n: integer; vd: array):real=x^n+len(vd)\n");
  // Only the line "fwh(x)=x+" is reported; the empty line gives no message.
  EXPECT_EQ(host.messages, std::vector<std::string>{"Syntax error\r\n\"fwh(x)=x+\""});
  EXPECT_EQ(host.captions, std::vector<std::string>{"Quorvex error"});
  EXPECT_EQ(evaluated("fw2(2,3)"), "6.");
  // With Xs = 5, 7, fwg(1,Xs) takes b[1] = 7, and fw3(2,3,Xs) gives 2^3 + len = 8 + 2 = 10.
  keys("AC 5 XsE 7 XsE");
  EXPECT_EQ(evaluated("fwg(1,Xs)"), "7.");
  EXPECT_EQ(evaluated("fw3(2,3,Xs)"), "10.");
  // The list keeps every line as typed, blanks removed, empty lines too.
  EXPECT_EQ(form.definitions(), (std::vector<std::string>{"fw2(x,y)=x*y", "", "fwh(x)=x+", "fwg(a:integer;b:array)=b[a]",
                                                          "fw3(x:real;n:integer;vd:array):real=x^n+len(vd)"}));
  // The reopened text has one line per stored definition: "fw2(x,y)=x*y" is 12 characters, and the
  // empty line adds a second newline, 14 in all.
  TFuncPC reopened(form, host);
  EXPECT_EQ(reopened.MA.substr(0, 14), "fw2(x,y)=x*y\n\n");
}

TEST_F(FunctionWindow, LinesThatAreNoDefinitionGetSyntaxError) {
  const char* lines[] = {"fwa=1", "fwb)x(=1", "fwc(x:foo)=x", "=x", "fwd(x):int=x", "fwe(x", "fwf(x,x)=x",
                         "sin(x)=x", "fwi(x:complex)=x"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  save(text);
  ASSERT_EQ(host.messages.size(), std::size(lines));
  for (size_t i = 0; i < std::size(lines); ++i)
    EXPECT_EQ(host.messages[i], "Syntax error\r\n\"" + std::string(lines[i]) + "\"");
  // Lines without a head are cleared from the list; the others stay for mending.
  EXPECT_EQ(form.definitions()[0], "fwa=1");
  EXPECT_EQ(form.definitions()[3], "");
  EXPECT_EQ(form.definitions()[5], "");
}

TEST_F(FunctionWindow, SaveRecompilesTheFormulaAndKeepsEarlierBodiesAlive) {
  save("fwr(x)=x+1");
  define("fwr(x)*2");
  keys("2 fx");
  EXPECT_EQ(display(), "6.");
  uint32_t before = 0;
  // Compiles fwr(1) while fwr is still x+1 and puts its handle into `before`.
  qxCompile(u"fwr(1)", nullptr, &before);
  ASSERT_NE(before, 0u);

  save("fwr(x)=x+10");
  // The formula is not defined again: (2+10)*2 = 24 shows that Save compiled it again.
  keys("2 fx");  // the formula line follows the new body at once
  EXPECT_EQ(display(), "24.");
  // The derivative of (x+10)*2 is 2.
  keys("2 shift 7");  // f' too: a numeric derivative of the new body
  EXPECT_NEAR(form.regX(), 2, 1e-9);
  const auto f = reinterpret_cast<engine::CompiledFormula>(before);
  // The code compiled earlier still runs the old body: fwr(1) = 1+1 = 2.
  EXPECT_EQ(guarded([f] { return f(); }), 2);  // compiled before: the earlier body
  qxCommand(Command::Remove, static_cast<int32_t>(before));
}

// The examples the function help gives are definitions the window accepts.
TEST_F(FunctionWindow, TheHelpsExamplesRegister) {
  const std::string help = function_help_text();
  const size_t start = help.find("Examples:\n");
  ASSERT_NE(start, std::string::npos);
  std::string examples;
  // "Examples:\n" is 10 characters, hence start + 10. The loop takes each following line that
  // begins with a blank and stops at the first line that does not.
  for (size_t at = start + 10, end; at < help.size() && help[at] == ' '; at = end + 1) {
    end = help.find('\n', at);
    examples += help.substr(at, end - at) + "\n";
  }
  ASSERT_GE(std::count(examples.begin(), examples.end(), '\n'), 4);
  save(examples);
  EXPECT_TRUE(host.messages.empty()) << host.messages.front();
  EXPECT_EQ(evaluated("Func1(1,2)+f2(2,3)+hyp(3,4)"), "13.");
  EXPECT_NE(data_help_text().find("  sqr, sqrt, ln"), std::string::npos);  // the language's names
}

}  // namespace
}  // namespace kvtf::testing

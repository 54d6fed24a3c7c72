// The session file's text: every field read back exactly (80-bit values by their bits,
// full lists, texts with quotes, line ends and non-ASCII letters); texts that are not a
// whole, valid session refused with a reason; and a calculator restored from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "calc/function_window.h"
#include "calc/json_text.h"
#include "calc/session_state.h"
#include "calc_fixture.h"
#include "platform/extended10.h"

namespace kvtf {
namespace {

// Equal as 80-bit patterns: -0 is not 0, and every bit of the mantissa counts.
bool same_bits(long double a, long double b) {
  // Only the 10 bytes of Extended10 are compared, so whatever else a long double's storage holds
  // plays no part.
  return std::memcmp(Extended10(a).bytes(), Extended10(b).bytes(), 10) == 0;
}

::testing::AssertionResult same_numbers(const std::vector<long double>& a, const std::vector<long double>& b) {
  // Returning an AssertionResult lets the failure message name the size mismatch or the first
  // index whose bits differ; the loop stops at that first difference.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " elements, not " << b.size();
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_bits(a[i], b[i])) return ::testing::AssertionFailure() << "element " << i << " differs";
  return ::testing::AssertionSuccess();
}

// Values whose shortest texts are long, tiny, huge, subnormal or negative zero.
std::vector<long double> awkward_values(size_t count) {
  std::vector<long double> v;
  const long double seeds[] = {1.0L / 3,
                               -2.0L / 7,
                               0.1L,
                               -0.0L,
                               std::numeric_limits<long double>::denorm_min(),
                               std::numeric_limits<long double>::min(),
                               std::numeric_limits<long double>::max(),
                               -std::numeric_limits<long double>::max(),
                               std::nextafter(1.0L, 2.0L),
                               123456789012345678.0L};
  // The first ten values (or fewer, if count is smaller) are the seeds themselves; later ones
  // cycle through the seeds again, scaled.
  for (size_t i = 0; v.size() < count; ++i) {
    const long double s = seeds[i % std::size(seeds)];
    // Scaled value for i past the seeds: seed i % 10 times 10^(i % 61 - 30), divided by i + 1. For
    // i = 12: seed 0.1 times 10^-18, divided by 13.
    v.push_back(i < std::size(seeds) ? s : s * std::pow(10.0L, static_cast<int>(i % 61) - 30) / (i + 1));
  }
  return v;
}

SessionState full_state() {
  SessionState s;
  for (size_t i = 0; i < 7; ++i) {
    // Memories get seeds 0..6 and parameters the negated seeds 9..3, so both arrays hold negative,
    // tiny and huge values.
    s.memories[i] = awkward_values(10)[i];
    s.parameters[i] = -awkward_values(10)[9 - i];
  }
  s.memories[0] = 1.0L / 3;
  // The infinities check that non-finite values survive the text as well as finite ones.
  s.memoryM = std::numeric_limits<long double>::infinity();
  s.parameters[6] = -std::numeric_limits<long double>::infinity();
  // Xs is filled to 1000, the most a list holds (1001 is refused below); Ys gets 999 so the two
  // lengths differ.
  s.xs = awkward_values(1000);
  s.ys = awkward_values(999);
  for (int i = 0; i < 1000; ++i) s.formulas.push_back("x^" + std::to_string(i) + "+sin(x)");
  // Quote, backslash and tab must be escaped on writing and read back to the same bytes.
  s.formulas[1] = "if(x<y,\"q\",\\back) \t tab";
  s.formulas[2] = "\u03c0\u00b7x \u2013 \U0001d465";  // letters beyond ASCII and beyond 16 bits
  // The length is given, so both control bytes are kept in the string.
  s.formulas[3] = std::string("ctrl\x01\x1f", 6);
  s.formula = "sarr(1,Xs)+A";
  // Definitions are stored as texts: the empty one and the incomplete "h(x)=x+" must come back
  // unchanged.
  s.definitions = {"sarr(a:integer;b:array)=b[a]", "", "f2(x,y)=x*y", "h(x)=x+"};
  s.angleMode = "grad";
  // 1000 history lines whose values cycle through the first 20 awkward values.
  for (int i = 0; i < 1000; ++i) s.history.push_back({std::to_string(i) + " + 3 \u00d7 4 =", awkward_values(20)[i % 20]});
  // The window geometry is carried as an opaque text and only compared for equality.
  s.windowGeometry = "AdnQywADAAAAAAAAAAAAAAAAAzMAAAHcAAAAAg==";
  return s;
}

TEST(SessionState, EveryFieldReadsBackExactly) {
  const SessionState s = full_state();
  const std::string text = write_session(s);
  const SessionRead read = read_session(text);
  // When state is absent, error carries the reason, which is printed on failure.
  ASSERT_TRUE(read.state) << read.error;
  const SessionState& r = *read.state;
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_TRUE(same_bits(r.memories[i], s.memories[i])) << "memory " << i;
    EXPECT_TRUE(same_bits(r.parameters[i], s.parameters[i])) << "parameter " << i;
  }
  EXPECT_TRUE(same_bits(r.memories[0], 1.0L / 3));
  EXPECT_TRUE(same_bits(r.memoryM, s.memoryM));
  EXPECT_TRUE(same_numbers(r.xs, s.xs)) << "Xs";
  EXPECT_TRUE(same_numbers(r.ys, s.ys)) << "Ys";
  EXPECT_EQ(r.formulas, s.formulas);
  EXPECT_EQ(r.formula, s.formula);
  EXPECT_EQ(r.definitions, s.definitions);
  EXPECT_EQ(r.angleMode, s.angleMode);
  ASSERT_EQ(r.history.size(), s.history.size());
  for (size_t i = 0; i < s.history.size(); ++i) {
    EXPECT_EQ(r.history[i].text, s.history[i].text);
    EXPECT_TRUE(same_bits(r.history[i].value, s.history[i].value)) << "history " << i;
  }
  EXPECT_EQ(r.windowGeometry, s.windowGeometry);
  // Writing the read-back state must give the same text, so repeated load and save never drift.
  EXPECT_EQ(write_session(r), text);  // and so on, for every later save
}

TEST(SessionState, NotANumberReadsBackAsNotANumber) {
  SessionState s;
  // Only NaN-ness is checked here; same_bits is not used, so sign and payload are not required to
  // survive.
  s.memories[3] = std::numeric_limits<long double>::quiet_NaN();
  const SessionRead read = read_session(write_session(s));
  ASSERT_TRUE(read.state) << read.error;
  EXPECT_TRUE(std::isnan(read.state->memories[3]));
}

TEST(SessionState, FieldsLeftOutKeepTheirStartValues) {
  // The unknown key "later", with its nested value, must be skipped; every field but Xs must equal
  // a default-built SessionState.
  const SessionRead read = read_session(R"({"format": "kvtf-session", "version": 1, "Xs": [2.5], "later": {"x": [1]}})");
  ASSERT_TRUE(read.state) << read.error;
  SessionState expected;
  expected.xs = {2.5L};
  EXPECT_EQ(*read.state, expected);
}

struct BadText {
  const char* what;
  std::string text;
};

TEST(SessionState, DamagedOrForeignTextsAreRefusedWithTheReason) {
  const std::string good = write_session(full_state());
  // The array holds NUL bytes, so the length comes from sizeof minus the terminator, not from
  // strlen.
  static constexpr char kElf[] = "\x7f" "ELF\x01\x01\x01\0\0\0\xff\xfe";
  // Likewise, the NUL lies inside the formula text, which a plain C string would cut short.
  static constexpr char kNul[] = "\"formula\": \"x\0y\"}";
  const std::string header = R"({"format": "kvtf-session", "version": 1, )";
  const BadText rows[] = {
      {"empty", ""},
      {"blank", " \n\t\n"},
      {"binary", std::string(kElf, sizeof kElf - 1)},
      {"nul inside", header + std::string(kNul, sizeof kNul - 1)},
      {"half of a good file", good.substr(0, good.size() / 2)},
      {"all but the closing brace", good.substr(0, good.rfind('}'))},
      {"missing comma", R"({"format": "kvtf-session" "version": 1})"},
      {"trailing garbage", header + R"("Xs": []} x)"},
      {"another program's JSON", R"({"name": "kvtf", "Xs": [1]})"},
      {"a later version", R"({"format": "kvtf-session", "version": 2})"},
      {"not an object", R"(["kvtf-session", 1])"},
      {"a number as a text", header + R"("Xs": ["1.5"]})"},
      {"a number beyond 80 bits", header + R"("Xs": [1e5000]})"},
      {"hexadecimal", header + R"("memories": {"A": 0x10}})"},
      {"a bare nan", header + R"("memories": {"A": nan}})"},
      {"a list where a text belongs", header + R"("formula": ["x"]})"},
      {"an unknown angle mode", header + R"("angle": "turns"})"},
      {"a history line without its value", header + R"("history": [{"text": "1 + 1 ="}]})"},
      {"a lone surrogate", header + R"("formula": "\ud800x"})"},
      {"an unknown escape", header + R"("formula": "\q"})"},
      {"a line break inside a text", header + "\"formula\": \"x\ny\"}"},
      {"nested without end", std::string(100000, '[')},
  };
  for (const BadText& row : rows) {
    SCOPED_TRACE(row.what);
    const SessionRead read = read_session(row.text);
    // A refusal means both no state and a non-empty reason.
    EXPECT_FALSE(read.state);
    EXPECT_FALSE(read.error.empty());
  }
}

TEST(SessionState, MoreElementsThanTheListsHoldAreRefused) {
  for (const char* list : {"Xs", "Ys", "F", "history"}) {
    SCOPED_TRACE(list);
    std::string items;
    const bool texts = std::string(list) == "F";
    const bool lines = std::string(list) == "history";
    // 1001 items, one more than a full list: texts for F, text/value objects for history, plain
    // numbers for Xs and Ys.
    for (int i = 0; i < 1001; ++i)
      items += std::string(i ? "," : "") + (texts ? "\"x\"" : lines ? R"({"text": "=", "value": 1})" : "1");
    const SessionRead read =
        read_session(R"({"format": "kvtf-session", "version": 1, ")" + std::string(list) + "\": [" + items + "]}");
    EXPECT_FALSE(read.state);
    // The reason must name the count that was refused.
    EXPECT_NE(read.error.find("1001"), std::string::npos) << read.error;
  }
}

// Every cut of a file, as a crash during a plain write would leave it, is refused.
TEST(SessionState, EveryTruncationOfAFileIsRefused) {
  SessionState s;
  s.memories[0] = 1.0L / 3;
  s.xs = {1, 2, 3};
  s.formulas = {"x^2"};
  s.history = {{"1 + 1 =", 2}};
  const std::string text = write_session(s);
  // Cuts go up to, but never include, the final '}', so each prefix tested is missing at least
  // that brace; the empty text is among them.
  const size_t end = text.rfind('}');
  for (size_t cut = 0; cut <= end; ++cut) {
    const SessionRead read = read_session(text.substr(0, cut));
    EXPECT_FALSE(read.state) << "cut at " << cut;
  }
}

TEST(Json, ErrorsNameTheLine) {
  EXPECT_EQ(json::parse("{\n\"a\": 1,\n\"b\" 2}").error, "line 3: expected ':'");
  EXPECT_EQ(json::parse("[1, 2").error, "line 1: unexpected end of the text");
}

TEST(Json, EscapesReadBackToTheirBytes) {
  const std::string all = [] {
    std::string s;
    // Every byte value but 0, high bytes included: quoted must escape what needs it and parse must
    // give back the same bytes.
    for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
    return s;
  }();
  const json::ParseResult r = json::parse(json::quoted(all));
  ASSERT_TRUE(r.value) << r.error;
  EXPECT_EQ(std::get<std::string>(r.value->v), all);
  // The surrogate pair must join into one code point above 16 bits, read back as that character's
  // bytes.
  const json::ParseResult pair = json::parse(R"("\ud835\udc65 \u00e9")");
  ASSERT_TRUE(pair.value) << pair.error;
  EXPECT_EQ(std::get<std::string>(pair.value->v), "\U0001d465 \u00e9");
}

// ---------------------------------------------------------------- the calculator's side

class SessionCalc : public testing::CalcTest {};

TEST_F(SessionCalc, ACalculatorRestoredFromTheTextHasEverythingBack) {
  // Sets memory A to 1/3, PB to 2.5 and M to 7, then presses DRG to change the angle mode, so each
  // restored field differs from its start value.
  keys("1 / 3 = A");
  keys("2 . 5 shift B");   // PB
  keys("7 x>M");
  keys("DRG");
  const std::vector<long double> xs = awkward_values(1000);
  // The false call fills Xs and the true call fills Ys, as the counts checked after restoring
  // show.
  form.storeDataList(false, xs);
  form.storeDataList(true, std::vector<long double>{4, 5});
  TFuncPC functions(form, host);
  functions.MA = "sgcall(x)=sgarr(1,Xs)*x\nsgarr(a:integer;b:array)=b[a]\n";
  // sgcall calls sgarr, which this first Save does not know yet: saved twice, as a user
  // would after the message.
  functions.Save();
  functions.Save();
  form.storeFormulaList({"sgcall(2)+A", "x"});
  keys("AC 2 + 3 * 4 =");
  // Taken after the sum, so the history holds that line.
  const SessionState saved = form.sessionState();

  testing::RecordingHost host2;
  // A second form with its own host, so nothing is shared with the first.
  TForm1 restored(host2);
  const SessionRead read = read_session(write_session(saved));
  ASSERT_TRUE(read.state) << read.error;
  // restoreSession returns the problems it met; empty means every definition registered.
  EXPECT_TRUE(restored.restoreSession(*read.state).empty());

  EXPECT_TRUE(same_bits(restored.memory(0), 1.0L / 3));
  EXPECT_EQ(restored.parameter(1), 2.5L);
  EXPECT_EQ(restored.memoryM(), 7);
  EXPECT_EQ(restored.angleMode(), form.angleMode());
  EXPECT_TRUE(same_numbers({restored.xsList().values().begin(), restored.xsList().values().end()}, xs));
  EXPECT_EQ(restored.ysList().count(), 2);
  EXPECT_EQ(restored.fList().count(), 2);
  EXPECT_EQ(restored.formulaText(), "sgcall(2)+A");
  EXPECT_EQ(restored.definitions(), form.definitions());
  EXPECT_EQ(restored.history().entries(), form.history().entries());
  const Panel& p = restored.panel();
  EXPECT_EQ(p.text(PanelControl::StA), "A");
  EXPECT_EQ(p.text(PanelControl::StM), "M");
  EXPECT_EQ(p.text(PanelControl::StS), "Xs:1000");
  EXPECT_EQ(p.text(PanelControl::StSy), "Ys:2");
  EXPECT_EQ(p.text(PanelControl::StFS), "F2");
  EXPECT_EQ(p.text(PanelControl::Stdrg), form.angleMode());
  EXPECT_EQ(p.text(PanelControl::LF), "sgcall(2)+A");

  // The formula, its array-taking functions and the engine's copy of Xs work: Xs[1]*2 + 1/3.
  restored.press(KeyId::Fx);
  EXPECT_EQ(restored.regX(), xs[1] * 2 + 1.0L / 3);
  EXPECT_FALSE(restored.errorState());
}

// The definitions come back in the order saved, even when one calls one defined after it.
TEST_F(SessionCalc, DefinitionsThatNoLongerRegisterAreKeptAndNamed) {
  SessionState s;
  s.definitions = {"sgu(x)=sgv(x)+1", "sgv(x)=2*x", "", "broken(x)=x+", "nohead"};
  s.formula = "sgu(1)";
  // Only the two definitions that fail are named, in saved order; the empty one gives no problem,
  // and sgu registers although it calls sgv, defined after it.
  const std::vector<std::string> problems = form.restoreSession(s);
  EXPECT_EQ(problems, (std::vector<std::string>{"Syntax error \"broken(x)=x+\"", "Syntax error \"nohead\""}));
  EXPECT_EQ(form.definitions(), s.definitions);
  keys("fx");
  // sgu(1) = sgv(1) + 1 = 2 * 1 + 1 = 3.
  EXPECT_EQ(form.regX(), 3);
}

// A restored formula that no longer compiles shows its error when it is used, not at start.
TEST_F(SessionCalc, AFormulaThatNoLongerCompilesWaitsUntilItIsUsed) {
  SessionState s;
  s.formula = "sgnowhere(x)";
  // Restoring reports nothing for the formula and leaves no error state.
  EXPECT_TRUE(form.restoreSession(s).empty());
  EXPECT_FALSE(form.errorState());
  EXPECT_EQ(display(), " 0.");
  keys("2 fx");
  // The compile error appears only when f(x) is pressed.
  EXPECT_EQ(display(), "TRANSLATION ERROR");
}

}  // namespace
}  // namespace kvtf

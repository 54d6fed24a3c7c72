// The matrix calculator window's model driven by texts and button captions: every button's
// result, every message, and that a failure changes no text and no label.
#include <optional>
#include <string>
#include <vector>

#include "calc/matrix_calculator.h"
#include "platform/fpu_control.h"
#include "tests/calc/matrix_windows_fixture.h"

namespace kvtf::testing {
namespace {

// These texts are compared verbatim with what the window hands to host_.messages.
constexpr std::string_view kInput = "Error at input of matrix";
constexpr std::string_view kDimensions = "Discrepancy of dimensions of matrixes";
constexpr std::string_view kDegree = "Only integer degree";
constexpr std::string_view kSingular = "Singular matrix";
constexpr std::string_view kConstant = "Error at input of constant";
constexpr std::string_view kOverflow = "Floating point overflow";

// One press on a window with these texts; an expected text of nullopt means unchanged.
struct Case {
  const char* what;
  // These four texts go into boxes A, B and C and the constant field before the press.
  std::string a, b, c, constant;
  // This is the box that Inverse, Transpose, * Const, ^ Const, Determinant and Trace read, and the
  // one they write their result back into.
  MatrixBox selected;
  std::string button;
  std::vector<std::string_view> messages;
  std::optional<std::string> want_a, want_b, want_c;
  // These are the expected determinant and trace labels. Their empty defaults make every other
  // case check that both labels stay empty, failed Determinant and Trace presses included.
  std::string ld = "", lt = "";
};

using M = MatrixBox;
// same stands in the table for "expect this box unchanged".
const std::nullopt_t same = std::nullopt;

// Results are written as each entry followed by " ; " with rows split by "\n", while LSE gives one
// root per line. Input entries may be split by spaces or ";", and the constant "0,5" reads as 0.5.
// LU example: A = 4 3 / 6 3 gives lower B = 4 0 / 6 -1.5 and unit upper C = 1 0.75 / 0 1, whose
// product is A again. In "power 2.5" A is unreadable yet the message is kDegree, so the degree is
// checked first. The degree must fit a signed 32-bit integer: -2147483648 passes, 3000000000
// fails. 2^-20000 gives "0 ; " with no message.
const Case kCases[] = {
    // A and B into C.
    {"product", "1 2\n3 4", "5;6\n7;8", "old", "", M::A, "A*B->C", {}, same, same, "19 ; 22 ; \n43 ; 50 ; "},
    {"product of unfit shapes", "1 2 3", "1 2", "old", "", M::A, "A*B->C", {kDimensions}, same, same, same},
    {"sum", "1 2\n3 4", "5 6\n7 8", "", "", M::A, "A+B->C", {}, same, same, "6 ; 8 ; \n10 ; 12 ; "},
    {"sum of 2x2 and 2x3", "1 2\n3 4", "1 2 3\n4 5 6", "old", "", M::A, "A+B->C", {kDimensions}, same, same, same},
    {"difference", "1 2", "0.5 4", "", "", M::A, "A-B->C", {}, same, same, "0.5 ; -2 ; "},
    {"difference of other row counts", "1 2", "1 2\n3 4", "old", "", M::A, "A-B->C", {kDimensions}, same, same, same},
    {"scaled sum", "1 2", "3 4", "", "0,5", M::A, "A+const*B->C", {}, same, same, "2.5 ; 4 ; "},
    {"scaled sum with a constant that is no number", "1 2", "3 4", "old", "abc", M::A, "A+const*B->C",
     {kConstant}, same, same, same},
    {"unreadable A", "x", "1", "old", "", M::A, "A+B->C", {kInput}, same, same, same},
    {"unreadable B", "1", "1 2\n3", "old", "", M::A, "A*B->C", {kInput}, same, same, same},
    {"overflowing product", "1e4000", "1e4000", "old", "", M::A, "A*B->C", {kOverflow}, same, same, same},
    // LU.
    {"LU", "4 3\n6 3", "old", "old", "", M::A, "LU(A)->B,C", {}, same, "4 ; 0 ; \n6 ; -1.5 ; ", "1 ; 0.75 ; \n0 ; 1 ; "},
    {"LU with an exchange", "0 1\n1 0", "old", "old", "", M::A, "LU(A)->B,C",
     {"L*U is A with rows exchanged: 1<->2"}, same, "1 ; 0 ; \n0 ; 1 ; ", "1 ; 0 ; \n0 ; 1 ; "},
    {"LU of a singular matrix", "1 1\n1 1", "old", "old", "", M::A, "LU(A)->B,C", {kSingular}, same, same, same},
    {"LU of a matrix that is not square", "1 2", "old", "old", "", M::A, "LU(A)->B,C", {kDimensions}, same, same, same},
    {"LU of an unreadable A", "", "old", "old", "", M::A, "LU(A)->B,C", {kInput}, same, same, same},
    // LSE: A·x = the first column of B.
    {"LSE", "2 3\n1 -1", "5 9\n0 9", "old", "", M::A, "LSE", {}, same, same, "1\n1"},
    {"LSE with a tiny pivot", "1e-20 1\n1 1", "1\n2", "old", "", M::A, "LSE", {}, same, same, "1\n1"},
    {"LSE of a singular A", "1 2\n2 4", "1\n2", "old", "", M::A, "LSE", {kSingular}, same, same, same},
    {"LSE with B of other rows", "1 2\n3 4", "1\n2\n3", "old", "", M::A, "LSE", {kDimensions}, same, same, same},
    {"LSE with A not square", "1 2 3\n4 5 6", "1\n2", "old", "", M::A, "LSE", {kDimensions}, same, same, same},
    {"LSE with unreadable A", "1 2\n3", "1\n2", "old", "", M::A, "LSE", {kInput}, same, same, same},
    // The selected matrix.
    {"inverse", "2 0\n0 4", "", "", "", M::A, "Inverse", {}, "0.5 ; 0 ; \n0 ; 0.25 ; ", same, same},
    {"inverse of B", "", "0 1\n1 0", "", "", M::B, "Inverse", {}, same, "0 ; 1 ; \n1 ; 0 ; ", same},
    {"inverse of a singular matrix", "1 2\n2 4", "", "", "", M::A, "Inverse", {kSingular}, same, same, same},
    {"inverse of an unreadable matrix", "1 2\n3", "", "", "", M::A, "Inverse", {kInput}, same, same, same},
    {"inverse of a matrix that is not square", "1 2", "", "", "", M::A, "Inverse", {kDimensions}, same, same, same},
    {"transpose", "", "", "1 2 x 3", "", M::C, "Transpose", {}, same, same, "1 ; \n2 ; "},
    {"transpose of an unreadable matrix", "", "", "x", "", M::C, "Transpose", {kInput}, same, same, same},
    {"times a constant", "1 2", "", "", "-2", M::A, "* Const", {}, "-2 ; -4 ; ", same, same},
    {"times nan", "1 2", "", "", "nan", M::A, "* Const", {kConstant}, same, same, same},
    {"times inf", "1 2", "", "", "inf", M::A, "* Const", {kConstant}, same, same, same},
    {"times hex", "1 2", "", "", "0x10", M::A, "* Const", {kConstant}, same, same, same},
    {"times 12abc", "1 2", "", "", "12abc", M::A, "* Const", {kConstant}, same, same, same},
    {"times nothing", "1 2", "", "", "", M::A, "* Const", {kConstant}, same, same, same},
    {"times a constant, unreadable", "1 2\n3", "", "", "2", M::A, "* Const", {kInput}, same, same, same},
    {"times a constant into overflow", "1e4000", "", "", "1e4000", M::A, "* Const", {kOverflow}, same, same, same},
    // Powers: the degree is read first.
    {"square", "1 2\n3 4", "", "", "2", M::A, "^ Const", {}, "7 ; 10 ; \n15 ; 22 ; ", same, same},
    {"power 0", "1 2\n3 4", "", "", "0", M::A, "^ Const", {}, "1 ; 0 ; \n0 ; 1 ; ", same, same},
    {"power 1", "1 2\n3 4", "", "", " 1 ", M::A, "^ Const", {}, "1 ; 2 ; \n3 ; 4 ; ", same, same},
    {"power -1", "2 0\n0 4", "", "", "-1", M::A, "^ Const", {}, "0.5 ; 0 ; \n0 ; 0.25 ; ", same, same},
    {"power -2", "2 0\n0 4", "", "", "-2", M::A, "^ Const", {}, "0.25 ; 0 ; \n0 ; 0.0625 ; ", same, same},
    {"power 2.5", "x", "", "", "2.5", M::A, "^ Const", {kDegree}, same, same, same},
    {"power beyond 32 bits", "1", "", "", "3000000000", M::A, "^ Const", {kDegree}, same, same, same},
    {"power below 32 bits", "1", "", "", "-2147483649", M::A, "^ Const", {kDegree}, same, same, same},
    {"power of a large degree", "1 1\n0 1", "", "", "1000000000", M::A, "^ Const", {}, "1 ; 1000000000 ; \n0 ; 1 ; ", same, same},
    {"power of the smallest degree", "1", "", "", "-2147483648", M::A, "^ Const", {}, "1 ; ", same, same},
    {"power of a matrix that is not square", "1 2", "", "", "2", M::A, "^ Const", {kDimensions}, same, same, same},
    {"negative power of a singular matrix", "1 2\n2 4", "", "", "-3", M::A, "^ Const", {kSingular}, same, same, same},
    {"power that is no number", "1 2\n3 4", "", "", "two", M::A, "^ Const", {kConstant}, same, same, same},
    {"power into overflow", "1e3000", "", "", "2", M::A, "^ Const", {kOverflow}, same, same, same},
    {"negative power past underflow", "2", "", "", "-20000", M::A, "^ Const", {}, "0 ; ", same, same},
    // The labels.
    {"determinant", "0 1\n1 0", "", "", "", M::A, "Determinant", {}, same, same, same, "-1"},
    {"determinant of a singular matrix", "1 2\n2 4", "", "", "", M::A, "Determinant", {}, same, same, same, "0"},
    {"determinant of C", "", "", "2 1\n1 3", "", M::C, "Determinant", {}, same, same, same, "5"},
    {"determinant of an unreadable matrix", "1 2\n3", "", "", "", M::A, "Determinant", {kInput}, same, same, same},
    {"determinant of a matrix that is not square", "1 2", "", "", "", M::A, "Determinant", {kDimensions}, same, same, same},
    {"determinant into overflow", "1e3000 0\n0 1e3000", "", "", "", M::A, "Determinant", {kOverflow}, same, same, same},
    {"trace", "", "1 2\n3 4.5", "", "", M::B, "Trace", {}, same, same, same, "", "5.5"},
    {"trace of a matrix that is not square", "", "1 2", "", "", M::B, "Trace", {kDimensions}, same, same, same},
    // Exchanges move the texts as they are.
    {"A<->B", " 1  2\n\nx", "3;4", "c", "", M::A, "A<->B", {}, "3;4", " 1  2\n\nx", same},
    {"A<->C", "a", "b", "c", "", M::A, "A<->C", {}, "c", same, "a"},
    {"B<->C", "a", "b", "", "", M::A, "B<->C", {}, same, "", "b"},
};

// This is the fixture for kCases. Each case gets fresh members, and restored_ is built before
// host_ and the window.
class MatrixCalculatorTest : public ::testing::TestWithParam<Case> {
 protected:
  LinearMethodRestored restored_;
  RecordingHost host_;
};

// A single press on a fresh window is checked against the case's messages, beep count, all three
// texts and both labels.
TEST_P(MatrixCalculatorTest, PressChangesOnlyWhatItSucceedsIn) {
  const Case& k = GetParam();
  TFLSEinv w(host_);
  w.setText(M::A, k.a);
  w.setText(M::B, k.b);
  w.setText(M::C, k.c);
  w.setConstant(k.constant);
  w.select(k.selected);
  ASSERT_TRUE(w.press(k.button));
  EXPECT_EQ(host_.messages, std::vector<std::string>(k.messages.begin(), k.messages.end()));
  // Every error message comes with the beep; the note on exchanged rows is no error.
  EXPECT_EQ(host_.beeps, k.messages.empty() || k.messages[0].starts_with("L*U") ? 0 : 1);
  EXPECT_EQ(w.text(M::A), k.want_a.value_or(k.a));
  EXPECT_EQ(w.text(M::B), k.want_b.value_or(k.b));
  EXPECT_EQ(w.text(M::C), k.want_c.value_or(k.c));
  // With no expected labels these stay empty, so a press that fails must not fill LD or LT.
  EXPECT_EQ(w.LD(), k.ld);
  EXPECT_EQ(w.LT(), k.lt);
}

// Each case is named from its description. Each character that is not alphanumeric becomes '_',
// for example "sum of 2x2 and 2x3" gives "sum_of_2x2_and_2x3". The descriptions are distinct, so
// the names are too.
INSTANTIATE_TEST_SUITE_P(Buttons, MatrixCalculatorTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // isalnum gets the char as unsigned char because a negative value other
                           // than EOF is undefined for it.
                           for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

class MatrixCalculatorWindow : public ::testing::Test {
 protected:
  LinearMethodRestored restored_;
  RecordingHost host_;
};

// "^ Const" with -1 gives exactly what "Inverse" gives.
TEST_F(MatrixCalculatorWindow, PowerMinusOneIsTheInverse) {
  // Both results are formatted text for the same 3x3 matrix, so "^ Const" with -1 and "Inverse"
  // must agree digit for digit, not merely within a tolerance.
  TFLSEinv w(host_);
  w.setText(M::A, "4 7 2\n3 6 1\n2 5 3");
  w.setText(M::B, w.text(M::A));
  w.setConstant("-1");
  w.press("^ Const");
  w.select(M::B);
  w.press("Inverse");
  EXPECT_EQ(w.text(M::A), w.text(M::B));
  EXPECT_TRUE(host_.messages.empty());
}

TEST_F(MatrixCalculatorWindow, ExchangingTwiceRestoresTheTexts) {
  TFLSEinv w(host_);
  // a holds CRLF, a blank line and the unreadable "x", and c is empty. The exchanges must move
  // such text untouched, without parsing it.
  const std::string a = " 1  2 ;\r\n\n3 x\n", b = "5;6\n7;8\n", c = "";
  w.setText(M::A, a);
  w.setText(M::B, b);
  w.setText(M::C, c);
  for (const char* button : {"A<->B", "A<->C", "B<->C"}) {
    w.press(button);
    w.press(button);
    EXPECT_EQ(w.text(M::A), a) << button;
    EXPECT_EQ(w.text(M::B), b) << button;
    EXPECT_EQ(w.text(M::C), c) << button;
  }
}

TEST_F(MatrixCalculatorWindow, CopyHelpAndClose) {
  TFLSEinv w(host_);
  w.setText(M::C, "19 ; 22 ; \n43 ; 50 ; ");
  // "Copy C" hands C's text to the host clipboard unchanged.
  w.press("Copy C");
  EXPECT_EQ(host_.clipboard, "19 ; 22 ; \n43 ; 50 ; ");
  w.press("Help");
  EXPECT_EQ(host_.windows, std::vector<std::string>{"matrix-help"});
  EXPECT_FALSE(w.closeRequested());
  // Help only opens "matrix-help" and leaves closeRequested false. Close sets it.
  w.press("Close");
  EXPECT_TRUE(w.closeRequested());
  EXPECT_FALSE(w.press("Paste"));
}

// The window solves by Gauss elimination whatever the store held before.
TEST_F(MatrixCalculatorWindow, OpeningSelectsGauss) {
  // Jordan is stored first so that the constructor's switch to GaussBackSubstitution can be seen.
  TMathLib::SetParameter(MathParam::LinearMethod, MathParam::GaussJordan);
  TFLSEinv w(host_);
  EXPECT_EQ(TMathLib::Parameter(MathParam::LinearMethod), MathParam::GaussBackSubstitution);
}

// A product of 70000 rows by 70000 columns cannot be held: refused, nothing changed.
TEST_F(MatrixCalculatorWindow, ProductTooLargeForTheMemory) {
  TFLSEinv w(host_);
  std::string column, row;
  // A 70000x1 column times a 1x70000 row would have 70000 * 70000 = 4,900,000,000 entries.
  for (int i = 0; i < 70000; ++i) {
    column += "1\n";
    row += "1 ";
  }
  w.setText(M::A, column);
  w.setText(M::B, row);
  w.setText(M::C, "old");
  w.press("A*B->C");
  // The refusal comes as a message and C keeps "old".
  EXPECT_EQ(host_.messages, std::vector<std::string>{"Not enough memory for the matrix"});
  EXPECT_EQ(w.text(M::C), "old");
}

// Under the system's word (overflow unmasked) an overflow would be a fault; the window
// masks it and reports it like under the UI thread's word.
TEST_F(MatrixCalculatorWindow, OverflowIsReportedUnderAnyControlWord) {
  TFLSEinv w(host_);
  w.setText(M::A, "1e4000");
  w.setText(M::B, "1e4000");
  {
    // The presses run under kNormalControlWord, whose unmasked overflow would otherwise trap.
    const ControlWordScope unmasked(kNormalControlWord);
    w.press("A*B->C");
    // The determinant of the 1x1 matrix 1e4000 is itself in range, so it reaches LD as "1E4000"
    // with no second message. Only the product 1e8000 overflows.
    w.press("Determinant");
    // After both presses the control word still has the bits of kNormalControlWord, so the window
    // puts back the word it found.
    EXPECT_EQ(control_word_bits(read_control_word()), control_word_bits(kNormalControlWord));
  }
  EXPECT_EQ(host_.messages, (std::vector<std::string>{"Floating point overflow"}));
  EXPECT_EQ(w.LD(), "1E4000");
}

// The captions kvtf-cli and the dialog press the buttons by.
TEST_F(MatrixCalculatorWindow, ButtonCaptions) {
  std::vector<std::string_view> captions;
  // buttons() lists the captions in a fixed order, and press matches a caption by its exact text.
  for (const auto& b : TFLSEinv::buttons()) captions.push_back(b.caption);
  EXPECT_EQ(captions, (std::vector<std::string_view>{"A+B->C", "A-B->C", "A+const*B->C", "A*B->C", "LU(A)->B,C",
                                                      "LSE", "Inverse", "Transpose", "* Const", "^ Const",
                                                      "Determinant", "Trace", "A<->B", "A<->C", "B<->C", "Copy C",
                                                      "Close", "Help"}));
}

}  // namespace
}  // namespace kvtf::testing

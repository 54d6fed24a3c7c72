// The parameter store: defaults, the accepted range of every code (an offer outside it
// changes nothing), unknown codes, and the reset by every library object.
#include <cmath>
#include <limits>
#include <stop_token>

#include "tests/numeric/numeric_fixture.h"

namespace kvtf::numeric_testing {
namespace {

using P = long double;
// Values that no range should accept.
constexpr P kNaN = std::numeric_limits<P>::quiet_NaN();
constexpr P kInf = std::numeric_limits<P>::infinity();

// Each known code with its default. The tests also use this table as the list of codes to check
// are untouched.
struct Default {
  int code;
  P value;
};
constexpr Default kDefaults[] = {
    {MathParam::Panels, 100},
    {MathParam::EquationStep, 1e-4L},
    {MathParam::RootAccuracy, 1e-10L},
    {MathParam::LinearMethod, MathParam::GaussBackSubstitution},
    {MathParam::RootMerging, 1e-6L},
    {MathParam::RootFirstDerivative, 0},
    {MathParam::RootSecondDerivative, 0},
    {MathParam::RootDerivativeSource, 113},
};

// Gives 0 for a code not in the table, the value Parameter reads for unknown codes.
P default_of(int code) {
  for (const Default& d : kDefaults) {
    if (d.code == code) return d.value;
  }
  return 0;
}

TEST_F(NumericTest, EveryCodeStartsAtItsDefault) {
  for (const Default& d : kDefaults) EXPECT_EQ(TMathLib::Parameter(d.code), d.value) << d.code;
  for (int unknown : {0, 99, 101, 107, 109, 113, 114, 118, -100}) {
    EXPECT_EQ(TMathLib::Parameter(unknown), 0) << unknown;
  }
}

// stored can differ from value where the store cuts off the fraction toward zero: 12345678.9 gives
// 12345678, -3.7 gives -3, 0.99 gives 0, 114.2 gives 114.
struct Offer {
  int code;
  P value;
  bool accepted;
  P stored;  // what Parameter(code) reads after an accepted offer
};

// 0.1 is the extended 0.1 a register holds after 0.1 was keyed.
const P kTenth = 0.1L;
// One step above and below in long double. EquationStep and RootAccuracy accept 0.1 itself but not
// the step above, so their upper bound is inclusive. RootMerging refuses 0.1 and accepts the step
// below, so its upper bound is exclusive.
const P kAboveTenth = std::nextafter(kTenth, P{1});
const P kBelowTenth = std::nextafter(kTenth, P{0});

// Panels takes only positive whole numbers, and LinearMethod only 104 or 105. The step, accuracy
// and merging codes take only positive values, down to the smallest denormal. The derivative codes
// take any finite value.
const Offer kOffers[] = {
    {MathParam::Panels, 1, true, 1},
    {MathParam::Panels, 30, true, 30},
    {MathParam::Panels, 1e6L, true, 1e6L},
    {MathParam::Panels, 30.5L, false, 0},
    {MathParam::Panels, 0.5L, false, 0},
    {MathParam::Panels, 0, false, 0},
    {MathParam::Panels, -5, false, 0},
    {MathParam::Panels, kNaN, false, 0},
    {MathParam::Panels, kInf, false, 0},
    {MathParam::EquationStep, kTenth, true, kTenth},
    {MathParam::EquationStep, kAboveTenth, false, 0},
    {MathParam::EquationStep, 0.001L, true, 0.001L},
    {MathParam::EquationStep, std::numeric_limits<P>::denorm_min(), true,
     std::numeric_limits<P>::denorm_min()},
    {MathParam::EquationStep, 0, false, 0},
    {MathParam::EquationStep, -0.001L, false, 0},
    {MathParam::EquationStep, kNaN, false, 0},
    {MathParam::RootAccuracy, kTenth, true, kTenth},
    {MathParam::RootAccuracy, kAboveTenth, false, 0},
    {MathParam::RootAccuracy, 1e-12L, true, 1e-12L},
    {MathParam::RootAccuracy, 0, false, 0},
    {MathParam::RootAccuracy, 30, false, 0},
    {MathParam::RootAccuracy, kNaN, false, 0},
    {MathParam::LinearMethod, 104, true, 104},
    {MathParam::LinearMethod, 105, true, 105},
    {MathParam::LinearMethod, 104.5L, false, 0},
    {MathParam::LinearMethod, 103, false, 0},
    {MathParam::LinearMethod, 106, false, 0},
    {MathParam::LinearMethod, kNaN, false, 0},
    {MathParam::RootMerging, kTenth, false, 0},
    {MathParam::RootMerging, kBelowTenth, true, kBelowTenth},
    {MathParam::RootMerging, 1e-3L, true, 1e-3L},
    {MathParam::RootMerging, 0, false, 0},
    {MathParam::RootMerging, -1e-3L, false, 0},
    {MathParam::RootMerging, kNaN, false, 0},
    {MathParam::RootFirstDerivative, 12345678.9L, true, 12345678},
    {MathParam::RootFirstDerivative, -3.7L, true, -3},
    {MathParam::RootFirstDerivative, kNaN, false, 0},
    {MathParam::RootFirstDerivative, kInf, false, 0},
    {MathParam::RootSecondDerivative, 0.99L, true, 0},
    {MathParam::RootSecondDerivative, -kInf, false, 0},
    {MathParam::RootDerivativeSource, 114.2L, true, 114},
    {MathParam::RootDerivativeSource, kNaN, false, 0},
};

TEST_F(NumericTest, AnOfferOutsideItsRangeChangesNothing) {
  for (const Offer& o : kOffers) {
    // A fresh library object per offer resets the store, so an earlier accepted offer cannot make
    // a refused one look accepted.
    TMathLib fresh;
    TMathLib::SetParameter(o.code, o.value);
    // A refused offer must leave the default, since the store was just reset.
    const P expected = o.accepted ? o.stored : default_of(o.code);
    EXPECT_EQ(TMathLib::Parameter(o.code), expected)
        << "code " << o.code << " offered " << static_cast<double>(o.value);
    // An offer, accepted or not, must not move any other code.
    for (const Default& d : kDefaults) {
      if (d.code != o.code) {
        EXPECT_EQ(TMathLib::Parameter(d.code), d.value) << d.code;
      }
    }
  }
}

TEST_F(NumericTest, UnknownCodesAreIgnored) {
  for (int unknown : {101, 107, 0, -1}) {
    // Storing 5 under an unknown code is dropped: it still reads 0 and no known code changes.
    TMathLib::SetParameter(unknown, 5);
    EXPECT_EQ(TMathLib::Parameter(unknown), 0);
  }
  for (const Default& d : kDefaults) EXPECT_EQ(TMathLib::Parameter(d.code), d.value);
}

TEST_F(NumericTest, EveryLibraryObjectResetsTheWholeStore) {
  // Moves every code off its default. The ASSERT confirms each value was accepted and differs, or
  // the reset check after it would prove nothing.
  const auto change_all = [] {
    TMathLib::SetParameter(MathParam::Panels, 7);
    TMathLib::SetParameter(MathParam::EquationStep, 0.05L);
    TMathLib::SetParameter(MathParam::RootAccuracy, 0.05L);
    TMathLib::SetParameter(MathParam::LinearMethod, 104);
    TMathLib::SetParameter(MathParam::RootMerging, 0.05L);
    TMathLib::SetParameter(MathParam::RootFirstDerivative, 1);
    TMathLib::SetParameter(MathParam::RootSecondDerivative, 2);
    TMathLib::SetParameter(MathParam::RootDerivativeSource, 114);
    for (const Default& d : kDefaults) ASSERT_NE(TMathLib::Parameter(d.code), d.value) << d.code;
  };
  change_all();
  { TMathLib plain; }
  for (const Default& d : kDefaults) EXPECT_EQ(TMathLib::Parameter(d.code), d.value) << d.code;
  change_all();
  std::stop_source source;
  { TMathLib with_token(source.get_token()); }
  for (const Default& d : kDefaults) EXPECT_EQ(TMathLib::Parameter(d.code), d.value) << d.code;
}

}  // namespace
}  // namespace kvtf::numeric_testing

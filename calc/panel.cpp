// Start-up texts and colours of the display panel, and the controls' names.
#include "calc/panel.h"

namespace kvtf {
namespace {

// name() reads entry index(c), so each name's position must match its control's index in
// PanelControl.
constexpr std::array<std::string_view, Panel::kCount> kNames{
    "StV", "StFH", "Stdrg", "Stsig", "Stbr", "ST_ST",
    "StA", "StB", "StC", "StD", "StE", "STF", "STG", "StM",
    "StS", "StSy", "StFS", "STFunc", "StFx", "LF",
    "StHrs", "StTime", "StMns"};

}  // namespace

// The value shows " 0." in aqua, the angle mode "rad", the clock "00" ":" "00"; most other
// controls start as blanks in lime.
Panel::Panel() {
  using C = PanelControl;
  set(C::StV, " 0.", PanelColour::Aqua);
  set(C::StFH, " ", PanelColour::Red);
  set(C::Stdrg, "rad", PanelColour::Lime);
  set(C::Stsig, " ", PanelColour::Lime);
  set(C::Stbr, "   ", PanelColour::Lime);
  set(C::ST_ST, "  ", PanelColour::Lime);
  // The eight controls from StA to StM start with a single space in yellow.
  for (C c : {C::StA, C::StB, C::StC, C::StD, C::StE, C::STF, C::STG, C::StM})
    set(c, " ", PanelColour::Yellow);
  set(C::StS, "   ", PanelColour::Lime);
  set(C::StSy, "   ", PanelColour::Lime);
  set(C::StFS, "  ", PanelColour::Lime);
  set(C::STFunc, "  ", PanelColour::LightBlue);
  set(C::StFx, "    ", PanelColour::Lime);
  set(C::LF, "", PanelColour::White);
  set(C::StHrs, "00", PanelColour::Lime);
  set(C::StTime, ":", PanelColour::Lime);
  set(C::StMns, "00", PanelColour::Lime);
}

std::string_view Panel::name(PanelControl c) { return kNames[index(c)]; }

}  // namespace kvtf

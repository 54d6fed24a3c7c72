// The display panel of the main window as plain data: every control's text and font
// colour. The calculator writes it; the window (or kvtf-cli --panel) renders it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kvtf {

enum class PanelControl {
  StV, StFH, Stdrg, Stsig, Stbr, ST_ST,
  StA, StB, StC, StD, StE, STF, STG, StM,
  StS, StSy, StFS, STFunc, StFx, LF,
  StHrs, StTime, StMns,
  Count
};

enum class PanelColour { Aqua, Red, Yellow, LightBlue, White, Black, Lime };

struct PanelField {
  std::string text;  // UTF-8
  PanelColour colour = PanelColour::White;
};

class Panel {
 public:
  Panel();

  const PanelField& operator[](PanelControl c) const { return fields_[index(c)]; }
  const std::string& text(PanelControl c) const { return fields_[index(c)].text; }
  void set(PanelControl c, std::string_view text) { fields_[index(c)].text = std::string(text); }
  void set(PanelControl c, std::string_view text, PanelColour colour) {
    fields_[index(c)] = {std::string(text), colour};
  }
  void set_colour(PanelControl c, PanelColour colour) { fields_[index(c)].colour = colour; }

  static std::string_view name(PanelControl c);
  static constexpr size_t kCount = static_cast<size_t>(PanelControl::Count);

 private:
  static size_t index(PanelControl c) { return static_cast<size_t>(c); }
  std::array<PanelField, kCount> fields_;
};

}  // namespace kvtf

// The function window: the user's definitions, one per line, as text. Save keeps the lines as
// the definition list and registers every definition with the engine, reporting each one
// that does not parse or compile; the calculator then compiles its formula again.
#pragma once

#include <string>
#include <string_view>

#include "calc/tform1.h"
#include "platform/host.h"

namespace kvtf {

class TFuncPC {
 public:
  static constexpr std::string_view kCaption = "Define function";
  static constexpr std::string_view kErrorCaption = "Quorvex error";

  TFuncPC(TForm1& form, Host& host);  // MA from the definition list

  std::string MA;  // lines separated by "\n"

  void Save();

 private:
  TForm1& form_;
  Host& host_;
};

}  // namespace kvtf

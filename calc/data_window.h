// The data window: the calculator's F, Xs and Ys lists and the parameters PA..PG as texts.
// Opening fills the texts; Save stores them back, line by line, reporting what is not a
// number and keeping the rest; Close stores nothing.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "calc/tform1.h"
#include "platform/host.h"

namespace kvtf {

class TFdata {
 public:
  static constexpr std::string_view kCaption = "KVTFS2  ->  Data (F, Xs, Ys)";
  static constexpr int kMaxLines = 1000;  // the most elements a list holds

  enum class Memo { F, Xs, Ys };

  TFdata(TForm1& form, Host& host);

  // The memo texts (lines separated by "\n") and the parameter fields EA..EG.
  std::string MF, MX, MY;
  std::array<std::string, 7> parameters;

  std::string& text(Memo memo) { return memo == Memo::F ? MF : memo == Memo::Xs ? MX : MY; }
  // "F[i]", "Xs[i]" or "Ys[i]": the line of the caret in that memo, from 0.
  const std::string& label(Memo memo) const { return labels_[static_cast<int>(memo)]; }
  void caretAt(Memo memo, int line);

  void Save();

  // The lines of a memo text ("\n" or "\r\n" between them; no line after a final break).
  static std::vector<std::string> Lines(const std::string& text);
  // The text with every blank removed, and with every "," turned into ".".
  static std::string DeleteSpace(std::string_view text);
  static std::string XchPoint(std::string_view text);

 private:
  void saveList(Memo memo);
  void saveParameters();
  void notANumber(const std::string& text);

  TForm1& form_;
  Host& host_;
  std::array<std::string, 3> labels_{"F[0]", "Xs[0]", "Ys[0]"};
};

}  // namespace kvtf

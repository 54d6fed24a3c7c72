/*
 * Edits the definitions as one text: the constructor joins the form's stored list into MA, and
 * Save splits MA into lines, registers each non-empty one, reports every failure and stores the
 * lines back on the form.
 */
#include "calc/function_window.h"

#include <vector>

#include "calc/data_window.h"
#include "calc/function_definition.h"

namespace kvtf {

TFuncPC::TFuncPC(TForm1& form, Host& host) : form_(form), host_(host) {
  for (const std::string& entry : form.definitions()) MA += entry + "\n";
}

void TFuncPC::Save() {
  std::vector<std::string> entries;
  for (const std::string& line : TFdata::Lines(MA)) entries.push_back(TFdata::DeleteSpace(line));
  for (std::string& entry : entries) {
    if (entry.empty()) continue;
    const size_t eq = entry.find('=');
    const bool has_head = eq != std::string::npos && eq > 0;
    const auto definition = has_head ? parse_definition(entry) : std::nullopt;
    if (definition && register_definition(*definition)) continue;
    host_.message_box(kErrorCaption, "Syntax error\r\n\"" + entry + "\"");
    // A failing line without a name before "=" is stored as an empty line.
    if (!has_head) entry.clear();
  }
  form_.storeDefinitions(std::move(entries));
}

}  // namespace kvtf

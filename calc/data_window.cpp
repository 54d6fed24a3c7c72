/*
 * Fills editable texts from the form's F, Xs and Ys lists and its seven parameters, and Save
 * parses those texts back into the form. Each memo is split by Lines, then cleaned by DeleteSpace
 * and, for the data lists, XchPoint, and then read by read_decimal. Any line or parameter that
 * fails to read goes to notANumber, which beeps and shows a message box, and it is then skipped.
 * caretAt touches only the label of its memo.
 */
#include "calc/data_window.h"

#include <vector>

#include "calc/number_text.h"

namespace kvtf {
namespace {

constexpr std::string_view kMemoNames[] = {"F", "Xs", "Ys"};

// Values in the shortest text that reads back to the same value, so that opening the window
// and pressing Save changes nothing.
template <class Values>
std::string numbers_text(const Values& values) {
  std::string text;
  // Every value, the last included, ends with "\n". Lines gives no empty line after a final break,
  // so Save reads back exactly as many values.
  for (long double v : values) text += shortest_text(v) + "\n";
  return text;
}

}  // namespace

TFdata::TFdata(TForm1& form, Host& host) : form_(form), host_(host) {
  for (const std::string& f : form.fList().values()) MF += f + "\n";
  MX = numbers_text(form.xsList().values());
  MY = numbers_text(form.ysList().values());
  for (int i = 0; i < 7; ++i) parameters[i] = shortest_text(form.parameter(i));
}

void TFdata::caretAt(Memo memo, int line) {
  // The memo's enum value indexes kMemoNames, so caretAt(Memo::Xs, 3) sets the label to "Xs[3]".
  labels_[static_cast<int>(memo)] = std::string(kMemoNames[static_cast<int>(memo)]) + "[" + std::to_string(line) + "]";
}

std::vector<std::string> TFdata::Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Each "\n" ends one line: "1\n2\n" gives "1" and "2", while "\n\n" gives two empty lines.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Text after the last break is a line of its own, so "1\n2" also gives "1" and "2". An empty
  // text gives no lines.
  if (start < text.size()) lines.push_back(text.substr(start));
  // This strips the "\r" that a "\r\n" break leaves at the end of a line.
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

std::string TFdata::DeleteSpace(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

std::string TFdata::XchPoint(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ',') c = '.';
  return out;
}

void TFdata::notANumber(const std::string& text) {
  host_.error_beep();
  host_.message_box(kCaption, text);
}

void TFdata::Save() {
  saveList(Memo::F);
  saveList(Memo::Xs);
  saveList(Memo::Ys);
  saveParameters();
}

// Empty lines are skipped (and counted for the line numbers of the messages); a line that
// is not a number is reported and skipped; more than a list holds are reported and dropped.
void TFdata::saveList(Memo memo) {
  const std::string name(kMemoNames[static_cast<int>(memo)]);
  std::vector<std::string> texts;
  std::vector<long double> values;
  int stored = 0, dropped = 0;
  const std::vector<std::string> lines = Lines(text(memo));
  for (size_t i = 0; i < lines.size(); ++i) {
    // Formula lines lose only their blanks and keep their commas. Data lines also have "," turned
    // into ".", so "1,5" reads as 1.5.
    const std::string line = memo == Memo::F ? DeleteSpace(lines[i]) : XchPoint(DeleteSpace(lines[i]));
    if (line.empty()) continue;
    if (memo == Memo::F) {
      if (stored < kMaxLines) texts.push_back(line), ++stored; else ++dropped;
      continue;
    }
    const auto v = read_decimal(line);
    if (!v) {
      // i counts every memo line, empty ones included, so the message names the memo line. With Ys
      // holding "1", "" and "abc", the message reads "Ys[2]".
      notANumber("Not a number:" + name + "[" + std::to_string(i) + "]:    " + line);
      continue;
    }
    // Lines beyond kMaxLines are only counted, and one message after the loop reports how many
    // were dropped.
    if (stored < kMaxLines) values.push_back(*v), ++stored; else ++dropped;
  }
  if (dropped > 0) {
    host_.message_box(kCaption, name + " holds at most " + std::to_string(kMaxLines) + " elements: the last " +
                                    std::to_string(dropped) + " were not stored");
  }
  // The collected list is stored even when every line was empty or rejected.
  if (memo == Memo::F)
    form_.storeFormulaList(texts);
  else
    form_.storeDataList(memo == Memo::Ys, values);
}

void TFdata::saveParameters() {
  for (int i = 0; i < 7; ++i) {
    const std::string text = XchPoint(DeleteSpace(parameters[i]));
    // A parameter that does not read is reported and not stored.
    if (const auto v = read_decimal(text)) {
      form_.storeParameter(i, *v);
    } else {
      // The fields are named by letter here, 'a' + i, so index 0 shows as "a" and index 6 as "g".
      notANumber(std::string("Not a number ") + static_cast<char>('a' + i) + ":   " + text);
    }
  }
}

}  // namespace kvtf

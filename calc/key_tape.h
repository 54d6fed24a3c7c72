// The keys since the last result, in readable form, for the history: the number being
// typed as one word, every other key as the meaning it acted with ("2 + 3 × 4 =").
// A result is carried over and opens the next sequence unless a new number replaces it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvtf {

class KeyTape {
 public:
  // The number being typed, as shown: replaces the word being typed, or begins one.
  void typing(std::string_view shown);
  // A key that acted; `replaces` when it takes the place of the operator before it.
  void key(std::string_view meaning, bool replaces = false);
  // Ends the number being typed: the next digit begins a new word.
  void end_number() { typing_ = false; }
  // Drops the number being typed (clear entry).
  void drop_number();
  // After a result: nothing on the tape but `result`, which opens the next sequence.
  void carry(std::string_view result);
  void clear();

  bool empty() const { return words_.empty() && carried_.empty(); }
  // The words joined by blanks.
  std::string text() const;

 private:
  void take_carried();

  std::vector<std::string> words_;
  bool typing_ = false;  // the last word is the number being typed
  std::string carried_;
};

}  // namespace kvtf

/*
 * Builds the readable key sequence for the history. typing keeps one growing word for the number,
 * key appends a meaning or overwrites the last one, and carry sets a result aside. The next typing
 * or key call puts that result first, and text joins the words with blanks.
 */
#include "calc/key_tape.h"

namespace kvtf {

void KeyTape::typing(std::string_view shown) {
  // While a number is being typed, each new display overwrites the last word, so "1" then "12"
  // leaves the single word "12".
  if (typing_ && !words_.empty()) {
    words_.back() = shown;
    return;
  }
  take_carried();
  words_.emplace_back(shown);
  typing_ = true;
}

void KeyTape::key(std::string_view meaning, bool replaces) {
  take_carried();
  typing_ = false;
  if (replaces && !words_.empty())
    words_.back() = meaning;
  else
    words_.emplace_back(meaning);
}

void KeyTape::drop_number() {
  if (typing_ && !words_.empty()) words_.pop_back();
  typing_ = false;
}

void KeyTape::carry(std::string_view result) {
  words_.clear();
  typing_ = false;
  carried_ = result;
}

void KeyTape::clear() {
  words_.clear();
  typing_ = false;
  carried_.clear();
}

std::string KeyTape::text() const {
  std::string out;
  for (const std::string& w : words_) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// The result opens the sequence that uses it.
void KeyTape::take_carried() {
  if (carried_.empty()) return;
  // The moved-from string is cleared afterwards because its contents are unspecified after the
  // move, and an empty carried_ is what marks "nothing carried".
  words_.insert(words_.begin(), std::move(carried_));
  carried_.clear();
}

}  // namespace kvtf

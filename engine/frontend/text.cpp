// Case folding for names: decodes UTF-8, folds the capitals of the common alphabets and
// encodes again; malformed bytes pass through unchanged.
#include "engine/frontend/text.h"

#include <cstdint>

namespace kvtf::engine {
namespace {

char32_t fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;     // Latin-1
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

void encode(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(fold(b));
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
      const char32_t c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      encode(fold(c), out);
      i += 2;
    } else {
      out += text[i++];  // three- and four-byte sequences have no capitals we fold
    }
  }
  return out;
}

bool same_name(std::string_view a, std::string_view b, bool case_sensitive) {
  if (case_sensitive) return a == b;
  if (a.size() != b.size()) {
    // Folding keeps the byte length for every letter it folds.
    return false;
  }
  return lower(a) == lower(b);
}

}  // namespace kvtf::engine

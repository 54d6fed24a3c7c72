// Conversions between the interface's UTF-16 texts and the engine's UTF-8 texts.
#pragma once

#include <string>
#include <string_view>

namespace kvtf::engine {

std::string to_utf8(std::u16string_view text);
std::u16string to_utf16(std::string_view text);
// A null-terminated UTF-16 text, or "" for a null pointer.
std::string to_utf8(const char16_t* text);

}  // namespace kvtf::engine

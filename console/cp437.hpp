#pragma once
// Code page 437: every one of the 256 codes is a glyph (0-31 and 127 too), never a control byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

char32_t cp437ToUnicode(std::uint8_t code);
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);
void appendUtf8(std::string& out, char32_t ch);
// The bytes appendUtf8 writes for the character.
std::size_t utf8Length(char32_t ch);
std::string cp437ToUtf8(std::string_view bytes);
// Decodes UTF-8 text and maps it to code page 437; nullopt names the first byte offset that is not
// valid UTF-8 or has no glyph in the code page (in *badOffset).
std::optional<std::string> utf8ToCp437(std::string_view text, std::size_t* badOffset = nullptr);

}  // namespace console

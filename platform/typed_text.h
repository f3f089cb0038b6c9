// Typed text split into its characters, which both sides of the platform
// layer need: only the conversion of one character to CP932 is the
// system's own.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/typed_text.h is the platform layer's own; include the headers of platform/ instead"
#endif

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_codepage.h"

namespace kelvane {

// Appends the CP932 form of one whole UTF-8 character (never ASCII) to
// ansi and gives true; false where CP932 lacks it, ansi then as it was.
using CharacterToAnsi = std::function<bool(std::string_view character, std::string& ansi)>;

// The characters of UTF-8 text one by one, as SplitTypedText gives them,
// each character beyond ASCII put into CP932 by toAnsi.
std::vector<TypedCharacter> SplitTypedTextWith(std::string_view text, const CharacterToAnsi& toAnsi);

}  // namespace kelvane

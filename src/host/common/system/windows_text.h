#pragma once
// Text at the Windows seam: the game's strings are UTF-8, Windows's own calls
// take and give UTF-16; and the system's reason for a failure, in its own
// words, as a part of one of the game's sentences. Windows only.

#include <string>
#include <string_view>

namespace host::common::inline system {

// UTF-16 of the UTF-8 `text` (a malformed byte becomes U+FFFD).
std::wstring WideOf(std::string_view text);
// UTF-8 of the UTF-16 `text` (an unpaired surrogate becomes U+FFFD).
std::string Utf8Of(std::wstring_view text);

// The system's text for the error code `error` (GetLastError), without the
// line break and the full stop it ends with, so it ends a sentence of the
// game's as the POSIX reason texts do.
std::string SystemErrorText(unsigned long error);

}  // namespace host::common::system

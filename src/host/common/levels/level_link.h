#pragma once
// A level set as a link (`vormlin --export-link INDEX [--page-url URL]`): the
// set's parcel (level_set.h) deflated at zlib's best level as a raw deflate
// stream and written in base64url after "levels=", the part of a page's
// address after "#", which a browser never sends to a server. The page
// reads it back (src/host/web/page/vormlin-link.js).

#include <string>

#include "console/game_files.h"
#include "host/common/program/result.h"

namespace host::common::inline levels {

inline constexpr const char* LinkFragmentKey = "levels=";

// The part after "#" for the level set of the index at `indexPath`, or,
// with a `pageUrl`, the whole link (the page's address with any part after
// "#" replaced). Sets `link` when done.
Result ExportLink(console::GameFiles& files, const std::string& indexPath, const std::string& pageUrl,
                  std::string& link);

}  // namespace host::common::levels

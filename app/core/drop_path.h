// The path of a dropped file, taken from the text/uri-list that a drag
// source offers.
//
// The path comes back as the file system's own bytes: the URI's percent
// escapes are decoded to bytes here, never through a character set, so that
// a name that is not valid UTF-8 still names its file.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Decodes each %XX escape to its byte; a '%' not followed by two hex digits
// stays as it is.
std::string PercentDecode(std::string_view text);

// The local path of a file: URI ("file:///p", "file://localhost/p",
// "file:/p"), or nothing for any other URI, a file on another host included.
bool LocalPathFromUri(std::string_view uri, std::string& path);

// The first local file of a text/uri-list (lines ended by CR LF or LF,
// comment lines beginning with '#'). False when the list names no local
// file, as a dragged web link does.
bool FirstDroppedPath(std::string_view uriList, std::string& path);

}  // namespace kelvane

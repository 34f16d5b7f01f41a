// Path helpers. '/' is the only separator; an extension is looked for only in
// the last path component, so a dot in a directory name never counts.
#pragma once

#include <string>

namespace quillary {

// Position of the '.' that starts the extension of the last component, or
// std::string::npos when that component has none.
std::string::size_type ExtensionDot(const std::string& path);
// The extension (text after that '.'), or "" when there is none.
std::string Extension(const std::string& path);
// `path` with its extension (from the '.' on) replaced by `dotExt` (".BAK"),
// or with `dotExt` appended when it has none.
std::string ReplaceExtension(const std::string& path, const std::string& dotExt);
// The part after the last '/' ("/a/b/store.cpp" -> "store.cpp").
std::string LastComponent(const std::string& path);
// The last component without its extension ("/a/b/store.cpp" -> "store").
std::string BaseName(const std::string& path);
// The directory part with its trailing '/', or "" for a bare name.
std::string DirectoryOf(const std::string& path);
// An absolute path: a name not starting with '/' gets the current directory
// and '/' in front.
std::string CompletePath(const std::string& name);
// The directory of the running program, with a trailing '/'.
std::string ExecutableDirectory(const char* argv0);

bool FileExists(const std::string& path);

} // namespace quillary

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// How the controller reads folder and file paths: the forms a path takes as a remembered setting, as the name of
// a project, and when two paths are compared as the same folder.
namespace qb {

// The absolute form of a folder path as given (".." kept, links not followed), without a trailing separator;
// an empty path is the current folder.
std::filesystem::path absoluteFolder(const std::filesystem::path& path);

// The last element of the path, trailing separators ignored; "/" for the root.
std::string lastPathComponent(const std::filesystem::path& path);

// A file's name without its last extension ("Episode 3.final.json" gives "Episode 3.final"); a name that only
// begins with a dot has no extension.
std::string nameWithoutExtension(const std::filesystem::path& file);

// Whether the file's last extension is "xlsx" in any letter case.
bool isWorkbookFile(const std::filesystem::path& file);

// `name` without its last 37 user-perceived characters, when it has at least 38 and the last 36 are a UUID.
std::optional<std::string> withoutUuidSuffix(std::string_view name);

} // namespace qb

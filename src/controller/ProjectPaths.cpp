/*
 * Reduces paths to text forms and names without checking that anything exists at them. The
 * extension helpers go through lastPathComponent, which drops trailing slashes first because
 * filename() of "a/b/" is empty.
 */
#include "controller/ProjectPaths.h"

#include "platform/Text.h"
#include "platform/Uuid.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

fs::path withoutTrailingSeparator(fs::path path)
{
    std::string text = path.native();
    // The size check keeps the root: "//" becomes "/", not an empty path.
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

} // namespace

fs::path absoluteFolder(const fs::path& path)
{
    std::error_code error;
    fs::path absolute = path.empty() ? fs::current_path(error) : fs::absolute(path, error);
    // A failed lookup does not throw; the path is kept as given.
    if (error) {
        absolute = path;
    }
    return withoutTrailingSeparator(std::move(absolute));
}

std::string lastPathComponent(const fs::path& path)
{
    const fs::path folder = withoutTrailingSeparator(path);
    if (folder == "/") {
        return "/";
    }
    return folder.filename().string();
}

std::string nameWithoutExtension(const fs::path& file)
{
    return fs::path(lastPathComponent(file)).stem().string();
}

bool isWorkbookFile(const fs::path& file)
{
    return text::asciiLowered(fs::path(lastPathComponent(file)).extension().string()) == ".xlsx";
}

std::optional<std::string> withoutUuidSuffix(std::string_view name)
{
    constexpr std::size_t uuidLength = 36;
    // The UUID, the one character before it, and at least one more.
    const std::vector<std::size_t> boundaries = text::graphemeBoundaries(name);
    const std::size_t characters = boundaries.size() - 1;
    if (characters < uuidLength + 2) {
        return std::nullopt;
    }
    if (!Uuid::parse(name.substr(boundaries[characters - uuidLength]))) {
        return std::nullopt;
    }
    // With 40 characters the UUID starts at boundary 4 and the result ends at boundary 3, so the
    // character between them goes too, whatever it is.
    return std::string(name.substr(0, boundaries[characters - uuidLength - 1]));
}

} // namespace qb

#include "controller/ProjectPaths.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/FileSystem.h"
#include "platform/Uuid.h"

namespace qb {

namespace fs = std::filesystem;

namespace {

fs::path withoutTrailingSeparator(fs::path path)
{
    std::string text = path.native();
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
    if (error) {
        absolute = path;
    }
    return withoutTrailingSeparator(std::move(absolute));
}

fs::path standardizedFolder(const fs::path& path)
{
    return platform::resolvingSymlinks(absoluteFolder(path));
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
    std::string extension = fs::path(lastPathComponent(file)).extension().string();
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension == ".xlsx";
}

std::optional<std::string> withoutUuidSuffix(std::string_view name)
{
    constexpr int uuidLength = 36;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    characters->setText(text);

    // Walk back over the UUID, then the one character before it; at least one more must remain.
    int32_t uuidStart = characters->last();
    for (int i = 0; i < uuidLength && uuidStart != icu::BreakIterator::DONE; ++i) {
        uuidStart = characters->previous();
    }
    if (uuidStart == icu::BreakIterator::DONE || uuidStart == 0) {
        return std::nullopt;
    }
    const int32_t cut = characters->previous();
    if (cut == icu::BreakIterator::DONE || cut == 0) {
        return std::nullopt;
    }

    std::string suffix;
    text.tempSubString(uuidStart).toUTF8String(suffix);
    if (!Uuid::parse(suffix)) {
        return std::nullopt;
    }
    std::string kept;
    text.tempSubString(0, cut).toUTF8String(kept);
    return kept;
}

} // namespace qb

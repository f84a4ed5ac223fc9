// A project's take list and pending-take journal as loading reads them: "manifest.json", then
// "pending-take.json" (the input after its first NUL; none without one), decoded and checked against the
// folder, a journalled take recovered when its audio file exists. The folder holds a fixed script and two audio
// files, "take.wav" and "Take 2.WAV". The program's readers of both files and the value tree must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "Decoders.h"
#include "FuzzSupport.h"
#include "TempFolder.h"
#include "model/BoothError.h"
#include "model/Json.h"
#include "storage/ProjectStore.h"

using namespace qb;

namespace {

// The project folder every run loads, made once.
struct Project {
    test::TempFolder folder;

    Project()
    {
        std::filesystem::create_directory(folder.path() / "Recordings");
        test::writeBytes(folder.path() / "Recordings" / "take.wav", "RIFF");
        test::writeBytes(folder.path() / "Recordings" / "Take 2.WAV", "RIFF");
        test::writeBytes(folder.path() / "scenario.json",
            R"([{"id":"b1","number":"1","english":"One.","russian":"Раз."},)"
            R"({"id":"b2","number":"2","english":"[voice:b2-a]\nA.\n[voice:b2-b]\nB.","russian":""}])");
    }
};

// What a reload must give again: everything the file keeps (dates keep whole seconds only).
auto kept(const std::vector<Take>& takes)
{
    std::vector<std::tuple<Uuid, std::string, std::string, bool>> out;
    for (const Take& take : takes) {
        out.emplace_back(take.id, take.blockID, take.fileName, take.selected);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Project project;
    const std::filesystem::path& root = project.folder.path();
    const auto parts = fuzz::fields(data, size, 2);
    fuzz::compareReaders(
        parts[0], json::readManifest, json::tree::decodeManifest,
        [](const Manifest& manifest) { return json::writeManifest(manifest.takes); },
        [](const Manifest& manifest) { return json::tree::encode(manifest); });
    if (parts.size() > 1) {
        fuzz::compareReaders(parts[1], json::readTake, json::tree::decodeTake, json::writeTake,
            [](const Take& take) { return json::tree::encode(take); });
    }

    test::writeBytes(root / "manifest.json", parts[0]);
    std::error_code ignored;
    if (parts.size() > 1) {
        test::writeBytes(root / "pending-take.json", parts[1]);
    } else {
        std::filesystem::remove(root / "pending-take.json", ignored);
    }

    const ProjectStore store(root);
    ProjectStore::Loaded loaded;
    try {
        loaded = store.load();
    } catch (const BoothError&) {
        return 0;
    } catch (const JsonDecodeError&) {
        return 0;
    }
    // A recovered take is on disk now: loading again finds it listed and no journal.
    const ProjectStore::Loaded again = store.load();
    if (kept(again.takes) != kept(loaded.takes) || std::filesystem::exists(root / "pending-take.json")) {
        std::abort();
    }
    return 0;
}

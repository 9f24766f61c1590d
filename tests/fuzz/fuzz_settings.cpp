// Fuzz entry for the settings-file reader: the input is the file's content. Whatever it
// holds, loading never crashes; a file that loads is written back as a file that loads to
// the same values, and a damaged one is moved aside, never overwritten.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_support.hpp"
#include "platform/services/settings_store.hpp"

namespace {

void writeBytes(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = fuzz::scratchDir() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    writeBytes(dir / "settings.json", data, size);

    plat::SettingsStore store(dir);
    const plat::SettingsLoadResult r = store.load();
    if (r.message.find('\n') != std::string::npos)
        fuzz::violated("the load message is one line", r.message);
    if (r.message.size() > fuzz::kMaxErrorLine)
        fuzz::violated("the load message is a line of readable length", r.message.substr(0, 400));
    if (r.status != plat::SettingsLoadStatus::Ok) {
        if (r.status == plat::SettingsLoadStatus::DamagedMovedAside &&
            fs::exists(dir / "settings.json"))
            fuzz::violated("a damaged file is moved aside", r.message);
        return 0;
    }
    // The store writes what it read (a set of a new key rewrites the whole file).
    if (!store.setInt("fuzz.extra", 1)) fuzz::violated("a set after a good load is written", "");
    plat::SettingsStore again(dir);
    const plat::SettingsLoadResult r2 = again.load();
    if (r2.status != plat::SettingsLoadStatus::Ok)
        fuzz::violated("the written file loads", r2.message + "\n" + store.serialize());
    if (again.serialize() != store.serialize())
        fuzz::violated("the written file reads back as the same values",
                       store.serialize() + "\n---\n" + again.serialize());
    return 0;
}

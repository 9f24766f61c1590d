// Fuzz entry for the input-script parser. Beyond not crashing, a script that parses must
// survive a round trip through the writer: recordings are written with formatScript and
// must replay as the same actions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "platform/script/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plat::ParsedScript first = plat::parseScript(text, "fuzz.txt");
    if (!first.ok()) {
        if (first.error.find('\n') != std::string::npos)
            fuzz::violated("a parse error is one line", first.error);
        if (first.error.size() > fuzz::kMaxErrorLine)
            fuzz::violated("a parse error is a line of readable length",
                           first.error.substr(0, 400));
        return 0;
    }
    const std::string written = plat::formatScript(first.script);
    const plat::ParsedScript second = plat::parseScript(written, "fuzz.txt");
    if (!second.ok()) fuzz::violated("the written script parses", second.error + "\n" + written);
    if (second.script.actions != first.script.actions)
        fuzz::violated("the written script reads back as the same actions", written);
    return 0;
}

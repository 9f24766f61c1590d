// The quick JSON reader against the library's parser: whatever the quick one takes must be
// the library's document to the last number kind, and whatever the library refuses the
// quick one must refuse too (so the error line stays the library's).

#include "platform/core/json_parse.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

// Same values and the same kinds all the way down (1, 1u and 1.0 compare equal as values).
::testing::AssertionResult sameDocument(const json& a, const json& b, const std::string& at = "") {
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << "kinds differ at '" << at << "': " << a.type_name() << " vs " << b.type_name();
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ at " << at;
        for (auto it = a.begin(), jt = b.begin(); it != a.end(); ++it, ++jt) {
            if (it.key() != jt.key())
                return ::testing::AssertionFailure() << "keys differ at '" << at << "'";
            if (auto r = sameDocument(*it, *jt, at + "/" + it.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ at " << at;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = sameDocument(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_number_float()) {
        // Bit for bit: -0.0 and 0.0 differ here.
        const double x = a.get<double>(), y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure() << "numbers differ at '" << at << "'";
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << "values differ at '" << at << "'";
    return ::testing::AssertionSuccess();
}

enum class Expect { Same, GivesUp, Refused };

// Read with the list of "objects" handed over item by item: the items, each read from its
// own bytes and put back in their list, make the whole document. False when the list
// reader gave up.
bool readListed(const std::string& text, json& out, ::testing::AssertionResult& same) {
    std::vector<std::string_view> spans;
    const bool took = plat::parseJsonQuickListed(text, "objects", out, 200,
                                                 [&](std::string_view at) { spans.push_back(at); });
    same = ::testing::AssertionSuccess();
    if (!took || spans.empty()) return took;
    json& list = out["objects"];
    if (!list.is_array() || !list.empty()) {
        same = ::testing::AssertionFailure() << "the list kept its items";
        return true;
    }
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!plat::parseJsonQuickItem(spans[i], list.emplace_back(), 200)) {
            same = ::testing::AssertionFailure() << "item " << i << " not read again";
            return true;
        }
    }
    return true;
}

// The quick reader either gives the library's document or gives up; it never takes text
// the library refuses. Its list mode takes no more than it does, and agrees too.
::testing::AssertionResult agrees(const std::string& text, Expect* seen = nullptr,
                                  bool* listedTook = nullptr) {
    json quick;
    const bool took = plat::parseJsonQuick(text, quick, 200);
    json full;
    bool fullOk = true;
    try {
        full = json::parse(text);
    } catch (const json::exception&) {
        fullOk = false;
    }
    if (seen) *seen = !fullOk ? Expect::Refused : took ? Expect::Same : Expect::GivesUp;
    if (took && !fullOk)
        return ::testing::AssertionFailure() << "took what the library refuses: " << text;
    json listed;
    auto listedSame = ::testing::AssertionSuccess();
    const bool tookListed = readListed(text, listed, listedSame);
    if (listedTook) *listedTook = tookListed;
    if (tookListed && !took)
        return ::testing::AssertionFailure() << "the list mode took more: " << text;
    const auto once = text.find("\"objects\"");
    const bool namedTwice =
        once != std::string::npos && text.find("\"objects\"", once + 1) != std::string::npos;
    if (took && !tookListed && !namedTwice)
        return ::testing::AssertionFailure() << "the list mode took less: " << text;
    if (!listedSame) return listedSame << " in " << text;
    if (tookListed)
        if (auto r = sameDocument(listed, full); !r) return r << " (list mode) in " << text;
    if (took) return sameDocument(quick, full);
    return ::testing::AssertionSuccess();
}

struct Case {
    const char* text;
    Expect expect;
};

TEST(JsonParse, TakesWhatItKnowsAndLeavesTheRestToTheLibrary) {
    const Case cases[] = {
        {R"({"a": 1, "b": -2, "c": 2.5, "d": [true, false, null], "e": "x"})", Expect::Same},
        {R"( [0, -0, -0.0, 1e3, 1E-3, 2.5e+2, 18446744073709551615, -9223372036854775808] )",
         Expect::Same},
        {R"({"k": 1, "k": 2})", Expect::Same},  // the last one wins
        {R"({"z": {}, "y": [], "x": [[]], "w": ""})", Expect::Same},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80\"", Expect::Same},
        {R"("tab\t quote\" slash\/ back\\ nl\n")", Expect::Same},
        {R"("\u00e9")", Expect::GivesUp},
        {"\xEF\xBB\xBF{}", Expect::GivesUp},        // byte order mark
        {"18446744073709551616", Expect::GivesUp},  // beyond 64 bits: a double
        {"-9223372036854775809", Expect::GivesUp},
        {"1e-400", Expect::GivesUp},
        {"", Expect::Refused},
        {"  ", Expect::Refused},
        {"{", Expect::Refused},
        {R"({"a" 1})", Expect::Refused},
        {R"({"a": 1,})", Expect::Refused},
        {"[1,]", Expect::Refused},
        {"[1 2]", Expect::Refused},
        {"{} {}", Expect::Refused},
        {"01", Expect::Refused},
        {"1.", Expect::Refused},
        {".5", Expect::Refused},
        {"+1", Expect::Refused},
        {"-", Expect::Refused},
        {"1e", Expect::Refused},
        {"1e999", Expect::Refused},
        {"tru", Expect::Refused},
        {"nul", Expect::Refused},
        {"\"open", Expect::Refused},
        {"\"a\x01\"", Expect::Refused},
        {R"("\x")", Expect::Refused},
        {"\"\xC0\xAF\"", Expect::Refused},          // overlong
        {"\"\xED\xA0\x80\"", Expect::Refused},      // a surrogate
        {"\"\xF4\x90\x80\x80\"", Expect::Refused},  // beyond U+10FFFF
        {"\"\xE2\x82\"", Expect::Refused},          // cut short
        {"// comment\n{}", Expect::Refused},
    };
    for (const Case& c : cases) {
        Expect seen{};
        EXPECT_TRUE(agrees(c.text, &seen)) << c.text;
        EXPECT_EQ(seen, c.expect) << c.text;
    }
    // Nesting at the file readers' limit is taken; one level more is left to the depth check.
    for (int depth : {200, 201}) {
        const std::string text = std::string(depth, '[') + std::string(depth, ']');
        Expect seen{};
        EXPECT_TRUE(agrees(text, &seen));
        EXPECT_EQ(seen, depth == 200 ? Expect::Same : Expect::GivesUp) << depth;
    }
    // The library stops reading at a NUL byte, whatever follows; the quick one leaves that
    // to it.
    for (const std::string& text : {std::string("[1]\0", 4), std::string("[1] \0 x", 6)}) {
        Expect seen{};
        EXPECT_TRUE(agrees(text, &seen));
        EXPECT_EQ(seen, Expect::GivesUp);
    }
}

// The list mode on the shapes a scene file's top can take.
TEST(JsonParse, ListModeHandsOverTheItemsOfTheTopList) {
    const std::string deep = std::string(198, '[') + std::string(198, ']');
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {R"({"objects": [1, {"a": [2, {"b": null}]}, "x", []], "other": {"objects": [3]}})", true},
        {R"( { "objects" : [ ] } )", true},
        {R"({"objects": 5, "more": [1]})", true},
        {R"({})", true},
        {R"([{"objects": [1]}])", true},  // not an object at the top: nothing listed
        {R"("objects")", true},
        {R"({"objects": [1], "objects": [2]})", false},  // the library says which one wins
        {R"({"objects": [)" + deep + "]}", true},        // items at the depth limit
        {R"({"objects": [[)" + deep + "]]}", false},     // one level more
        {R"({"objects": [1,]})", false},
        {R"({"objects": [1] x})", false},
    };
    for (const auto& c : cases) {
        bool took = false;
        EXPECT_TRUE(agrees(c.text, nullptr, &took)) << c.text;
        EXPECT_EQ(took, c.taken) << c.text;
    }
}

// Every one-byte change of a scene-like text, read both ways.
TEST(JsonParse, AgreesWithTheLibraryOnEveryOneByteChange) {
    const std::string base =
        R"({"objects": [{"name": "Crate", "tag": "g", "position": [1.5, -2, 3e1],)"
        R"( "active": false, "components": [{"type": "Box", "hp": 12, "label": "b\"x\u00e9"}],)"
        R"( "children": [{"name": "P\u00e9", "scale": [0.5, 0.5, 0.5]}, {}]}, null, true]})";
    const std::string edits[] = {
        "\"", "\\", "{", "}",    "[",    "]",    ",", ":", "0", "-",
        "e",  ".",  " ", "\x01", "\xC3", "\xFF", "n", "/", "",  std::string(1, '\0')};
    for (std::size_t i = 0; i < base.size(); ++i)
        for (const std::string& e : edits) {
            std::string text = base;
            text.replace(i, 1, e);
            ASSERT_TRUE(agrees(text)) << "byte " << i << " -> '" << e << "'";
        }
}

// The game's own files and the fuzzers' seeds: the quick reader takes each valid one whole.
TEST(JsonParse, ReadsTheGamesFilesAsTheLibraryDoes) {
    const char* root = std::getenv("BK_SOURCE_DIR");
    const std::filesystem::path src(root ? root : BK_SOURCE_DIR);
    for (const char* dir : {"data", "tests/fuzz"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(src / dir)) {
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            Expect seen{};
            bool listed = false;
            EXPECT_TRUE(agrees(ss.str(), &seen, &listed)) << e.path();
            if (std::string(dir) == "data") {
                EXPECT_EQ(seen, Expect::Same) << e.path() << " was left to the library";
                EXPECT_TRUE(listed) << e.path() << " was not read in list mode";
            }
        }
    }
}

}  // namespace

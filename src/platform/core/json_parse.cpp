#include "platform/core/json_parse.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace plat {

namespace {

using json = nlohmann::json;
using ListedItem = std::function<void(std::string_view)>;

// The methods that read a value expect p_ on its first character and leave it just past the last
// one. After false the cursor stays where reading stopped and scratch_ may hold leftovers, so a
// reader serves one text and is then dropped.
class QuickReader {
public:
    QuickReader(std::string_view text, int maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    bool document(json& out) {
        skipSpace();
        // The root starts at depth 0 and a container adds one, so with maxDepth 1 "[1]" is read
        // and "[[1]]" is refused.
        if (!value<true>(out, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

    // One value read as if it lay `depth` levels deep in a document.
    bool valueAt(json& out, int depth) {
        skipSpace();
        if (!value<true>(out, depth)) return false;
        skipSpace();
        return p_ == end_;
    }

    // A document whose items of the array under the top-level key `key` go to `item`.
    bool listed(json& out, std::string_view key, const ListedItem& item) {
        skipSpace();
        // Without an object at the root there is no key to look for, so the document is built
        // whole and item is not called.
        if (p_ == end_ || *p_ != '{') return document(out);
        // The loop below does the work of object() for the root, so it needs the same depth check:
        // the root is level 1.
        if (maxDepth_ < 1) return false;
        ++p_;
        out = json::object();
        auto& members = *out.get_ptr<json::object_t*>();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            skipSpace();
            return p_ == end_;
        }
        std::string name;
        bool seen = false;
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"' || !string<true>(name)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            json v;
            if (name == key) {
                if (seen) return false;  // which one wins is the library's business
                seen = true;
                // Items go out before the rest of the text is checked, so item may already have
                // run when the result is false, and the caller has to be ready to discard what it
                // gathered. A listed key that holds something other than an array is built like
                // the other members.
                if (p_ != end_ && *p_ == '[') {
                    if (!items(v, item)) return false;
                } else if (!value<true>(v, 1)) {
                    return false;
                }
            } else if (!value<true>(v, 1)) {
                return false;
            }
            members.insert_or_assign(std::move(name), std::move(v));
            // name was moved from, and string() appends, so it has to start empty again.
            name.clear();
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            skipSpace();
            return p_ == end_;
        }
    }

private:
    // The array at p_, two levels deep, its items checked and handed over one by one as the
    // bytes they span; `out` stays empty.
    bool items(json& out, const ListedItem& item) {
        // The root object is level 1 and this array level 2, the depth that parseJsonQuickItem
        // gives valueAt.
        constexpr int depth = 2;
        if (depth > maxDepth_) return false;
        ++p_;  // '['
        out = json::array();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            const char* start = p_;
            json unused;
            if (!value<false>(unused, depth)) return false;
            // The view points into the text being read and covers the item from its first
            // character to its last, without the space around it.
            item(std::string_view(start, static_cast<std::size_t>(p_ - start)));
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return true;
        }
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::memcmp(p_, word.data(), word.size()) != 0)
            return false;
        p_ += word.size();
        return true;
    }

    // `Keep`: the value is built in `out`; otherwise it is only checked (out untouched), with
    // the same verdict.
    template <bool Keep>
    bool value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return object<Keep>(out, depth + 1);
            case '[':
                return array<Keep>(out, depth + 1);
            case '"': {
                std::string s;
                if (!string<Keep>(s)) return false;
                if constexpr (Keep) out = std::move(s);
                return true;
            }
            case 't':
                if (!literal("true")) return false;
                if constexpr (Keep) out = true;
                return true;
            case 'f':
                if (!literal("false")) return false;
                if constexpr (Keep) out = false;
                return true;
            case 'n':
                if (!literal("null")) return false;
                if constexpr (Keep) out = nullptr;
                return true;
            default:
                // Other characters go to number(), which refuses them unless they are a minus or a
                // digit; this also catches the ']' after the trailing comma in "[1,]".
                return number<Keep>(out);
        }
    }

    template <bool Keep>
    bool object(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;  // '{'
        json::object_t* members = nullptr;
        if constexpr (Keep) {
            out = json::object();
            members = out.get_ptr<json::object_t*>();
        }
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            skipSpace();
            // A comma leads back here, so in {"a":1,} the '}' is found where a quote is needed and
            // the object is refused.
            if (p_ == end_ || *p_ != '"' || !string<Keep>(key)) return false;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            json v;
            if (!value<Keep>(v, depth)) return false;
            if constexpr (Keep) {
                members->insert_or_assign(std::move(key), std::move(v));  // the last one wins
                key.clear();
            }
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return true;
        }
    }

    template <bool Keep>
    bool array(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;  // '['
        if constexpr (Keep) out = json::array();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        if constexpr (!Keep) {
            for (;;) {
                skipSpace();
                json unused;
                if (!value<false>(unused, depth)) return false;
                skipSpace();
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    continue;
                }
                if (*p_ != ']') return false;
                ++p_;
                return true;
            }
        }
        // The items gather in a list kept for this depth, then move into an array of their
        // exact size: one block per array instead of one per doubling.
        if (scratch_.size() <= static_cast<std::size_t>(depth)) scratch_.resize(depth + 1);
        for (;;) {
            skipSpace();
            // Deeper arrays may resize scratch_ while item is being filled. That moves the inner
            // lists, but a moved vector keeps its buffer, so item stays valid; deeper arrays also
            // add to the list of their own depth, not to this one.
            json& item = scratch_[depth].emplace_back();
            if (!value<true>(item, depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            break;
        }
        // Looked up only now, since a reference to the list itself taken before the loop could
        // dangle after a resize.
        auto& gathered = scratch_[depth];
        auto& items = *out.get_ptr<json::array_t*>();
        items.reserve(gathered.size());
        for (auto& v : gathered) items.push_back(std::move(v));
        // Clearing keeps the capacity for the next array at this depth, which must find the list
        // empty.
        gathered.clear();
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes at p_ (RFC 3629, as the library
    // checks it); advances past it.
    bool utf8() {
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        const auto in = [](unsigned char c, unsigned lo, unsigned hi) {
            return c >= lo && c <= hi;
        };
        const std::ptrdiff_t left = end_ - p_;
        const unsigned char c = byte(0);
        int n = 0;
        unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
        // The first byte sets the length and the range of the second. The narrowed ranges shut out
        // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4). For E2 82
        // AC, n is 3 and both 82 and AC lie in 80..BF, so p_ moves by 3.
        if (in(c, 0xC2, 0xDF)) {
            n = 2;
        } else if (c == 0xE0) {
            n = 3, lo = 0xA0;
        } else if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF)) {
            n = 3;
        } else if (c == 0xED) {
            n = 3, hi = 0x9F;
        } else if (c == 0xF0) {
            n = 4, lo = 0x90;
        } else if (in(c, 0xF1, 0xF3)) {
            n = 4;
        } else if (c == 0xF4) {
            n = 4, hi = 0x8F;
        } else {
            return false;
        }
        // The length is tested first, so that no byte past the end is read.
        if (left < n || !in(byte(1), lo, hi)) return false;
        for (int i = 2; i < n; ++i)
            if (!in(byte(i), 0x80, 0xBF)) return false;
        p_ += n;
        return true;
    }

    template <bool Keep>
    bool string(std::string& out) {
        ++p_;  // '"'
        for (;;) {
            // Plain ASCII is copied as one run; the loop stops at a quote, a backslash, a control
            // character, a byte of 0x80 or more, or the end.
            const char* run = p_;
            while (p_ != end_ && static_cast<unsigned char>(*p_) >= 0x20 && *p_ != '"' &&
                   *p_ != '\\' && static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            if constexpr (Keep) out.append(run, p_);
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;  // a control character must be escaped
            if (c >= 0x80) {
                const char* start = p_;
                if (!utf8()) return false;
                if constexpr (Keep) out.append(start, p_);
                continue;
            }
            // A backslash.
            if (end_ - p_ < 2) return false;
            const char u = unescaped(p_[1]);
            if (u == 0) return false;  // \u and bad escapes: the library's
            if constexpr (Keep) out += u;
            p_ += 2;
        }
    }

    // The character a backslash and `e` stand for; 0 for \u and bad escapes.
    static char unescaped(char e) {
        switch (e) {
            case '"':
            case '\\':
            case '/':
                return e;
            case 'b':
                return '\b';
            case 'f':
                return '\f';
            case 'n':
                return '\n';
            case 'r':
                return '\r';
            case 't':
                return '\t';
            default:
                return 0;
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    template <bool Keep>
    bool number(json& out) {
        const char* start = p_;
        bool negative = false;
        if (p_ != end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !digit(*p_)) return false;
        // A leading 0 ends the whole part: in "01" the 1 is left for the caller, which finds no
        // comma, bracket or end there and refuses the text.
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (integral) {
            // The library keeps a whole number unsigned unless it has a minus.
            if (negative) {
                std::int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec != std::errc() || r.ptr != p_) return false;
                if constexpr (Keep) out = v;
            } else {
                std::uint64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                // A number too large for 64 bits, such as 18446744073709551616, is refused here
                // rather than turned into a double.
                if (r.ec != std::errc() || r.ptr != p_) return false;
                if constexpr (Keep) out = v;
            }
            return true;
        }
        double v = 0;
        auto r = std::from_chars(start, p_, v);
        // "1e999" does not fit a double, so from_chars reports an error and the number is refused.
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(v)) return false;
        if constexpr (Keep) out = v;
        return true;
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    // One list for each depth, since an outer array is still gathering while an inner one fills.
    std::vector<std::vector<json>> scratch_;  // by depth
};

}  // namespace

bool parseJsonQuick(std::string_view text, nlohmann::json& out, int maxDepth) {
    QuickReader r(text, maxDepth);
    // Built apart, so that out keeps its old value when the text is refused.
    nlohmann::json doc;
    if (!r.document(doc)) return false;
    out = std::move(doc);
    return true;
}

bool parseJsonQuickListed(std::string_view text, std::string_view listKey, nlohmann::json& out,
                          int maxDepth, const ListedItem& item) {
    QuickReader r(text, maxDepth);
    nlohmann::json doc;
    if (!r.listed(doc, listKey, item)) return false;
    out = std::move(doc);
    return true;
}

bool parseJsonQuickItem(std::string_view itemText, nlohmann::json& out, int maxDepth) {
    QuickReader r(itemText, maxDepth);
    nlohmann::json v;
    // An item sits two levels down, in the root object and its list. With maxDepth 3, the item
    // "[1]" opens level 3 and is read, while "[[1]]" would open level 4 and is refused.
    if (!r.valueAt(v, 2)) return false;
    out = std::move(v);
    return true;
}

}  // namespace plat

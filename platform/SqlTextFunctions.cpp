#include "platform/SqlTextFunctions.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

constexpr int kAbsent = std::numeric_limits<int>::max();
constexpr int kTrimStart = 1;
constexpr int kTrimEnd = 2;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

bool isLead(unsigned char byte)
{
    return byte >= 0xc0;
}

// The characters of a trim set as the engine splits them: a byte below 0xc0
// alone, or a byte from 0xc0 up with all continuation bytes after it. Each
// keeps the place of its first appearance in the set: where characters of
// different lengths match at one place of a text (only in malformed UTF-8),
// the engine takes the one that comes first in the set.
class TrimSet
{
public:
    explicit TrimSet(std::string_view set)
    {
        m_single.fill(kAbsent);
        m_places.push_back(kAbsent); // the root of the longer characters
        int place = 0;
        for (size_t at = 0; at < set.size(); ++place) {
            const size_t start = at++;
            if (isLead(static_cast<unsigned char>(set[start])))
                while (at < set.size() && isContinuation(static_cast<unsigned char>(set[at])))
                    ++at;
            add(set.substr(start, at - start), place);
        }
    }

    // The place of the one-byte character byte, or kAbsent.
    int single(unsigned char byte) const { return m_single[byte]; }

    // Calls found(length, place) for each character of two bytes or more
    // that text starts with, shortest first. Costs no more than the lead
    // byte and the continuation bytes after it.
    template <typename Found> void matchesAt(const unsigned char* text, size_t length, Found&& found) const
    {
        int node = 0;
        for (size_t depth = 0; depth < length; ++depth) {
            const auto child = m_children.find(key(node, text[depth]));
            if (child == m_children.end())
                return;
            node = child->second;
            if (m_places[node] != kAbsent)
                found(depth + 1, m_places[node]);
        }
    }

private:
    static std::uint64_t key(int node, unsigned char byte) { return (std::uint64_t(node) << 8) | byte; }

    void add(std::string_view character, int place)
    {
        if (character.size() == 1) {
            int& known = m_single[static_cast<unsigned char>(character[0])];
            known = std::min(known, place);
            return;
        }
        int node = 0;
        for (const char byte : character) {
            const auto [child, added]
                = m_children.try_emplace(key(node, static_cast<unsigned char>(byte)), int(m_places.size()));
            if (added)
                m_places.push_back(kAbsent);
            node = child->second;
        }
        m_places[node] = std::min(m_places[node], place);
    }

    std::array<int, 256> m_single;
    // A trie of the characters of two bytes or more: (node, byte) -> node.
    std::unordered_map<std::uint64_t, int> m_children;
    // Per node, the place of the character that ends there, or kAbsent.
    std::vector<int> m_places;
};

// Drops characters of the set from the start of text for as long as one
// matches there.
void trimStart(const TrimSet& set, const unsigned char*& text, size_t& length)
{
    while (length > 0) {
        int best = set.single(text[0]);
        size_t taken = 1;
        if (isLead(text[0]))
            set.matchesAt(text, length, [&](size_t matched, int place) {
                if (place < best) {
                    best = place;
                    taken = matched;
                }
            });
        if (best == kAbsent)
            return;
        text += taken;
        length -= taken;
    }
}

// Drops characters of the set from the end of text. Only two characters can
// match at the end: its last byte, and the lead byte before the trailing
// continuation bytes together with them. The trie is walked once along each
// such run, however many of its bytes are dropped one at a time.
void trimEnd(const TrimSet& set, const unsigned char* text, size_t& length)
{
    std::vector<int> placeOfLength; // of the character starting at the run's lead
    while (length > 0) {
        size_t run = 0;
        while (run < length && isContinuation(text[length - 1 - run]))
            ++run;
        const bool led = run < length && isLead(text[length - 1 - run]);
        const size_t lead = length - 1 - run;
        placeOfLength.assign(run + 2, kAbsent);
        if (led)
            set.matchesAt(
                text + lead, length - lead, [&](size_t matched, int place) { placeOfLength[matched] = place; });
        for (;;) {
            const int lastByte = set.single(text[length - 1]);
            const int whole = led ? placeOfLength[length - lead] : kAbsent;
            if (lastByte == kAbsent && whole == kAbsent)
                return;
            if (whole < lastByte) {
                length = lead;
                break;
            }
            --length;
            if (length == 0 || !isContinuation(text[length]))
                break; // the byte dropped began the run: look at what is before it
        }
    }
}

void trimFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return; // NULL
    const auto* text = sqlite3_value_text(argv[0]);
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    size_t length = size_t(sqlite3_value_bytes(argv[0]));
    const char* characters = " ";
    if (argc == 2) {
        characters = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (!characters) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    try {
        const TrimSet set { std::string_view(characters) }; // up to the first NUL, as the engine reads it
        const int ends = int(reinterpret_cast<std::intptr_t>(sqlite3_user_data(context)));
        if (ends & kTrimStart)
            trimStart(set, text, length);
        if (ends & kTrimEnd)
            trimEnd(set, text, length);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_text64(
        context, reinterpret_cast<const char*>(text), sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

int registerTrimFunctions(sqlite3* db)
{
    const struct {
        const char* name;
        int ends;
    } functions[] = { { "trim", kTrimStart | kTrimEnd }, { "ltrim", kTrimStart }, { "rtrim", kTrimEnd } };
    for (const auto& function : functions)
        for (const int arguments : { 1, 2 }) {
            const int rc = sqlite3_create_function_v2(db, function.name, arguments,
                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                reinterpret_cast<void*>(std::intptr_t(function.ends)), trimFunction, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                return rc;
        }
    return SQLITE_OK;
}

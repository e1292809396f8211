/*
 * Checks the embedded word list and the passphrases built from it. The list is pinned by size,
 * ends and a SHA-256 over its words in order, because a drawn index stands for a word only as long
 * as that order holds. One parameterized test takes passphrases from the system generator apart
 * and checks the pieces; another feeds scripted draws and expects an exact text. The first covers
 * the rules for any draw, the second the order in which draws are used.
 */
#include "core/crypto/generator/passphrase.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/case_name.h"
#include "core/testing/fake_random.h"

namespace tarvek::embedded {
extern const std::string_view portuguese_words;
}

namespace tarvek::core {
namespace {

// EXPECT is used because a failing ASSERT returns without a value, which does not compile in a
// function returning a string. SHA-256 sets `length` to 32, so the result has 64 hex digits, the
// high half of each byte first.
std::string sha256_hex(std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr), 1);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 0x0F];
    }
    return hex;
}

// The last word has no line end, so 2047 separators of 2 bytes account for 4094 of the 17717
// bytes.
TEST(PassphraseWords, EmbeddedTextIsTheCrlfJoinedList) {
    EXPECT_EQ(embedded::portuguese_words.size(), 17717u);
    EXPECT_TRUE(embedded::portuguese_words.starts_with("abacate\r\nabaixo\r\n"));
    EXPECT_TRUE(embedded::portuguese_words.ends_with("\r\nzumbido"));
}

TEST(PassphraseWords, AreThe2048DistinctPortugueseBip39Words) {
    const auto& words = passphrase_words();
    ASSERT_EQ(words.size(), 2048u);
    EXPECT_EQ(words.front(), "abacate");
    EXPECT_EQ(words.back(), "zumbido");
    std::string joined;
    for (const auto word : words) {
        EXPECT_GE(word.size(), 4u) << word;
        EXPECT_LE(word.size(), 8u) << word;
        // Also catches a carriage return left on a word by the splitting.
        EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos) << word;
        // The hash is taken over the words with a line feed after each one, the last included, so
        // it differs from a hash of the embedded CRLF text.
        joined.append(word).append("\n");
    }
    EXPECT_EQ(std::set<std::string_view>(words.begin(), words.end()).size(), 2048u);
    EXPECT_EQ(sha256_hex(joined), "2685e9c194c82ae67e10ba59d9ea5345a23dc093e92276fc5361f6667d79cd3f");
}

TEST(PassphraseWords, FirstUseFromManyThreadsBuildsOneList) {
    std::vector<const std::vector<std::string_view>*> seen(8);
    std::vector<std::thread> threads;
    // `seen` has its full size before the first thread starts, and each thread writes only its own
    // element, so no lock is needed. `i` is captured by value because the loop goes on changing
    // it.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &passphrase_words(); });
    // Joining comes before the comparison; reading `seen` earlier would race with the writes.
    for (auto& t : threads) t.join();
    for (const auto* list : seen) EXPECT_EQ(list, seen.front());
}

PassphraseOptions make(std::uint64_t words, std::string separator, bool capitalize, bool number, bool symbol) {
    return {.word_count = words, .separator = std::move(separator), .capitalize = capitalize,
            .include_number = number, .include_symbol = symbol};
}

struct ShapeCase {
    std::string_view name;
    PassphraseOptions options;
    // The number of words expected in the text, which differs from `word_count` when that is below
    // 2.
    std::size_t words;
};

class BuildPassphraseShape : public ::testing::TestWithParam<ShapeCase> {};

// Takes the passphrase apart by the rules and checks each piece.
TEST_P(BuildPassphraseShape, HoldsForEveryDraw) {
    const auto& c = GetParam();
    const auto& o = c.options;
    const auto& list = passphrase_words();
    const std::set<std::string_view> known(list.begin(), list.end());
    // The text is taken apart from its end, in reverse order of building: symbol, number, the
    // separator before the number, then the words. Taking the number first would find the symbol
    // in its place.
    for (int round = 0; round < 100; ++round) {
        std::string text = build_passphrase(o);
        const std::string original = text;
        if (o.include_symbol) {
            ASSERT_FALSE(text.empty());
            ASSERT_NE(std::string_view("!@#$%&*+-=").find(text.back()), std::string_view::npos) << original;
            text.pop_back();
        }
        if (o.include_number) {
            ASSERT_GE(text.size(), 2u) << original;
            const std::string digits = text.substr(text.size() - 2);
            ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << original;
            const int number = std::stoi(digits);
            ASSERT_GE(number, 10) << original;
            ASSERT_LE(number, 98) << original;
            text.resize(text.size() - 2);
            ASSERT_TRUE(text.ends_with(o.separator)) << original;
            // With an empty separator ends_with holds trivially and this resize changes nothing.
            text.resize(text.size() - o.separator.size());
        }
        std::vector<std::string> words;
        if (o.separator.empty()) {
            // Run together: cut at each capital (only checkable with capitals).
            ASSERT_TRUE(o.capitalize);
            for (const char ch : text) {
                if (ch >= 'A' && ch <= 'Z') words.emplace_back();
                // Guards back() below: text that does not start with a capital would otherwise
                // reach it with no word opened.
                ASSERT_FALSE(words.empty()) << original;
                words.back() += ch;
            }
        } else {
            // Cutting at the separator works because the words are plain letters and contain none
            // of the separators used in the table.
            std::size_t start = 0;
            for (;;) {
                const std::size_t at = text.find(o.separator, start);
                words.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
                if (at == std::string::npos) break;
                start = at + o.separator.size();
            }
        }
        ASSERT_EQ(words.size(), c.words) << original;
        // Taken by copy, as the first letter is put back to lower case for the lookup in `known`.
        for (std::string word : words) {
            if (o.capitalize) {
                ASSERT_TRUE(word[0] >= 'A' && word[0] <= 'Z') << original;
                word[0] = static_cast<char>(word[0] - 'A' + 'a');
            }
            ASSERT_TRUE(known.contains(word)) << original;
        }
    }
}

// A row with an empty separator must set `capitalize`, since the capitals are then the only sign
// of where a word starts.
const ShapeCase kShapeCases[] = {
    {"zero_words_gives_two", make(0, "-", false, false, false), 2},
    {"one_word_gives_two", make(1, "-", false, false, false), 2},
    {"two_words", make(2, " ", false, false, false), 2},
    {"four_words", make(4, ".", false, false, false), 4},
    {"page_settings", make(4, "-", true, true, true), 4},
    {"symbol_follows_last_word", make(3, "-", false, false, true), 3},
    {"multi_byte_separator", make(5, " · ", true, true, false), 5},
    {"empty_separator_runs_together", make(3, "", true, true, true), 3},
};
INSTANTIATE_TEST_SUITE_P(All, BuildPassphraseShape, ::testing::ValuesIn(kShapeCases), core::testing::case_name);

struct ScriptCase {
    std::string_view name;
    PassphraseOptions options;
    std::vector<std::uint32_t> draws;
    std::string_view expected;
};

class BuildPassphraseScripted : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BuildPassphraseScripted, FollowsTheDrawOrder) {
    const auto& c = GetParam();
    auto source = testing::FakeRandom::scripted_draws(c.draws);
    EXPECT_EQ(build_passphrase(c.options, source), c.expected);
    // The text alone would not show draws left over, for instance when a draw meant to be rejected
    // was accepted for the same word.
    EXPECT_TRUE(source.exhausted()) << "used " << source.used() << " of " << c.draws.size() << " draws";
}

// For 2048 words the index is the draw shifted right by 21, and a draw with bit 20 set is
// rejected. So 0x00200000 gives word 1, 0xFFE00000 gives word 2047, and 0x00100000 is drawn again.
const ScriptCase kScriptCases[] = {
    // Words 0, (a rejected draw), 1000 and 2047; number index 88 gives 98; symbol index 5 is "&".
    {"words_number_symbol",
     make(3, "-", true, true, true),
     {0x00000000, 0x00100000, 0x7D000000, 0xFFE00000, 0xFD1FA3F5, 0x80000000},
     "Abacate-Hormonal-Zumbido-98&"},
    {"lowest_number_no_symbol", make(0, "+", false, true, false), {0x00000000, 0x00200000, 0x00000000},
     "abacate+abaixo+10"},
    {"empty_separator", make(2, "", false, true, true), {0xFFE00000, 0x00000000, 0x00000000, 0x00000000},
     "zumbidoabacate10!"},
};
INSTANTIATE_TEST_SUITE_P(All, BuildPassphraseScripted, ::testing::ValuesIn(kScriptCases), core::testing::case_name);

}  // namespace
}  // namespace tarvek::core

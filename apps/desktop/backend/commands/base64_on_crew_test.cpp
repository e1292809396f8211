#include "apps/desktop/backend/commands/base64_on_crew.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base64.h"

namespace tarvek::backend {
namespace {

// Long texts, valid and spoilt at the places where parts meet or end: the crew gives what one thread gives.
TEST(Base64DecodeOnCrew, DecodesAndRefusesAsOneThreadDoes) {
    std::vector<std::uint8_t> bytes(600'001);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131);
    const std::string text = core::base64_encode(bytes);
    std::vector<std::string> texts{text, text.substr(0, text.size() - 4)};
    // The crew of four cuts the text into four parts of this many characters.
    const std::size_t part = (text.size() / 4 + 3) / 4 * 4;
    for (const std::size_t at : {std::size_t{0}, part - 1, part, text.size() / 2, text.size() - 1}) {
        for (const char spoilt : {'=', '-', '\n'}) {
            std::string bad = text;
            bad[at] = spoilt;
            texts.push_back(std::move(bad));
        }
    }
    texts.push_back(text + "====");
    TaskCrew crew(4);
    for (const std::string& candidate : texts) {
        core::SecretBuffer alone;
        const bool decoded = core::base64_decode_into(candidate, alone);
        core::SecretBuffer shared("left from before");
        EXPECT_EQ(base64_decode_on(crew, candidate, shared), decoded);
        EXPECT_EQ(shared.view(), alone.view());
    }
}

}  // namespace
}  // namespace tarvek::backend

// Strict standard base64, as the sealed tokens, the knowledge packs and the update signatures
// read it: one text for each byte string, anything else refused.

#include "services/crypto.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vantrel {
namespace {

TEST(CryptoBase64, DecodesOnlyTheOneStandardSpelling) {
    struct Case {
        std::string_view text;
        bool readable;
        std::string_view bytes;
    };
    const Case cases[] = {
        {"", true, ""},
        {"QUI=", true, "AB"},
        {"QUJD", true, "ABC"},
        {"QQ==", true, "A"},
        {"+/+/", true, "\xFB\xFF\xBF"},
        {"QUJD=", false, ""},   // a length that is no multiple of four
        {"QUI", false, ""},     // padding left out
        {"Q===", false, ""},    // one symbol cannot make a byte
        {"QR==", false, ""},    // leftover bits set: a second spelling of "A"
        {"QU=I", false, ""},    // padding inside
        {"QU I", false, ""},    // whitespace
        {"QUI-", false, ""},    // the URL alphabet
    };
    for (const auto& c : cases) {
        const auto decoded = crypto::base64_decode(c.text);
        EXPECT_EQ(decoded.has_value(), c.readable) << c.text;
        if (decoded && c.readable) {
            EXPECT_EQ(*decoded, c.bytes) << c.text;
        }
    }
    using namespace std::string_view_literals;
    for (std::string_view bytes : {""sv, "A"sv, "AB"sv, "ABC"sv, "\0\xFF\x10"sv})
        EXPECT_EQ(crypto::base64_decode(crypto::base64_encode(bytes)), std::string(bytes));
}

}  // namespace
}  // namespace vantrel

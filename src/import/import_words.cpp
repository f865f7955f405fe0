/*
 * Recognises the words of headers and cells by comparing them with fixed lists. Some tests walk
 * the runs of letters in a text, so a word counts wherever it stands; others compare the whole
 * trimmed cell or only its start. Text is lower-cased before it meets a list, usually after a cut
 * or a length test, so that a very long cell costs little. The functions ending in `_of_lower`
 * skip that step and rely on the caller to have done it.
 */
#include "import/import_words.hpp"

#include <algorithm>
#include <string>

#include "import/text_rules.hpp"

namespace vantrel::import {

namespace {

// The length in bytes of the letter at `at` of text in lower case: 1 for an ASCII letter, 2 for a
// Latin letter beyond ASCII (U+00C0 to U+024F but the signs × and ÷: "é", "ü", "ñ"), 0 for
// anything else (a digit, a blank, a no-break space, punctuation).
std::size_t letter_at(std::string_view text, std::size_t at) {
    // Reads UTF-8 bytes directly: "é" is C3 A9, a lead byte in range with a continuation byte
    // after it, and so gives 2. A lead byte at the very end of the text gives 0, so the second
    // byte is never read past the end.
    const auto c = static_cast<unsigned char>(text[at]);
    if (c >= 'a' && c <= 'z') return 1;
    if (c < 0xC3 || c > 0xC9 || at + 1 >= text.size()) return 0;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if ((next & 0xC0) != 0x80) return 0;
    // These are the second bytes of × (C3 97) and ÷ (C3 B7), which sit among the letters.
    if (c == 0xC3 && (next == 0x97 || next == 0xB7)) return 0;
    return 2;
}

// Calls `visit` with each run of letters of text already in lower case, until it returns true.
template <typename Visit>
bool any_word_of_lower(std::string_view lower, Visit visit) {
    std::size_t at = 0;
    while (at < lower.size()) {
        std::size_t end = at;
        for (std::size_t n; end < lower.size() && (n = letter_at(lower, end)) > 0;) end += n;
        if (end != at && visit(lower.substr(at, end - at))) return true;
        // After a word the walk goes on from its end; anything else is passed a byte at a time, so
        // the loop always advances. "part-paid" visits "part", then "paid".
        at = end == at ? at + 1 : end;
    }
    return false;
}

// Calls `visit` with each run of letters of the lower-cased text until it returns true.
template <typename Visit>
bool any_word_of(std::string_view text, Visit visit) {
    // The views given to `visit` point into the lower-cased temporary, which is gone after this
    // statement: a visitor must copy any word it wants to keep.
    return any_word_of_lower(lower_case(text.substr(0, 256)), visit);
}

}  // namespace

static_assert(std::is_sorted(kHeaderWords.begin(), kHeaderWords.end()), "kHeaderWords is searched in byte order");

bool is_header_word(std::string_view word) {
    return std::binary_search(kHeaderWords.begin(), kHeaderWords.end(), word);
}

// Works in two passes: the first breaks the header at separators, changes of case and digits, the
// second parts words that were run together. "invoiceTotal2" gives "invoice", "total", "2". The
// letters keep their case until `flush`, because the breaks are found by comparing cases.
std::vector<std::string> header_words(std::string_view header) {
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) words.push_back(lower_case(word));
        word.clear();
    };
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        // Bytes beyond ASCII belong to the word and never start a new one, so the two bytes of an
        // "é" stay together.
        const bool high = static_cast<unsigned char>(c) >= 0x80;
        if (!(lower(c) || upper(c) || digit(c) || high)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const char prev = word.back();
            const bool camel = lower(prev) && upper(c);
            // "IDNumber": the last capital of a run starts the next word.
            const bool acronym_end = upper(prev) && upper(c) && i + 1 < header.size() && lower(header[i + 1]);
            const bool digits_meet = digit(prev) != digit(c) && !high && static_cast<unsigned char>(prev) < 0x80;
            if (camel || acronym_end || digits_meet) flush();
        }
        word.push_back(c);
    }
    flush();
    // Joined words written in one case: "lineitem", "TOTALAMOUNT", "debitamount".
    std::vector<std::string> out;
    // A word is parted only if it is long enough, is not itself a known word, and both halves are
    // known. The shortest first half that fits wins, and the halves are not parted again.
    for (auto& w : words) {
        bool split = false;
        if (w.size() >= kJoinedWordLength && !is_header_word(w)) {
            for (std::size_t cut = kJoinedPartLength; cut + kJoinedPartLength <= w.size(); ++cut) {
                const std::string_view a(w.data(), cut), b(w.data() + cut, w.size() - cut);
                if (is_header_word(a) && is_header_word(b)) {
                    out.emplace_back(a);
                    out.emplace_back(b);
                    split = true;
                    break;
                }
            }
        }
        if (!split) out.push_back(std::move(w));
    }
    return out;
}

// A sentence needs enough words, more than half of them starting with a small letter, and an
// ending or mark from the lists. The small letters keep out names and titles: with six words,
// three small ones are too few and four suffice. Only pieces starting with an ASCII letter count
// as words.
bool is_sentence_cell(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    std::size_t words = 0, lower = 0;
    for (std::size_t at = 0; at < t.size();) {
        const auto start = t.find_first_not_of(' ', at);
        if (start == t.npos) break;
        const char c = t[start];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            ++words;
            if (c >= 'a' && c <= 'z') ++lower;
        }
        // After the last word `find` gives `npos`; the minimum turns it into the text's length,
        // which ends the loop.
        at = std::min(t.find(' ', start), t.size());
    }
    if (words < kSentenceWords || lower * 2 <= words) return false;
    return std::any_of(kSentenceEnds.begin(), kSentenceEnds.end(), [&](std::string_view e) { return t.ends_with(e); }) ||
           std::any_of(kSentenceMarks.begin(), kSentenceMarks.end(),
                       [&](std::string_view m) { return t.find(m) != t.npos; });
}

std::optional<PaymentMeaning> payment_meaning(std::string_view status) {
    return payment_meaning_of_lower(lower_case(status.substr(0, 256)));
}

// When several listed words occur, the meaning declared earliest in `PaymentMeaning` wins,
// whatever their order in the text, so reordering that enum changes results. The walk ends at
// `not_made`, which no later word can then replace.
std::optional<PaymentMeaning> payment_meaning_of_lower(std::string_view status) {
    std::optional<PaymentMeaning> meaning;
    any_word_of_lower(status, [&](std::string_view word) {
        const auto it = std::find_if(kPaymentWords.begin(), kPaymentWords.end(),
                                     [&](const PaymentWord& w) { return w.word == word; });
        if (it != kPaymentWords.end() && (!meaning || it->meaning < *meaning)) meaning = it->meaning;
        return meaning == PaymentMeaning::not_made;
    });
    return meaning;
}

// The walk cannot stop at the refund word, since a word for a part may still follow and overrules
// it.
bool refunded_in_full(std::string_view status) {
    bool refunded = false, part = false;
    any_word_of(status, [&](std::string_view word) {
        if (word == kRefundedWord) refunded = true;
        if (std::find(kPartWords.begin(), kPartWords.end(), word) != kPartWords.end()) part = true;
        return part;
    });
    return refunded && !part;
}

// Expects letters, then optional separators, then a digit: "INV-0042" is looked up as "inv". At
// most 16 letters are read, so a longer word meets another letter where the digit should be and
// fails.
bool document_prefixed(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    std::size_t i = 0;
    while (i < t.size() && i < 16 && ((t[i] >= 'a' && t[i] <= 'z') || (t[i] >= 'A' && t[i] <= 'Z'))) ++i;
    const std::string letters = lower_case(t.substr(0, i));
    while (i < t.size() && (t[i] == '-' || t[i] == ' ' || t[i] == '#' || t[i] == '/')) ++i;
    if (i >= t.size() || t[i] < '0' || t[i] > '9') return false;
    return std::find(kDocumentPrefixes.begin(), kDocumentPrefixes.end(), letters) != kDocumentPrefixes.end();
}

std::optional<BalanceImpact> balance_impact(std::string_view cell) {
    return balance_impact_of_lower(lower_case(trim_unicode(cell).substr(0, 16)));
}

// The whole cell must equal a listed word; a longer text that merely contains one gives nothing.
std::optional<BalanceImpact> balance_impact_of_lower(std::string_view cell) {
    for (const auto& w : kImpactWords)
        if (w.word == cell) return w.impact;
    for (const auto& w : kAmountMarks)
        if (w.word == cell) return w.impact;
    return std::nullopt;
}

std::optional<BalanceImpact> amount_mark(std::string_view letters) {
    if (letters.size() != 2) return std::nullopt;
    // Setting bit 0x20 lower-cases an ASCII letter ('D', 0x44, becomes 'd', 0x64) and leaves a
    // small one alone. It holds for letters only, which is what the caller must pass.
    const std::string lower{static_cast<char>(letters[0] | 0x20), static_cast<char>(letters[1] | 0x20)};
    for (const auto& w : kAmountMarks)
        if (w.word == lower) return w.impact;
    return std::nullopt;
}

std::optional<AccountClass> account_class(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    // No class is named in more than a few words: longer text costs no lower-casing.
    if (t.empty() || t.size() > 40) return std::nullopt;
    // Kept in a variable because `last` points into it after the walk is over.
    const std::string lower = lower_case(t);
    std::string_view last;
    std::size_t words = 0;
    // Visits every word, both to count them and to end on the last, which alone decides: "Other
    // Current Assets" is looked up as "assets".
    any_word_of_lower(lower, [&](std::string_view word) {
        last = word;
        ++words;
        return false;
    });
    if (words == 0 || words > 4) return std::nullopt;
    for (const auto& w : kAccountClassWords)
        if (w.word == last) return w.account_class;
    return std::nullopt;
}

bool is_placeholder_cell(std::string_view cell) {
    const std::string_view t = trim_unicode(cell);
    // No placeholder is longer than this: longer text costs no lower-casing.
    if (t.size() > 16) return false;
    // Every placeholder is ASCII: ASCII text is held against them as it is, in any letter case.
    if (std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::any_of(kPlaceholders.begin(), kPlaceholders.end(), [&](std::string_view word) {
            return word.size() == t.size() && std::equal(t.begin(), t.end(), word.begin(), [](char a, char b) {
                       // Only the cell's letters are lowered here, so the listed words must be in
                       // lower case themselves.
                       return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + ('a' - 'A')) : a) == b;
                   });
        });
    const std::string lower = lower_case(t);
    return std::find(kPlaceholders.begin(), kPlaceholders.end(), lower) != kPlaceholders.end();
}

bool is_summary_label(std::string_view cell) {
    bool first = true, summary = false;
    // The first word decides: "Total:" and "Grand Total" are labels, "Totally Tea" is not.
    any_word_of(cell, [&](std::string_view word) {
        // Digits and signs are no words, so "2024 Total" is judged by "total". "Totally" is one
        // run of letters and is compared whole.
        if (first) summary = std::find(kSummaryWords.begin(), kSummaryWords.end(), word) != kSummaryWords.end();
        first = false;
        return true;
    });
    return summary;
}

}  // namespace vantrel::import

/*
 * Checks how typed text becomes a full-text query. Each word or quoted phrase turns into a quoted
 * string, so operators inside it are plain text. The last one gets a star, making it a prefix,
 * unless a space or closing quote has ended it.
 */
#include <gtest/gtest.h>

#include "storage/history/search_query.h"

namespace quillo::history {
namespace {

TEST(HistorySearchQuery, WordsAndPhrasesBecomeQuotedStrings) {
    struct Case {
        const char* typed;
        const char* query;
    };
    for (const Case& c : {
             // Input with nothing to search for gives an empty query, and a quote inside a word
             // splits it in two.
             Case{"hello", "\"hello\"*"},
             Case{"hello ", "\"hello\""},
             Case{"good morning", "\"good\" \"morning\"*"},
             Case{"\"good morning\"", "\"good morning\""},
             Case{"\"good morn", "\"good morn\"*"},
             Case{"say \"hi there\" now", "\"say\" \"hi there\" \"now\"*"},
             Case{"a\"b", "\"a\" \"b\"*"},
             Case{"text:x", "\"text:x\"*"},
             Case{"NEAR(a", "\"NEAR(a\"*"},
             Case{"* - ^ \"\"", ""},
             Case{"  ", ""},
             Case{"привет", "\"привет\"*"},
         }) {
        EXPECT_EQ(FullTextQueryFor(c.typed), c.query) << c.typed;
    }
}

}  // namespace
}  // namespace quillo::history

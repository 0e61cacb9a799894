/*
 * Puts small CSV tables, one header and one row each, through LocalizationManager and checks which
 * complaints TranslationProblems returns for them. The table is static state shared by the whole
 * program, so each case clears it before reading its own text. The second test runs the same check
 * on the table that Read loads, and reports each problem found as a failure of its own.
 */
#include "app/game/text_check.h"

#include "core/localization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hd::app {
namespace {

// Fixes the column order for the rows below: the key, then English, then the six languages
// compared with it.
constexpr const char* kHeader = "Key,English,Russian,Deutsch,Italiano,Francais,Espanol,Portugues\n";

TEST(TranslationCheck, FindsEachKindOfUntranslatedRow) {
    struct Case {
        const char* what;
        const char* row;
        const char* problem;  // a part of the one message expected; null for none
    };
    const Case cases[] = {
        {"a translated row", "A,Day {0},День {0},Tag {0},Giorno {0},Jour {0},Día {0},Dia {0}", nullptr},
        {"an empty cell", "A,Bag,Сумка,Tasche,,Sac,Bolsa,Saco", "no Italiano text"},
        {"a short row", "A,Bag,Сумка,Tasche,Borsa,Sac,Bolsa", "no Portugues text"},
        {"a lost placeholder", "A,Day {0},День,Tag {0},Giorno {0},Jour {0},Día {0},Dia {0}", "Russian has other placeholders"},
        {"a renumbered placeholder", "A,{0}/{1},{0}/{1},{1}/{2},{0}/{1},{0}/{1},{0}/{1},{0}/{1}", "Deutsch has other placeholders"},
        {"formatted placeholders count by number",
         "A,{0:00}:{1:00},{0:00}:{1:00},{0}:{1},{0:00}:{1:00},{0:00}:{1:00},{0:00}:{1:00},{0:00}:{1:00}", nullptr},
        {"braces that are no placeholder", "A,{x} of {},{x} из {},{x} von {},{x} di {},{x} de {},{x} de {},{x} de {}",
         nullptr},
        {"German left in English", "A,Bag,Сумка,Bag,Borsa,Sac,Bolsa,Saco", "in Deutsch is the English text"},
        {"Russian left in English", "A,Bag,Bag,Tasche,Borsa,Sac,Bolsa,Saco", "in Russian is the English text"},
        {"a word German shares", "A,Online,Онлайн,Online,Online,En ligne,En línea,Online", nullptr},
        {"a word German shares is still Russian's to translate", "A,Online,Online,Online,Online,En ligne,En línea,Online",
         "in Russian is the English text"},
        {"a language's own name", "Language.Deutsch,Deutsch,Deutsch,Deutsch,Deutsch,Deutsch,Deutsch,Deutsch", nullptr},
        {"numbers alone", "A,3 / 5,3 / 5,3 / 5,3 / 5,3 / 5,3 / 5,3 / 5", nullptr},
        {"other languages may keep English", "A,Bag,Сумка,Tasche,Bag,Bag,Bag,Bag", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalizationManager::Clear();
        // A row with seven cells after the key fills the table; the "short row" case has six, so
        // Portugues is left without text.
        LocalizationManager::ReadText(std::string(kHeader) + c.row + "\n");
        const std::vector<std::string> problems = TranslationProblems();
        if (!c.problem) {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        // Exactly one problem is required, so a row that sets off a second, unrelated complaint
        // fails too.
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "none" : problems.back());
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
    LocalizationManager::Clear();
}

TEST(TranslationCheck, TheGameTableIsTranslatedThroughout) {
    LocalizationManager::Clear();
    LocalizationManager::Read();
    // An empty table would have no problems to list and would pass the checks below, so loading is
    // asserted first.
    ASSERT_FALSE(LocalizationManager::Dictionary().empty());
    EXPECT_TRUE(LocalizationManager::Problems().empty()) << LocalizationManager::Problems().front();
    for (const std::string& problem : TranslationProblems()) ADD_FAILURE() << problem;
    LocalizationManager::Clear();
}

}  // namespace
}  // namespace hd::app

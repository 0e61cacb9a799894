/*
 * Runs ParseCsv over two tables of short texts: one pairs valid input with the expected rows, the
 * other pairs broken quoting with the exact error message. The parser takes the whole text and a
 * source name, which it puts in front of the line number in its errors.
 */
#include "platform/resources/detail/csv.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using Rows = std::vector<std::vector<std::string>>;

TEST(Csv, SplitsRowsAndFields) {
    struct Case {
        const char* name;
        std::string text;
        Rows expected;
    };
    // A quote is special only at the start of a field, and line breaks inside quotes are kept as
    // they are. Separators are counted strictly: ",x,," has three commas and so gives four fields.
    const Case cases[] = {
        {"plain",
         "key,English,Russian\nhello,Hello,Privet\n",
         {{"key", "English", "Russian"}, {"hello", "Hello", "Privet"}}},
        {"no final newline", "a,b", {{"a", "b"}}},
        {"crlf", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"empty fields", ",x,,\n", {{"", "x", "", ""}}},
        {"quoted comma", "k,\"one, two\"\n", {{"k", "one, two"}}},
        {"doubled quote", "k,\"say \"\"hi\"\"\"\n", {{"k", "say \"hi\""}}},
        {"quoted newline", "k,\"line1\nline2\"\nnext,row\n", {{"k", "line1\nline2"}, {"next", "row"}}},
        {"quoted crlf kept", "k,\"a\r\nb\"\r\n", {{"k", "a\r\nb"}}},
        {"empty quoted", "\"\",\"\"\n", {{"", ""}}},
        {"quote inside unquoted", "5\" pipe,x\n", {{"5\" pipe", "x"}}},
        {"blank lines skipped", "a\n\n\r\nb\n", {{"a"}, {"b"}}},
        {"byte-order mark", "\xEF\xBB\xBFkey,English\n", {{"key", "English"}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        auto rows = resources::detail::ParseCsv(c.text, "test.csv");
        ASSERT_TRUE(rows) << c.name << ": " << rows.error();
        EXPECT_EQ(*rows, c.expected) << c.name;
    }
}

TEST(Csv, MalformedQuotesNameSourceAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"a,b\nc,\"open\nstill open", "test.csv:2: quoted field is never closed"},
        {"a\n\"closed\"junk,b\n", "test.csv:2: unexpected text after a closing quote"},
        {"\"multi\nline\"x\n", "test.csv:2: unexpected text after a closing quote"},
    };
    for (const Case& c : cases) {
        auto rows = resources::detail::ParseCsv(c.text, "test.csv");
        ASSERT_FALSE(rows) << c.text;
        EXPECT_EQ(rows.error(), c.message);
    }
}

}  // namespace
}  // namespace hd

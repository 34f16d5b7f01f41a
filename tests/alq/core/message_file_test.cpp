/*
 * Checks how a message file is read into texts that are looked up by token, and what the loader
 * prints and returns when records are wrong. The loader returns 0 for a complete file, 1 when it
 * cannot be opened, 2 for too many definitions and 3 for too few. Looking up a token without a
 * text gives the token back, which is how the tests tell a missing text from a loaded one. The
 * loaded texts are shared by the whole program, so each test must leave them unloaded.
 */
#include "alq/core/message_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using quillary::test::TempDir;
using quillary::test::WriteFile;

namespace {

// Records for the first `count` tokens, each with the text "T<token>".
std::string Records(std::size_t count) {
    std::string s;
    // The leading T makes each text differ from its token, so that a loaded text cannot be
    // mistaken for the fallback. The count must not exceed MESSAGE_TOKEN_COUNT.
    for (std::size_t i = 0; i < count; ++i)
        s += std::string(TokenList[i]) + " \"T" + TokenList[i] + "\"\n";
    return s;
}

class MessageFileTest : public ::testing::Test {
  protected:
    void TearDown() override { ShUnloadMessageFile(); }
    // Each call overwrites the same file and replaces the captured output, so check `printed`
    // before loading again.
    int Load(const std::string& content) {
        WriteFile(dir.File("q.msg"), content);
        testing::internal::CaptureStdout();
        int rc = ShLoadMessageFile(dir.File("q.msg").c_str());
        printed = testing::internal::GetCapturedStdout();
        return rc;
    }
    TempDir dir;
    std::string printed;
};

TEST_F(MessageFileTest, TokenListHasTheKnownTokensInOrder) {
    EXPECT_STREQ(TokenList[0], "NotFound");
    EXPECT_STREQ(TokenList[60], "Help0");
    EXPECT_STREQ(TokenList[83], "Help23");
    EXPECT_STREQ(TokenList[84], "ErrDONE");
    EXPECT_STREQ(TokenList[195], "Exit");
    // Each pair is compared once. A token listed twice would make it unclear which entry a search
    // should return.
    for (std::size_t i = 0; i < MESSAGE_TOKEN_COUNT; ++i)
        for (std::size_t j = i + 1; j < MESSAGE_TOKEN_COUNT; ++j)
            ASSERT_STRNE(TokenList[i], TokenList[j]);
}

TEST_F(MessageFileTest, ExactCountWithCommentsLoads) {
    // There are exactly 196 records, so a comment or blank line counted as a definition would turn
    // the result into 2.
    EXPECT_EQ(Load("# a comment\n\n   \t# indented comment\n" + Records(196)), 0);
    EXPECT_EQ(printed, "");
    EXPECT_STREQ(ShGetMessage("Processing"), "TProcessing");
    EXPECT_STREQ(ShGetMessage("Exit"), "TExit");
}

TEST_F(MessageFileTest, TooFewAndTooMany) {
    EXPECT_EQ(Load(Records(195)), 3);
    EXPECT_NE(printed.find("Not enough definitions in message file"), std::string::npos);
    // The records that were there are still used.
    EXPECT_STREQ(ShGetMessage("NotFound"), "TNotFound");
    // Exit is the last token and so the one that 195 records leave out.
    EXPECT_STREQ(ShGetMessage("Exit"), "Exit");

    // The extra record repeats a known token, which shows that repeats count towards the total.
    EXPECT_EQ(Load(Records(196) + "Exit \"again\"\n"), 2);
    EXPECT_NE(printed.find("Too many definitions in message file"), std::string::npos);
}

TEST_F(MessageFileTest, RecordRules) {
    struct Case {
        const char* line;
        const char* token;
        const char* text;   // expected text afterwards
        const char* report; // expected rejection, or "" when accepted
    };
    // Blanks before the token, and words between it and the opening quote or after the closing
    // one, are skipped; the token must match in case. The third case also shows that a load drops
    // earlier texts: Processing had one from the first case and is back to its token.
    const Case cases[] = {
        {"\t\tProcessing \"Working on\" trailing words\n", "Processing", "Working on", ""},
        {"Completed\t  x \"Done in\"\n", "Completed", "Done in", ""},
        {"processing \"lower case\"\n", "Processing", "Processing",
         "Message file record contains unrecognised message token\n"},
        {"Secs no quotes\n", "Secs", "Secs",
         "Cannot find opening \" for message text in message file record\n"},
        {"Secs \"open only\n", "Secs", "Secs",
         "Cannot find closing \" for message text in message file record\n"},
        {"Secs\n", "Secs", "Secs",
         "Cannot find opening \" for message text in message file record\n"},
        {"Secs \"dos line\"\r\n", "Secs", "dos line", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // One record is always too few, so the result is 3 even when the record itself is
        // accepted.
        EXPECT_EQ(Load(c.line), 3);
        EXPECT_STREQ(ShGetMessage(c.token), c.text);
        if (*c.report) {
            std::string record = c.line;
            // The report quotes the record without its line end and leading blanks, so the
            // expected text is trimmed likewise. It must come first in the output, ahead of the
            // complaint about the count.
            record.erase(record.find_last_not_of("\r\n") + 1);
            record.erase(0, record.find_first_not_of(" \t"));
            EXPECT_EQ(printed.rfind(c.report + record + "\n\n", 0), 0u) << printed;
        } else {
            EXPECT_EQ(printed.find("message file record"), std::string::npos) << printed;
        }
    }
}

TEST_F(MessageFileTest, LongLineIsReadAsTwoRecords) {
    // 119 characters per read: the rest of a 200-character line is a record
    // of its own, and here an unrecognised one.
    std::string line = "Processing \"" + std::string(100, 'a') + "\"";
    // The quoted part ends at character 113, inside the first read, so its text is kept. That read
    // also takes six of the b's as trailing words, and the other 81 form the second record.
    line += std::string(200 - line.size(), 'b');
    EXPECT_EQ(Load(line + "\n"), 3);
    EXPECT_EQ(printed.rfind("Message file record contains unrecognised message token\n", 0), 0u);
    EXPECT_STREQ(ShGetMessage("Processing"), std::string(100, 'a').c_str());
}

TEST_F(MessageFileTest, MissingFileLeavesTokensShown) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShLoadMessageFile(dir.File("none.msg").c_str()), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unable to open message file"),
              std::string::npos);
    const char* token = "BadWrite";
    // This compares pointers, not characters: the caller gets back the very pointer it passed in.
    EXPECT_EQ(ShGetMessage(token), token);
}

TEST_F(MessageFileTest, TokenSearchGivesTheProgramsOwnCopy) {
    // A std::string has its own storage. A literal might share its address with the table's entry,
    // and the pointer comparison below would then mean nothing.
    std::string mine = "ErrCHAN";
    const char* own = TokenSearch(mine.c_str());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, mine.c_str());
    EXPECT_STREQ(own, "ErrCHAN");
    // Every token is found as the program's own copy, from a copy of it.
    for (const char* token : TokenList) {
        const std::string copy = token;
        EXPECT_EQ(TokenSearch(copy.c_str()), token) << token;
    }
    // Near misses: case, a prefix, one character more, and no token.
    for (const char* stranger : {"ErrChan", "ErrCHA", "ErrCHANs", "Err", "", "zzz", "AAA"})
        EXPECT_EQ(TokenSearch(stranger), nullptr) << stranger;
}

TEST(ShippedMessageFile, HasEveryTokenAndSeverityLetters) {
    std::string path = std::string(QUILLARY_BIN_DIR) + "/quillary.msg";
    testing::internal::CaptureStdout();
    EXPECT_EQ(ShLoadMessageFile(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const char* token : TokenList) {
        const char* text = ShGetMessage(token);
        // A pointer comparison again: getting the same pointer back would mean that the shipped
        // file has no text for this token.
        EXPECT_NE(text, token) << token;
        if (std::strncmp(token, "Err", 3) == 0) {
            EXPECT_TRUE(std::strchr("IEW", text[0]) && text[1] == ' ') << token << ": " << text;
        }
    }
    ShUnloadMessageFile();
}

} // namespace

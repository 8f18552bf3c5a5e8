/*
 * Checks both directions of the device protocol: texts that parsing must accept or refuse, and the
 * state text built from hand-filled news. The first test runs a table through parseDeviceMessage
 * and compares nothing but acceptance, then looks inside one parsed join. The second builds the
 * state twice from the same news and roster, changing just the player number.
 */
#include "quiz/class/device_messages.hpp"

#include <gtest/gtest.h>

namespace quiz {
namespace {

TEST(DeviceMessages, OnlyWellFormedMessagesOfAKnownKindPass) {
    const struct {
        std::string text;
        bool passes;
    } cases[] = {
        {R"({"t":"join","code":"1234","player":2,"name":"Anna"})", true},
        {R"({"t":"join","code":"1234","player":"3"})", true},
        {R"({"t":"resume","token":"00ff"})", true},
        {R"({"t":"key","key":"a"})", true},
        {R"({"t":"cell","cell":20})", true},
        {R"({"t":"join","code":"1234","player":4,"name":"Anna"})", false},
        {R"({"t":"join","code":"1234","name":"Anna"})", false},
        {R"({"t":"cell","cell":0})", false},
        {R"({"t":"cell","cell":-1})", false},
        {R"({"t":"cell","cell":7.5})", false},
        {R"({"t":"key"})", false},
        {R"({"t":"key","key":"a","key":"b"})", false},
        {R"({"t":"key","key":["a"]})", false},
        {R"({"t":"key","key":"a","more":"x"})", false},
        {R"({"t":"hello"})", false},
        {R"({"key":"a"})", false},
        {R"("key")", false},
        {R"([{"t":"key","key":"a"}])", false},
        {R"({"t":"key","key":"a"} trailing)", false},
        {"{", false},
        {"", false},
        {R"({"t":"key","key":")" + std::string(1100, 'a') + R"("})", false},
    };
    // The text is cut for the failure output because the last row holds 1100 letters, which puts
    // it over the 1024 bytes of MaxDeviceMessageBytes.
    for (const auto& c : cases) EXPECT_EQ(parseDeviceMessage(c.text).has_value(), c.passes) << c.text.substr(0, 80);
    const auto join = parseDeviceMessage(R"({"t":"join","code":"0042","player":1,"name":"Zo\u00eb"})");
    ASSERT_TRUE(join.has_value());
    EXPECT_EQ(std::get<JoinMessage>(*join).code, "0042");
    EXPECT_EQ(std::get<JoinMessage>(*join).name, "Zo\xC3\xAB");
}

TEST(DeviceMessages, TheStateShowsTheBankTextSafelyAndOnlyWhatTheDeviceMayDo) {
    GameNews news;
    news.wait = GameWait::Continue;
    news.playerCount = 2;
    // With the turn at player 1 and Enter as an accepted key, player 1 must see mayPress true and
    // player 2 false.
    news.turnPlayer = 1;
    news.keys = {console::characterKey('\r')};
    news.players[0].name = "Anna";
    news.players[1].name = "B\"<en>\x81";
    news.category = 4;
    // Padded with blanks like a stored field; the expected text ends at the question mark, so the
    // padding must be gone.
    news.question.question = "Who was born in Bethlehem?          ";
    news.question.choices = {"Jesus   ", "Moses", "Paul", "Eli"};
    news.question.answer = "a";
    news.question.reference = "Matthew 2:1  ";
    news.answered = true;
    news.right = true;
    RosterNews roster;
    roster.devices = {2, 1, 0};
    const std::string mine = stateMessage(news, roster, 1, "");
    EXPECT_NE(mine.find(R"("mayPress":true)"), std::string::npos) << mine;
    EXPECT_NE(mine.find(R"("question":"Who was born in Bethlehem?")"), std::string::npos) << mine;
    EXPECT_NE(mine.find(R"("reference":"Matthew 2:1")"), std::string::npos) << mine;
    // Quotes and markup are escaped; code page 437 becomes UTF-8.
    EXPECT_NE(mine.find(R"("name":"B\"\u003cen\u003e)"
                        "\xC3\xBC\""),
              std::string::npos)
        << mine;
    const std::string theirs = stateMessage(news, roster, 2, "");
    EXPECT_NE(theirs.find(R"("mayPress":false)"), std::string::npos) << theirs;
}

}  // namespace
}  // namespace quiz

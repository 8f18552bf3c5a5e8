/*
 * Pins down when a right choice counts as a repeat of its question, and how the listing words it.
 * A small helper builds the questions; the first test runs a table of them through answerEcho and
 * compares the question's word it gives back. The second hands a whole file to listAnswerEchoes
 * and compares the finished text, which is also the one place where the word from the choice is
 * checked.
 */
#include <gtest/gtest.h>

#include "tools/questionbank/answer_echo.hpp"

namespace questionbank {
namespace {

// The line of 3 set here comes back in the "cat3.txt:3" that the listing test expects; the level
// keeps its default of 0.
SourceQuestion question(std::string text, std::array<std::string, 4> choices, char answer) {
    SourceQuestion q;
    q.line = 3;
    q.question = std::move(text);
    q.choices = std::move(choices);
    q.answer = answer;
    q.reference = "Gen. 1:1";
    return q;
}

TEST(AnswerEcho, ARightChoiceThatOnlyRepeatsTheQuestionIsListed) {
    struct Case {
        const char* question;
        std::array<std::string, 4> choices;
        char answer;
        const char* echoed;  // the question's word, or "" for no listing
    };
    const Case cases[] = {
        // A people and its city, a plural, a possessive, and "ies" read as "y".
        {"What was Jerusalem called while the Jebusites held it?", {"Ai", "Zoar", "Jebus", "Luz"}, 'c', "jebusites"},
        {"Which beasts did the king cast Daniel among?", {"Bears", "Lions", "Wolves", "Dogs"}, 'b', ""},
        {"Was the beast a lion or a bear?", {"Wolves", "Lions", "Dogs", "Boars"}, 'b', "lion"},
        {"Into which den was Daniel cast, the lions' or the bears'?",
         {"Wolves", "Lions", "Dogs", "Boars"},
         'b',
         "lions"},
        {"What did Pharaoh's daughter draw out of the water?",
         {"A reed", "Pharaoh's son", "A basket", "Moses"},
         'b',
         "pharaoh"},
        {"Which of the cities was in the plain?", {"Sodom", "A city", "Zoar", "Hebron"}, 'b', "cities"},
        {"Why cast all your care upon him?",
         {"He is near", "He careth for you", "He is able", "He is kind"},
         'b',
         "care"},
        {"In which land did the Chaldeans live?", {"Egypt", "Moab", "Ur of the Chaldees", "Edom"}, 'c', "chaldeans"},
        // A repeat that wrong choices make as well points at none of them.
        {"Which queen came to prove Solomon?",
         {"The queen of Sheba", "The queen of Egypt", "The queen of Tyre", "The queen of Moab"},
         'a',
         ""},
        {"Of faith, hope and charity, which is the greatest?", {"Faith", "Hope", "All alike", "Charity"}, 'd', ""},
        {"Rejoice in the Lord alway: and again I say, what?",
         {"Rejoice", "Pray", "Amen", "Give thanks"},
         'a',
         "rejoice"},
        // Common words, short words and mere shared beginnings are not echoes.
        {"Who was the father of the man of God?", {"The father", "Kish", "Jesse", "Amram"}, 'a', "father"},
        {"Who went up to the house of the LORD?", {"Saul", "The servant of the LORD", "Jesse", "Amram"}, 'b', ""},
        {"Where did Jacob lodge before he went to Bethlehem?", {"Bethel", "Luz", "Zoar", "Ur"}, 'a', ""},
        {"Which king of Og's land fled?", {"Og", "Sihon", "Balak", "Eglon"}, 'a', ""},
    };
    for (const Case& c : cases) {
        const auto echo = answerEcho(question(c.question, c.choices, c.answer));
        // An empty optional is the expected result here. The message after the macro is built only
        // when the check fails, which is when echo holds a value, so reading questionWord there is
        // sound.
        if (std::string(c.echoed).empty()) {
            EXPECT_FALSE(echo) << c.question << " -> " << echo->questionWord;
        } else {
            // ASSERT and not EXPECT, because the next line reads through echo; a failure here ends
            // the test and leaves the later cases unrun.
            ASSERT_TRUE(echo) << c.question;
            EXPECT_EQ(echo->questionWord, c.echoed) << c.question;
        }
    }
}

TEST(AnswerEcho, TheListingNamesTheFileAndTheQuestionLine) {
    NamedBank file{"cat3.txt",
                   {question("Which people lived in Moab?", {"Moabites", "Edomites", "Hittites", "Amorites"}, 'a'),
                    question("Which people lived in Edom?", {"Moabites", "Edomites", "Hittites", "Amorites"}, 'c')}};
    file.questions[1].line = 11;
    const auto echoes = listAnswerEchoes({file});
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].text(), "cat3.txt:3: the right choice's \"moabites\" repeats \"moab\" of the question");
}

}  // namespace
}  // namespace questionbank

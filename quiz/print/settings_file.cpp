/*
 * Carries a short code text from one run to the next in record 1 of a small file, through the
 * console's numbered-file calls.
 */
#include "quiz/print/settings_file.hpp"

#include "console/console.hpp"

namespace quiz {
namespace {

constexpr int SettingsFileNumber = 6;  // the category files are 1 to 5
const char* const SettingsFileName = "corvane.set";

}  // namespace

void readSettingsFile(Quiz& quiz) {
    console::Console& con = quiz.con;
    con.open(SettingsFileName, SettingsFileNumber, 4);
    con.field(SettingsFileNumber, {4});
    // Measured before the get, so an empty file counts as no settings.
    quiz.game.settingsPresent = con.length(SettingsFileNumber) != 0;
    con.get(SettingsFileNumber, 1);
    quiz.game.storedCodeText = con.fieldText(SettingsFileNumber, 0);
    con.close(SettingsFileNumber);
}

void writeSettingsFile(console::Console& con, const std::string& codeText) {
    con.open(SettingsFileName, SettingsFileNumber, 128);
    con.field(SettingsFileNumber, {4});
    // Longer text is cut to the field's size; substr(0, 4) passes shorter or empty text whole.
    con.setField(SettingsFileNumber, 0, codeText.substr(0, 4));
    con.put(SettingsFileNumber, 1);
    con.close(SettingsFileNumber);
}

}  // namespace quiz

/*
 * Turns the text a device sends into one typed message, and the game's published news into the
 * JSON text sent back. Incoming text is parsed into a tree, sorted by its "t" field, and handed to
 * a reader for that kind, which accepts just the fields it lists; whatever breaks a rule comes
 * back as nullopt. Outgoing text is built by appending to one string, where the helpers place
 * commas and escape strings. No state is kept between calls.
 */
#include "quiz/class/device_messages.hpp"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <map>
#include <set>
#include <sstream>

#include "console/cp437.hpp"
#include "quiz/bank/category_files.hpp"

namespace quiz {
namespace {

using Fields = boost::property_tree::ptree;

// Takes one or two decimal digits, so the sum stays below 100 and cannot overflow: "20" gives 2,
// then 2 * 10 + 0 = 20. A sign, a space, a point or a third digit is refused before the range is
// looked at.
std::optional<int> smallNumber(const std::string& text, int low, int high) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// The fields of a flat object, each named once, only from `allowed`.
std::optional<std::map<std::string, std::string>> flatFields(const Fields& tree, const std::set<std::string>& allowed) {
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : tree) {
        // A value with children is a nested object or array, which is not flat.
        if (!value.empty() || !allowed.contains(name)) return std::nullopt;
        // The tree keeps repeated names side by side; emplace fails on the second one, and the
        // whole message is refused.
        if (!fields.emplace(name, value.data()).second) return std::nullopt;
    }
    return fields;
}

void appendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (char c : utf8) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control codes
        // below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            static constexpr char Hex[] = "0123456789abcdef";
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

// A field of the bank or a name, from code page 437, without the blank padding.
void appendScreenText(std::string& out, std::string_view cp437) {
    while (!cp437.empty() && cp437.back() == ' ') cp437.remove_suffix(1);
    appendJsonString(out, console::cp437ToUtf8(cp437));
}

// Writes the name and colon; the caller must append the value next. A comma is needed unless the
// object has just been opened, which the last character tells, so out must not be empty.
void appendField(std::string& out, std::string_view name) {
    if (out.back() != '{') out += ',';
    appendJsonString(out, name);
    out += ':';
}

const char* waitName(GameWait wait) {
    switch (wait) {
        case GameWait::Joining: return "joining";
        case GameWait::Board: return "board";
        case GameWait::Answer: return "answer";
        case GameWait::Continue: return "continue";
        case GameWait::QuitBox: return "quitbox";
        case GameWait::End: return "end";
        case GameWait::Nothing: break;
    }
    return "nothing";
}

}  // namespace

namespace {

// The name may be absent and is then passed on as empty text. The code is not compared here, only
// required to be present.
std::optional<DeviceMessage> joinMessageOf(const Fields& tree) {
    const auto fields = flatFields(tree, {"t", "code", "player", "name"});
    if (!fields || !fields->contains("code") || !fields->contains("player")) return std::nullopt;
    const auto player = smallNumber(fields->at("player"), 1, 3);
    if (!player) return std::nullopt;
    const auto name = fields->find("name");
    return JoinMessage{fields->at("code"), *player, name != fields->end() ? name->second : std::string()};
}

std::optional<DeviceMessage> resumeMessageOf(const Fields& tree) {
    const auto fields = flatFields(tree, {"t", "token"});
    if (!fields || !fields->contains("token")) return std::nullopt;
    return ResumeMessage{fields->at("token")};
}

// Any text passes as a key here; whether it names a real key is not decided in this function.
std::optional<DeviceMessage> keyMessageOf(const Fields& tree) {
    const auto fields = flatFields(tree, {"t", "key"});
    if (!fields || !fields->contains("key")) return std::nullopt;
    return KeyMessage{fields->at("key")};
}

std::optional<DeviceMessage> cellMessageOf(const Fields& tree) {
    const auto fields = flatFields(tree, {"t", "cell"});
    if (!fields || !fields->contains("cell")) return std::nullopt;
    // Cells count from 1. The upper bound must stay below 100, as smallNumber reads two digits at
    // most.
    const auto cell = smallNumber(fields->at("cell"), 1, CategoryCount * LevelCount);
    if (!cell) return std::nullopt;
    return CellMessage{*cell};
}

}  // namespace

std::optional<DeviceMessage> parseDeviceMessage(std::string_view text) {
    // Checked before the text is copied and parsed, so an oversized message costs almost nothing.
    if (text.size() > MaxDeviceMessageBytes) return std::nullopt;
    Fields tree;
    try {
        std::istringstream in{std::string(text)};
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::ptree_error&) {
        return std::nullopt;
    }
    // A bare value or an array has no named fields at all.
    if (tree.empty() || !tree.data().empty()) return std::nullopt;
    // Finds the first "t"; a second one is refused later by flatFields. The tree holds every value
    // as text, so "player":1 and "player":"1" read the same.
    const auto kind = tree.get_optional<std::string>("t");
    if (!kind) return std::nullopt;
    if (*kind == "join") return joinMessageOf(tree);
    if (*kind == "resume") return resumeMessageOf(tree);
    if (*kind == "key") return keyMessageOf(tree);
    if (*kind == "cell") return cellMessageOf(tree);
    return std::nullopt;
}

namespace {

// Before the game has its players, the roster stands for them.
void appendPlayers(std::string& out, const GameNews& news, const RosterNews& roster) {
    const int count = news.playerCount;
    appendField(out, "players");
    out += '[';
    // Capped at 3, the size of the roster's arrays, whatever playerCount says.
    for (int i = 0; i < count && i < 3; ++i) {
        const auto p = static_cast<std::size_t>(i);
        if (i > 0) out += ',';
        out += '{';
        appendField(out, "name");
        appendScreenText(out, news.players[p].name.empty() ? roster.names[p] : news.players[p].name);
        appendField(out, "points");
        out += std::to_string(news.players[p].points);
        appendField(out, "right");
        out += std::to_string(news.players[p].rightAnswers);
        appendField(out, "asked");
        out += std::to_string(news.players[p].questionsAsked);
        appendField(out, "devices");
        out += std::to_string(roster.devices[p]);
        out += '}';
    }
    out += ']';
}

void appendFreeCells(std::string& out, const GameNews& news) {
    appendField(out, "round");
    out += std::to_string(news.roundNumber);
    appendField(out, "free");
    out += '[';
    // The loop index cannot decide the comma, since cell 1 may itself be used: with cells 1 and 2
    // taken the list begins with 3.
    bool first = true;
    for (int cell = 1; cell <= CategoryCount * LevelCount; ++cell) {
        if (news.cellUsed[static_cast<std::size_t>(cell)]) continue;
        if (!first) out += ',';
        first = false;
        out += std::to_string(cell);
    }
    out += ']';
}

void appendQuestion(std::string& out, const GameNews& news) {
    // Outside the Answer and Continue waits, the question is sent as long as the news still
    // carries its text.
    const bool questionShown =
        news.wait == GameWait::Answer || news.wait == GameWait::Continue || !news.question.question.empty();
    // The category indexes CategoryScreenNames, so a value outside 1 to CategoryCount leaves out
    // the whole block.
    if (questionShown && news.category >= 1 && news.category <= CategoryCount) {
        appendField(out, "category");
        appendScreenText(out, CategoryScreenNames[static_cast<std::size_t>(news.category)]);
        appendField(out, "level");
        // Level 0 is sent when the game is not manual.
        out += std::to_string(news.manual ? news.level : 0);
        appendField(out, "question");
        appendScreenText(out, news.question.question);
        appendField(out, "choices");
        out += '[';
        for (std::size_t i = 0; i < news.question.choices.size(); ++i) {
            if (i > 0) out += ',';
            appendScreenText(out, news.question.choices[i]);
        }
        out += ']';
    }
}

}  // namespace

std::string stateMessage(const GameNews& news, const RosterNews& roster, int player, std::string_view refusal) {
    std::string out = "{";
    appendField(out, "t");
    appendJsonString(out, "state");
    appendField(out, "wait");
    appendJsonString(out, waitName(news.wait));
    appendField(out, "manual");
    out += news.manual ? "true" : "false";
    appendField(out, "you");
    out += std::to_string(player);
    appendField(out, "turn");
    out += std::to_string(news.turnPlayer);
    appendField(out, "mayPress");
    // Without the first test, a player of 0 would match a turnPlayer of 0 and be told it may
    // press.
    out += player >= 1 && player == news.turnPlayer && !news.keys.empty() ? "true" : "false";
    appendField(out, "joinOpen");
    out += roster.open ? "true" : "false";
    appendField(out, "refusal");
    appendJsonString(out, refusal);

    appendPlayers(out, news, roster);
    if (news.wait == GameWait::Board) appendFreeCells(out, news);
    appendQuestion(out, news);
    // The right answer leaves here only once the news is marked answered; sent sooner, a device
    // could read it from the message.
    if (news.answered) {
        appendField(out, "right");
        out += news.right ? "true" : "false";
        appendField(out, "answer");
        appendScreenText(out, news.question.answer);
        appendField(out, "chosen");
        appendScreenText(out, news.chosenKey);
        appendField(out, "reference");
        appendScreenText(out, news.question.reference);
    }
    out += '}';
    return out;
}

// Written without blanks, as in "t":"joined", which the tests search for literally.
std::string joinedMessage(int player, std::string_view token) {
    std::string out = "{";
    appendField(out, "t");
    appendJsonString(out, "joined");
    appendField(out, "player");
    out += std::to_string(player);
    appendField(out, "token");
    appendJsonString(out, token);
    out += '}';
    return out;
}

}  // namespace quiz

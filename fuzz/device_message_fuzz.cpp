// What a class's device sends: any text as a WebSocket message, and any name it may bring.
// A message is either one of the known kinds with its fields in range or refused; a name comes
// out printable and short; the state sent back holds no raw control byte, whatever the name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "quiz/class/class_rules.hpp"
#include "quiz/class/device_messages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto message = quiz::parseDeviceMessage(text)) {
        FUZZ_CHECK(size <= quiz::MaxDeviceMessageBytes, "an oversized message passed");
        if (const auto* join = std::get_if<quiz::JoinMessage>(&*message))
            FUZZ_CHECK(join->player >= 1 && join->player <= 3, std::to_string(join->player));
        if (const auto* cell = std::get_if<quiz::CellMessage>(&*message))
            FUZZ_CHECK(cell->cell >= 1 && cell->cell <= 20, std::to_string(cell->cell));
    }

    const std::string name = quiz::deviceName(text);
    FUZZ_CHECK(name.size() <= quiz::DeviceNameLength, name);
    for (unsigned char c : name) FUZZ_CHECK(c >= 32 && c != 127 && c != 255, std::to_string(c));

    quiz::GameNews news;
    news.playerCount = 1;
    news.players[0].name = name;
    news.question.question = std::string(text.substr(0, 80));
    news.category = 1;
    news.wait = quiz::GameWait::Answer;
    const std::string state = quiz::stateMessage(news, {}, 1, "");
    for (unsigned char c : state) FUZZ_CHECK(c >= 32, "a raw control byte in the state");
    return 0;
}

// The key decoder on any bytes a terminal (or a user pasting) can send, with timeouts between them.
// Input: the bytes in order, up to a megabyte (fuzz/run-all.sh), enough for floods and runaway
// sequences; 0xFF stands for "the Esc timeout passed". No key starts with 0xFF,
// and the decoder takes it as it takes 0xF8-0xFE, so nothing reachable is lost by that.
#include <cstdint>
#include <string>
#include <vector>

#include "console/key_decoder.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

constexpr unsigned char TimeoutByte = 0xFF;
constexpr std::uint8_t KnownFlags =
    console::KeyFlags::RightShift | console::KeyFlags::LeftShift | console::KeyFlags::Ctrl | console::KeyFlags::Alt;

std::string describe(const std::vector<console::KeyPress>& keys) {
    std::string out;
    for (const console::KeyPress& key : keys) {
        for (unsigned char c : key.code) out += std::to_string(c) + ".";
        out += "/" + std::to_string(key.scanCode) + "/" + std::to_string(key.flags) + " ";
    }
    return out;
}

void checkKey(const console::KeyPress& key) {
    FUZZ_CHECK(key.code.size() == 1 || key.isExtended(), describe({key}));
    FUZZ_CHECK((key.flags & ~KnownFlags) == 0, describe({key}));
    if (key.isExtended()) {
        FUZZ_CHECK(key.scanCode == static_cast<unsigned char>(key.code[1]), describe({key}));
        FUZZ_CHECK(key.scanCode != 0, describe({key}));
        return;
    }
    // A one-byte NUL is Ctrl+@: its length tells it from an extended key and from no key.
    const auto c = static_cast<unsigned char>(key.code[0]);
    FUZZ_CHECK(key == console::characterKey(c, key.flags), describe({key}));
}

void drain(console::KeyDecoder& decoder, std::vector<console::KeyPress>& keys) {
    while (decoder.hasKey()) {
        keys.push_back(decoder.takeKey());
        checkKey(keys.back());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two decoders on the same bytes; the second also gets a timeout after every byte that left
    // nothing held back. A timeout may only settle bytes that wait for more, so both must give
    // the same keys.
    console::KeyDecoder decoder;
    console::KeyDecoder idleTimeouts;
    std::vector<console::KeyPress> keys;
    std::vector<console::KeyPress> keysWithIdleTimeouts;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == TimeoutByte) {
            decoder.timeout();
            idleTimeouts.timeout();
            FUZZ_CHECK(!decoder.waitingForMore(), "a timeout leaves nothing held back");
        } else {
            ++bytes;
            decoder.add(data[i]);
            idleTimeouts.add(data[i]);
            if (!idleTimeouts.waitingForMore()) idleTimeouts.timeout();
        }
        drain(decoder, keys);
        drain(idleTimeouts, keysWithIdleTimeouts);
    }
    decoder.timeout();
    idleTimeouts.timeout();
    FUZZ_CHECK(!decoder.waitingForMore(), "a timeout leaves nothing held back");
    drain(decoder, keys);
    drain(idleTimeouts, keysWithIdleTimeouts);
    FUZZ_CHECK(keys == keysWithIdleTimeouts, describe(keys) + "| " + describe(keysWithIdleTimeouts));
    // Every key costs at least one byte.
    FUZZ_CHECK(keys.size() <= bytes, describe(keys));
    return 0;
}

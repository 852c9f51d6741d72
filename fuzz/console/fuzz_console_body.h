// One fuzzing step over terminal bytes, shared by the libFuzzer target and the regression test.
// The first byte chooses after how many bytes the terminal falls silent (0: only at the end); the
// rest are the bytes it sends. Faults: a crash, a sanitizer report, more keys than bytes, an Esc
// key that no Esc byte sent, a decoder still holding bytes after the silence (but inside a paste,
// which goes on after a pause), a BIOS buffer past its 16 keys, a key read back that was not
// decoded, or keys lost between decoder and reader.
#pragma once

#include "platform/bios/bios.h"
#include "platform/console/console.h"
#include "platform/console/console_keys.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz_console {

inline void Check(bool ok) {
    if (!ok) __builtin_trap();
}

inline void RunOnce(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    std::size_t quietEvery = data[0];
    const std::uint8_t* bytes = data + 1;
    std::size_t count = size - 1;

    // The decoder alone.
    KeyDecoder decoder;
    KeyQueue keys;
    std::size_t escBytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        escBytes += bytes[i] == 0x1B;
        KeyDecoderFeed(decoder, bytes[i], keys);
        if (quietEvery && (i + 1) % quietEvery == 0) {
            KeyDecoderQuiet(decoder, keys);
            Check(!KeyDecoderPending(decoder) || decoder.Pasting);
        }
    }
    KeyDecoderQuiet(decoder, keys);
    Check(!KeyDecoderPending(decoder) || decoder.Pasting);
    Check(keys.size() <= count);
    std::size_t escKeys = 0;
    for (std::uint16_t k : keys) escKeys += (k & 0xFF) == 27;
    Check(escKeys <= escBytes);

    // The same bytes through the console: every decoded key reaches the reader, in order.
    ConsoleReset();
    BiosFlushKeys();
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if ((quietEvery && (i + 1) % quietEvery == 0) || i + 1 == count) {
            ConsoleTakeTerminalBytes(std::string_view(reinterpret_cast<const char*>(bytes + from), i + 1 - from));
            ConsoleTerminalQuiet();
            from = i + 1;
            Check(BiosKeysWaiting() <= 16);
        }
    }
    Check(BiosKeysWaiting() + ConsoleWaitingKeyCount() == keys.size());
    for (std::uint16_t expected : keys) {
        Check(ConsoleKeyPressed());  // moves waiting keys into the BIOS buffer
        Check(BiosReadKey() == expected);
    }
    Check(!BiosKeyPressed() && ConsoleWaitingKeyCount() == 0);
}

}  // namespace fuzz_console

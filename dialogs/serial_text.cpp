#include "dialogs/serial_text.h"

#include "platform/bios/bios.h"

namespace {

std::uint16_t Call(TextStreamHandler handler, TextStream& stream) { return handler ? handler(stream) : 0; }

std::uint16_t Open(TextStream& stream, TextStreamState state) {
    if (stream.BufPtr == nullptr || stream.BufSize == 0) return StreamNotAssigned;
    if (stream.State != StreamClosed) TextClose(stream);
    stream.BufPos = 0;
    stream.BufEnd = 0;
    stream.State = state;
    std::uint16_t result = Call(stream.OpenHandler, stream);
    if (result != 0) {
        stream.State = StreamClosed;
        return result;
    }
    if (stream.State == StreamAppend) stream.State = StreamOutput;
    return 0;
}

// The result for an operation that needs the stream in that state, 0 when it is.
std::uint16_t Refusal(const TextStream& stream, TextStreamState wanted) {
    if (stream.State == StreamClosed) return StreamNotOpen;
    if (stream.State == wanted) return 0;
    return wanted == StreamInput ? StreamNotForInput : StreamNotForOutput;
}

// Puts the text into the buffer, transferring it whenever it is full. No flush. A transfer that
// fails, or a handler that does not empty the buffer, stops the write: no byte is ever put past
// the end of the buffer.
std::uint16_t Put(TextStream& stream, std::string_view text) {
    for (char c : text) {
        if (stream.BufPos >= stream.BufSize) return StreamWriteFault;
        stream.BufPtr[stream.BufPos++] = static_cast<std::uint8_t>(c);
        if (stream.BufPos >= stream.BufSize) {
            if (std::uint16_t r = Call(stream.TransferHandler, stream); r != 0) return r;
            if (stream.BufPos >= stream.BufSize) return StreamWriteFault;
        }
    }
    return 0;
}

std::uint16_t WriteOperation(TextStream& stream, std::string_view text, bool lineEnd) {
    if (std::uint16_t r = Refusal(stream, StreamOutput); r != 0) return r;
    std::uint16_t result = Put(stream, text);
    if (result == 0 && lineEnd) result = Put(stream, "\r\n");
    std::uint16_t flushed = Call(stream.FlushHandler, stream);
    return result != 0 ? result : flushed;
}

}  // namespace

// ---- the serial binding ----

void AssignSerial(TextStream& stream, std::uint16_t port, std::uint16_t parameters) {
    stream.State = StreamClosed;
    stream.BufSize = TextBufferSize;
    stream.BufPos = 0;
    stream.BufEnd = 0;
    stream.BufPtr = stream.Buffer;
    stream.OpenHandler = SerialOpen;
    stream.TransferHandler = nullptr;
    stream.FlushHandler = nullptr;
    stream.CloseHandler = nullptr;
    stream.Port = port;
    stream.Parameters = parameters;
    stream.Name.clear();
}

std::uint16_t SerialOpen(TextStream& stream) {
    // The status the BIOS returns is not looked at: a port without a device just stays silent.
    BiosSerialInit(stream.Port, static_cast<std::uint8_t>(stream.Parameters & 0xFF));
    if (stream.State == StreamInput) {
        stream.TransferHandler = SerialInput;
        stream.FlushHandler = SerialNoOp;
    } else {
        stream.State = StreamOutput;
        stream.TransferHandler = SerialOutput;
        stream.FlushHandler = SerialOutput;
    }
    stream.CloseHandler = SerialNoOp;
    return 0;
}

std::uint16_t SerialInput(TextStream& stream) {
    // Only what has arrived already: the status check never waits, and the receive is called
    // only for a character that is there.
    std::uint16_t count = 0;
    while (count < stream.BufSize && (BiosSerialStatus(stream.Port) >> 8 & SerialDataReady)) {
        stream.BufPtr[count] = static_cast<std::uint8_t>(BiosSerialReceive(stream.Port) & 0xFF);
        ++count;
    }
    stream.BufPos = 0;
    stream.BufEnd = count;
    return 0;
}

std::uint16_t SerialOutput(TextStream& stream) {
    // Each send waits for the port up to the BIOS time-out; its status is not looked at.
    for (std::uint16_t i = 0; i < stream.BufPos; ++i) BiosSerialSend(stream.Port, stream.BufPtr[i]);
    stream.BufPos = 0;
    return 0;
}

std::uint16_t SerialNoOp(TextStream&) { return 0; }

// ---- text I/O operations ----

std::uint16_t TextReset(TextStream& stream) { return Open(stream, StreamInput); }
std::uint16_t TextRewrite(TextStream& stream) { return Open(stream, StreamOutput); }
std::uint16_t TextAppend(TextStream& stream) { return Open(stream, StreamAppend); }

std::uint16_t TextWrite(TextStream& stream, std::string_view text) { return WriteOperation(stream, text, false); }
std::uint16_t TextWriteLine(TextStream& stream, std::string_view text) { return WriteOperation(stream, text, true); }

std::uint16_t TextRead(TextStream& stream, std::string& text, std::size_t maxCount) {
    if (std::uint16_t r = Refusal(stream, StreamInput); r != 0) return r;
    std::uint16_t result = 0;
    for (std::size_t taken = 0; taken < maxCount; ++taken) {
        if (stream.BufPos >= stream.BufEnd) {
            result = Call(stream.TransferHandler, stream);
            if (result != 0 || stream.BufPos >= stream.BufEnd) break;  // the input is exhausted
        }
        text += static_cast<char>(stream.BufPtr[stream.BufPos++]);
    }
    std::uint16_t flushed = Call(stream.FlushHandler, stream);
    return result != 0 ? result : flushed;
}

std::uint16_t TextClose(TextStream& stream) {
    if (stream.State == StreamClosed) return StreamNotOpen;
    std::uint16_t result = 0;
    if (stream.State == StreamOutput && stream.BufPos > 0) result = Call(stream.TransferHandler, stream);
    std::uint16_t closed = Call(stream.CloseHandler, stream);
    stream.State = StreamClosed;
    stream.BufPos = 0;
    stream.BufEnd = 0;
    return result != 0 ? result : closed;
}

// The serial port text device: a text stream bound to a serial port, so that writing text to the
// stream sends it out of the port and reading from it takes the characters that have arrived.
//
// A text stream is a record with a 128-byte buffer and four handler slots that the text I/O
// operations below call: open when the stream is opened, transfer whenever the buffer is full
// (writing) or used up (reading), flush at the end of every read or write operation, close when
// the stream is closed. AssignSerial fills in the open slot; SerialOpen fills in the others. No
// resident routine uses the device: it is there for the dialer of the overlay services.
#pragma once

#include "platform/common/pstring.h"

#include <cstdint>
#include <string>
#include <string_view>

enum TextStreamState : std::uint8_t {
    StreamClosed = 0,
    StreamInput = 1,
    StreamOutput = 2,
    StreamAppend = 3,  // only while an Append open is under way; the open handler makes it output
};

// Results of the text I/O operations (besides the handlers' own, 0 = success).
enum TextStreamResult : std::uint16_t {
    StreamNotAssigned = 102,  // a stream without a buffer cannot be opened
    StreamNotOpen = 103,
    StreamNotForInput = 104,
    StreamNotForOutput = 105,
    StreamWriteFault = 101,  // the transfer handler left the buffer full: nothing more fits
};

constexpr std::uint16_t TextBufferSize = 128;

struct TextStream;
// A handler slot: each returns 0 for success or a result code.
using TextStreamHandler = std::uint16_t (*)(TextStream& stream);

struct TextStream {
    TextStreamState State = StreamClosed;
    std::uint16_t BufSize = 0;
    std::uint16_t BufPos = 0;  // the next byte of the buffer
    std::uint16_t BufEnd = 0;  // the end of the valid bytes (reading)
    std::uint8_t* BufPtr = nullptr;
    TextStreamHandler OpenHandler = nullptr;
    TextStreamHandler TransferHandler = nullptr;  // fills the buffer (input) or empties it (output)
    TextStreamHandler FlushHandler = nullptr;
    TextStreamHandler CloseHandler = nullptr;
    // User data of the serial device: the port as the BIOS counts (0 = COM1) and the
    // initialisation parameters (the low byte is the INT 14h initialisation byte).
    std::uint16_t Port = 0;
    std::uint16_t Parameters = 0;
    PString<79> Name;
    std::uint8_t Buffer[TextBufferSize] = {};

    TextStream() = default;
    // BufPtr points into the record itself, so a copy would write into the original's buffer.
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
};

// ---- the serial binding ----
// Prepares the record: closed, the record's own 128-byte buffer, open handler SerialOpen, the
// port and parameters stored, no name.
void AssignSerial(TextStream& stream, std::uint16_t port, std::uint16_t parameters);
// The handlers; only the text I/O operations call them.
std::uint16_t SerialOpen(TextStream& stream);
std::uint16_t SerialInput(TextStream& stream);
std::uint16_t SerialOutput(TextStream& stream);
std::uint16_t SerialNoOp(TextStream& stream);

// ---- text I/O operations on a stream whose handlers are set ----
// Open for reading; for writing; for appending (which counts as writing). An open stream is
// closed first. A failed open leaves the stream closed; a stream that was never assigned a buffer
// is refused.
std::uint16_t TextReset(TextStream& stream);
std::uint16_t TextRewrite(TextStream& stream);
std::uint16_t TextAppend(TextStream& stream);
// Writes the text (and a line end, CR LF); the buffer is transferred whenever it is full and
// flushed at the end.
std::uint16_t TextWrite(TextStream& stream, std::string_view text);
std::uint16_t TextWriteLine(TextStream& stream, std::string_view text);
// Appends to text what the stream delivers, at most maxCount characters: it refills the buffer
// while the previous fill brought characters and stops at the first fill that brings none.
std::uint16_t TextRead(TextStream& stream, std::string& text, std::size_t maxCount);
// An output stream's buffered bytes are transferred, then the close handler runs.
std::uint16_t TextClose(TextStream& stream);

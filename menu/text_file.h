// MenuTextFile: the DOS text file through which the menu file is read and the launch batch
// written, and the same kind of file for macros. Lines end with CR LF (a lone LF or CR is taken as
// a line end too); Ctrl+Z ends the file. Reading goes by lines and free-format integers.
#pragma once

#include "platform/common/pstring.h"
#include "platform/dos/dos.h"

#include <cstdint>
#include <string>
#include <string_view>

class TextFile {
public:
    // Reading: the whole file is read at open (menu and macro files are small).
    int OpenRead(std::string_view path);
    // Writing: a new, empty file (an old one is replaced), or the end of an existing one.
    int Create(std::string_view path);
    int OpenAppend(std::string_view path);
    bool IsOpen() const { return open_; }
    // Reading: every byte of the file as it was read at open.
    const std::string& Bytes() const { return data_; }

    // True at the end of the file (or at a Ctrl+Z).
    bool Eof() const;
    // True when nothing but blanks, tabs and line ends is left.
    bool SeekEof() const;
    // The line from the current position (cut to the capacity of text); moves behind its line end.
    template <std::size_t N>
    void ReadLine(PString<N>& text) {
        text = ReadLineView();
    }
    std::string_view ReadLineView();
    void SkipLine();
    // A free-format integer: leading blanks, tabs and line ends are skipped; the number ends at a
    // blank, tab, line end or the end of the file. 0 or DosInvalidFormat (not a number, out of
    // the 32-bit range, or no number before the end of the file).
    int ReadInteger(std::int32_t& value);

    // Writing: buffered, handed to DOS when the buffer fills and at Close.
    int Write(std::string_view text);
    int WriteLine(std::string_view text);
    // Hands the buffered text to DOS now; 0 or the write error.
    int Flush();
    // Closes the file; the result of the last writes counts here.
    int Close();

private:
    // Takes an open handle for writing from its start or its end.
    int StartWriting(DosHandle h);
    bool open_ = false;
    bool writing_ = false;
    DosHandle handle_ = -1;
    std::string data_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    int pendingError_ = 0;
};

// The one text file of the menu file reader and the batch writer.
extern TextFile MenuTextFile;

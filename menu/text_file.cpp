/*
 * Reads text files and writes them with a buffer on top of the DOS calls, one string serving both.
 * When reading, the string holds the whole file and a position moves through it up to the end
 * mark; when writing, it holds only text not yet handed to DOS. The first write error is kept
 * until Close, which reports it. Opening an object that is still open closes it first and drops
 * that result.
 */
#include "menu/text_file.h"

#include <limits>

TextFile MenuTextFile;

namespace {
constexpr std::size_t WriteBufferSize = 10240;
constexpr char CtrlZ = 0x1A;
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
}  // namespace

int TextFile::OpenRead(std::string_view path) {
    if (open_) Close();
    std::string data;
    int rc = DosReadWholeFile(path, data, std::numeric_limits<std::size_t>::max());
    if (rc != DosOk) return rc;
    data_ = std::move(data);
    // Only end_ stops at the Ctrl+Z; data_ keeps what follows, so Bytes still gives the whole
    // file.
    std::size_t z = data_.find(CtrlZ);
    end_ = z == std::string::npos ? data_.size() : z;
    pos_ = 0;
    open_ = true;
    writing_ = false;
    pendingError_ = 0;
    return DosOk;
}

int TextFile::Create(std::string_view path) {
    if (open_) Close();
    DosHandle h = -1;
    int rc = DosCreate(path, h);
    if (rc != DosOk) return rc;
    return StartWriting(h);
}

int TextFile::StartWriting(DosHandle h) {
    handle_ = h;
    data_.clear();
    open_ = true;
    writing_ = true;
    pendingError_ = 0;
    return DosOk;
}

int TextFile::OpenAppend(std::string_view path) {
    if (open_) Close();
    DosHandle h = -1;
    int rc = DosOpen(path, DosOpenMode::ReadWrite, h);
    if (rc != DosOk) return rc;
    std::int64_t size = 0;
    rc = DosFileSize(h, size);
    if (rc == DosOk) rc = DosSeek(h, size);
    if (rc != DosOk) {
        // The object has not taken the handle over yet, so it must be closed here.
        DosClose(h);
        return rc;
    }
    return StartWriting(h);
}

bool TextFile::Eof() const { return !open_ || writing_ || pos_ >= end_; }

bool TextFile::SeekEof() const {
    if (Eof()) return true;
    for (std::size_t i = pos_; i < end_; ++i)
        if (!IsBlank(data_[i]) && !IsLineEnd(data_[i])) return false;
    return true;
}

// The view points into data_: use it before the file is closed or another opened. An empty line
// and the end of the file both give an empty view; Eof tells them apart.
std::string_view TextFile::ReadLineView() {
    if (Eof()) return {};
    std::size_t start = pos_;
    while (pos_ < end_ && !IsLineEnd(data_[pos_])) ++pos_;
    std::string_view line(data_.data() + start, pos_ - start);
    if (pos_ < end_ && data_[pos_] == '\r') ++pos_;
    if (pos_ < end_ && data_[pos_] == '\n') ++pos_;
    return line;
}

void TextFile::SkipLine() { ReadLineView(); }

int TextFile::ReadInteger(std::int32_t& value) {
    value = 0;
    if (!open_ || writing_) return DosFileNotOpen;
    while (pos_ < end_ && (IsBlank(data_[pos_]) || IsLineEnd(data_[pos_]))) ++pos_;
    if (pos_ >= end_) return DosInvalidFormat;
    // The token is consumed even when it proves invalid, but the separator behind it stays. After
    // the 12 of "12\r\nAbc", ReadLineView gives an empty line first, then "Abc".
    std::size_t start = pos_;
    while (pos_ < end_ && !IsBlank(data_[pos_]) && !IsLineEnd(data_[pos_])) ++pos_;
    std::string_view token(data_.data() + start, pos_ - start);
    std::size_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
    }
    if (i >= token.size()) return DosInvalidFormat;
    std::int64_t v = 0;
    for (; i < token.size(); ++i) {
        char c = token[i];
        if (c < '0' || c > '9') return DosInvalidFormat;
        v = v * 10 + (c - '0');
        // One more than the maximum may pass here, because -2147483648 is built as a positive
        // number first; the check after the sign rejects +2147483648.
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return DosInvalidFormat;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return DosInvalidFormat;
    value = static_cast<std::int32_t>(v);
    return DosOk;
}

int TextFile::Flush() {
    if (!open_ || !writing_ || data_.empty()) return DosOk;
    int rc = DosWrite(handle_, data_.data(), data_.size());
    // The text is dropped even when the write failed; pendingError_ then makes each later Write
    // fail until Close.
    data_.clear();
    if (rc != DosOk && pendingError_ == 0) pendingError_ = rc;
    return rc;
}

int TextFile::Write(std::string_view text) {
    if (!open_ || !writing_) return DosFileNotOpen;
    if (pendingError_ != 0) return pendingError_;
    data_.append(text);
    if (data_.size() >= WriteBufferSize) return Flush();
    return DosOk;
}

int TextFile::WriteLine(std::string_view text) {
    int rc = Write(text);
    if (rc != DosOk) return rc;
    return Write("\r\n");
}

int TextFile::Close() {
    if (!open_) return DosFileNotOpen;
    int rc = DosOk;
    if (writing_) {
        Flush();
        rc = pendingError_;
        int closeRc = DosClose(handle_);
        if (rc == DosOk) rc = closeRc;
        handle_ = -1;
    }
    open_ = false;
    writing_ = false;
    data_.clear();
    pos_ = end_ = 0;
    pendingError_ = 0;
    return rc;
}

// PString<N>: a text of at most N characters (bytes), stored as a length and N bytes.
// Assigning or appending a longer text cuts it to N characters, so every length rule of the
// program's records holds by construction. Characters are bytes of code page 437; a NUL byte
// is an ordinary character.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
class PString {
    static_assert(N >= 1 && N <= 255, "a PString holds 1 to 255 characters");

public:
    static constexpr std::size_t Capacity = N;

    PString() = default;
    PString(const char* text) { Assign(std::string_view(text ? text : "")); }
    PString(std::string_view text) { Assign(text); }
    PString(const std::string& text) { Assign(std::string_view(text)); }
    template <std::size_t M>
    PString(const PString<M>& other) {
        Assign(other.View());
    }

    PString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    PString& operator=(const char* text) {
        Assign(std::string_view(text ? text : ""));
        return *this;
    }
    PString& operator=(const std::string& text) {
        Assign(std::string_view(text));
        return *this;
    }
    template <std::size_t M>
    PString& operator=(const PString<M>& other) {
        Assign(other.View());
        return *this;
    }

    void Assign(std::string_view text) {
        length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
        if (length_ != 0) std::memmove(data_, text.data(), length_);  // the text may be a part of this one
    }

    // Appends as much of the text as fits.
    PString& operator+=(std::string_view text) {
        std::size_t n = std::min(text.size(), N - length_);
        if (n != 0) std::memmove(data_ + length_, text.data(), n);
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    PString& operator+=(char c) { return *this += std::string_view(&c, 1); }

    std::size_t size() const { return length_; }
    std::size_t Length() const { return length_; }
    bool empty() const { return length_ == 0; }
    void clear() { length_ = 0; }

    // Zero-based access to the characters that are there.
    char& operator[](std::size_t i) { return data_[i]; }
    char operator[](std::size_t i) const { return data_[i]; }
    char back() const { return data_[length_ - 1]; }

    // Cuts the text to at most n characters.
    void Truncate(std::size_t n) {
        if (n < length_) length_ = static_cast<std::uint8_t>(n);
    }

    std::string_view View() const { return std::string_view(data_, length_); }
    std::string Str() const { return std::string(data_, length_); }
    operator std::string_view() const { return View(); }
    const char* data() const { return data_; }

    // The record form: one length byte, then N bytes (unused ones as they are, zero when new).
    static constexpr std::size_t RecordSize = N + 1;
    void ToRecord(std::uint8_t* out) const {
        out[0] = length_;
        std::memcpy(out + 1, data_, N);
    }
    // A stored length above N is cut to N.
    void FromRecord(const std::uint8_t* in) {
        length_ = static_cast<std::uint8_t>(std::min<std::size_t>(in[0], N));
        std::memcpy(data_, in + 1, N);
    }

    friend bool operator==(const PString& a, const PString& b) { return a.View() == b.View(); }
    friend bool operator==(const PString& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const PString& a, const char* b) { return a.View() == std::string_view(b); }
    friend bool operator==(const PString& a, const std::string& b) { return a.View() == std::string_view(b); }

private:
    std::uint8_t length_ = 0;
    char data_[N] = {};
};

template <std::size_t N>
std::string operator+(const PString<N>& a, std::string_view b) {
    return a.Str().append(b);
}
template <std::size_t N>
std::string operator+(std::string_view a, const PString<N>& b) {
    return std::string(a).append(b.View());
}

// Paths and file names hold at most 79 characters everywhere in the program.
using PathString = PString<79>;

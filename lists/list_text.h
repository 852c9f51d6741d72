// ListText: the text of a list entry, at most 255 characters (bytes) as a PString<255> holds
// them, kept in the entry itself up to the length of a path (79) and on the heap beyond. A list
// of a whole drive holds hundreds of thousands of entries, nearly all of them paths: they take
// a third of the memory a 255-character buffer each would, and filling the list touches that
// much less.
#pragma once

#include "platform/common/pstring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ListText {
public:
    static constexpr std::size_t Capacity = 255;
    static constexpr std::size_t InlineCapacity = 79;

    ListText() = default;
    ListText(std::string_view text) { Assign(text); }
    ListText(const char* text) { Assign(std::string_view(text ? text : "")); }
    ListText(const ListText& other) { Assign(other.View()); }
    ListText& operator=(const ListText& other) {
        Assign(other.View());
        return *this;
    }
    ~ListText() {
        if (OnHeap()) delete[] Heap();
    }

    ListText& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    ListText& operator=(const char* text) {
        Assign(std::string_view(text ? text : ""));
        return *this;
    }

    // Texts longer than Capacity are cut; the text may be a part of this one.
    void Assign(std::string_view text) {
        const std::size_t n = std::min(text.size(), Capacity);
        if (n <= InlineCapacity) {
            if (OnHeap()) {
                char* heap = Heap();  // (the inline bytes lie over the pointer)
                std::memcpy(bytes_, text.data(), n);
                delete[] heap;
            } else if (n != 0) {
                std::memmove(bytes_, text.data(), n);
            }
        } else if (OnHeap()) {
            std::memmove(Heap(), text.data(), n);
        } else {
            char* heap = new char[Capacity];
            std::memcpy(heap, text.data(), n);
            SetHeap(heap);
        }
        length_ = static_cast<std::uint8_t>(n);
    }

    // Appends as much of the text as fits.
    ListText& operator+=(std::string_view text) {
        const std::size_t n = std::min(text.size(), Capacity - length_);
        if (n == 0) return *this;
        if (OnHeap()) {
            std::memmove(Heap() + length_, text.data(), n);
        } else if (length_ + n <= InlineCapacity) {
            std::memmove(bytes_ + length_, text.data(), n);
        } else {
            char* heap = new char[Capacity];
            std::memcpy(heap, bytes_, length_);
            std::memcpy(heap + length_, text.data(), n);  // (before the pointer goes over the bytes)
            SetHeap(heap);
        }
        length_ = static_cast<std::uint8_t>(length_ + n);
        return *this;
    }
    ListText& operator+=(char c) { return *this += std::string_view(&c, 1); }

    std::size_t size() const { return length_; }
    std::size_t Length() const { return length_; }
    bool empty() const { return length_ == 0; }
    void clear() { Truncate(0); }

    char& operator[](std::size_t i) { return Data()[i]; }
    char operator[](std::size_t i) const { return data()[i]; }
    char back() const { return data()[length_ - 1]; }

    // Cuts the text to at most n characters.
    void Truncate(std::size_t n) {
        if (n >= length_) return;
        if (OnHeap() && n <= InlineCapacity) {
            char* heap = Heap();
            std::memcpy(bytes_, heap, n);
            delete[] heap;
        }
        length_ = static_cast<std::uint8_t>(n);
    }

    const char* data() const { return OnHeap() ? Heap() : bytes_; }
    std::string_view View() const { return std::string_view(data(), length_); }
    std::string Str() const { return std::string(data(), length_); }
    operator std::string_view() const { return View(); }

    friend bool operator==(const ListText& a, const ListText& b) { return a.View() == b.View(); }
    friend bool operator==(const ListText& a, std::string_view b) { return a.View() == b; }
    friend bool operator==(const ListText& a, const char* b) { return a.View() == std::string_view(b); }
    friend bool operator==(const ListText& a, const std::string& b) { return a.View() == std::string_view(b); }
    template <std::size_t N>
    friend bool operator==(const ListText& a, const PString<N>& b) {
        return a.View() == b.View();
    }

private:
    // A text longer than InlineCapacity lies on the heap, its pointer in the first bytes.
    bool OnHeap() const { return length_ > InlineCapacity; }
    char* Heap() const {
        char* heap;
        std::memcpy(&heap, bytes_, sizeof heap);
        return heap;
    }
    void SetHeap(char* heap) { std::memcpy(bytes_, &heap, sizeof heap); }
    char* Data() { return OnHeap() ? Heap() : bytes_; }

    char bytes_[InlineCapacity];
    std::uint8_t length_ = 0;
};

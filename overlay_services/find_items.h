// Find as you type (F3): a find line with the items that match under it, from every page the
// user may see from the current one; Enter starts the chosen item as its speed key would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MenuItem;

namespace ovl {

// The items a find line searches, with their texts folded once, so that each key typed only
// compares.
class ItemFinder {
public:
    struct Found {
        int Page = 0;
        MenuItem* Item = nullptr;
    };
    // The items of every page whose password is that of the page given (the pages reached from
    // it without a password), in page and list order.
    void Collect(int fromPage);
    // The items whose title, command or page title holds the text (case ignored): first those
    // where a word of the title starts with it, then a word of the command or the page title,
    // then those that hold it inside a word of the title, then inside the other two, then those
    // that hold each of its words somewhere, in any order; each group in page and list order. An
    // empty text matches every item.
    void Match(std::string_view text, std::vector<Found>& out) const;
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        Found Where;
        std::string Title;   // folded
        std::string Others;  // the command and the page title, folded, with a blank between them
    };
    std::vector<Entry> entries_;
};

// Upper-cases the letters a..z; other bytes stay.
std::string FoldForFind(std::string_view text);

}  // namespace ovl

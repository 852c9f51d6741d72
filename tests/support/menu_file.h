// The menu file a run of the menu left behind, read line by line into its fields.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace e2e {

// Splits a menu file's text at CR LF and fills fields by line position, counted from 0: password
// on 1, five flags on 2, the title count on 3, then the titles, then five lines per item.
struct SavedItem {
    int Page = 0, Kind = 0, Key = 0, Icon = 0, X = 0, Y = 0, Width = 0, Height = 0, Option = 0, RunPassword = 0,
        Protected = 0;
    std::string Title, Target, Command, Password;
};

struct SavedMenu {
    std::vector<std::string> Lines;
    std::vector<SavedItem> Items;
    std::string Password;
    std::array<int, 5> Flags{};
    std::vector<std::string> Titles;
};

inline SavedMenu ParseMenu(const std::string& text) {
    SavedMenu m;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\r\n", at);
        // A last line without CR LF is still kept.
        if (end == std::string::npos) end = text.size();
        m.Lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // Shorter text returns with only Lines filled.
    if (m.Lines.size() < 4) return m;
    m.Password = m.Lines[1];
    std::sscanf(m.Lines[2].c_str(), "%d %d %d %d %d", &m.Flags[0], &m.Flags[1], &m.Flags[2], &m.Flags[3], &m.Flags[4]);
    std::size_t n = std::stoul(m.Lines[3]);
    for (std::size_t i = 0; i < n && 4 + i < m.Lines.size(); ++i) m.Titles.push_back(m.Lines[4 + i]);
    for (std::size_t i = 4 + n; i + 4 < m.Lines.size(); i += 5) {
        SavedItem it;
        // Numbers absent from the end of the line stay 0.
        std::sscanf(m.Lines[i].c_str(), "%d %d %d %d %d %d %d %d %d %d %d", &it.Page, &it.Kind, &it.Key, &it.Icon,
                    &it.X, &it.Y, &it.Width, &it.Height, &it.Option, &it.RunPassword, &it.Protected);
        it.Title = m.Lines[i + 1];
        it.Target = m.Lines[i + 2];
        it.Command = m.Lines[i + 3];
        it.Password = m.Lines[i + 4];
        m.Items.push_back(it);
    }
    return m;
}

}  // namespace e2e

// helpc: builds the help file ZK.HLP from its source.
//
// The source is the help file itself, written for editing: lines end with LF (CR LF is written),
// and a link is written <<text|TARGET>>, which becomes the marks 174 and 175 around the text,
// its target going to the topic's target line in the order of the links. So the target line is
// never written by hand. Lines before the first topic starting with "#" are comments.
//
// The file is checked as it is built; any fault stops the build with a message naming the line:
// a topic opened twice, a link to a topic that does not exist, more than 60 body lines or 15
// links in a topic, a body line wider than the help window, a link without its end, a missing
// "}".
//
// Usage: helpc SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int MaxBodyLines = 60;
constexpr int MaxLinks = 15;
// The help window on a 640-pixel screen shows 77 characters a row, two of which are the blanks
// before every line.
constexpr std::size_t MaxVisibleWidth = 75;
constexpr std::size_t MaxLinkText = 32;

struct Topic {
    std::string key;
    int line = 0;
    std::vector<std::string> targets;
    std::vector<std::string> body;  // with the marks in place
    std::vector<int> targetLines;
};

int Fail(int line, const std::string& message) {
    std::cerr << "helpc: line " << line << ": " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: helpc SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "helpc: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Topic> topics;
    std::set<std::string> keys;
    Topic* open = nullptr;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!open) {
            if (line.empty() || line[0] == '#') continue;
            if (line[0] != '{' || line.size() < 2) return Fail(number, "text outside a topic");
            Topic t;
            t.key = line.substr(1);
            t.line = number;
            for (char c : t.key)
                if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '_')
                    return Fail(number, "a topic key is written in capitals, digits and _");
            if (!keys.insert(t.key).second) return Fail(number, "topic " + t.key + " opened twice");
            topics.push_back(t);
            open = &topics.back();
            continue;
        }
        if (line == "}") {
            open = nullptr;
            continue;
        }
        std::string out;
        std::size_t visible = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line.compare(i, 2, "<<") == 0) {
                const std::size_t bar = line.find('|', i);
                const std::size_t end = line.find(">>", i);
                if (bar == std::string::npos || end == std::string::npos || bar > end)
                    return Fail(number, "a link is written <<text|TARGET>>");
                const std::string text = line.substr(i + 2, bar - i - 2);
                const std::string target = line.substr(bar + 1, end - bar - 1);
                if (text.empty() || text.size() > MaxLinkText) return Fail(number, "link text of 1 to 32 characters");
                out += static_cast<char>(174);
                out += text;
                out += static_cast<char>(175);
                visible += text.size();
                open->targets.push_back(target);
                open->targetLines.push_back(number);
                i = end + 2;
            } else {
                const unsigned char c = static_cast<unsigned char>(line[i]);
                if (c == 174 || c == 175 || c == '\t' || c >= 128)
                    return Fail(number, "only plain ASCII in the help text (no tabs, no link marks)");
                out += line[i++];
                ++visible;
            }
        }
        if (visible > MaxVisibleWidth) return Fail(number, "line wider than the help window");
        if (line.size() > 250) return Fail(number, "line too long");
        open->body.push_back(out);
        if (static_cast<int>(open->body.size()) > MaxBodyLines)
            return Fail(number, "more than 60 lines in " + open->key);
        if (static_cast<int>(open->targets.size()) > MaxLinks)
            return Fail(number, "more than 15 links in " + open->key);
    }
    if (open) return Fail(open->line, "topic " + open->key + " is not closed by }");
    for (const Topic& t : topics)
        for (std::size_t i = 0; i < t.targets.size(); ++i)
            if (!keys.count(t.targets[i])) return Fail(t.targetLines[i], "no topic " + t.targets[i]);
    if (!keys.count("INDEX")) return Fail(number, "there is no INDEX topic");

    std::ostringstream file;
    file << "Iconara help file. Each topic: {KEY, the targets of its links, its text, }.\r\n";
    for (const Topic& t : topics) {
        file << "{" << t.key << "\r\n";
        for (std::size_t i = 0; i < t.targets.size(); ++i) file << (i ? "," : "") << t.targets[i];
        file << "\r\n";
        for (const std::string& b : t.body) file << b << "\r\n";
        file << "}\r\n";
    }
    const std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << file.str();
        if (!out) {
            std::cerr << "helpc: cannot write " << tmp << "\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::cerr << "helpc: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

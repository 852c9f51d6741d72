// Text for the desktop entries the programs write (freedesktop.org .desktop files).
#pragma once

#include <string>

// A path as one argument of an Exec line: in double quotes, with the characters the format
// reserves inside them escaped, and "%" doubled (field codes start with it). The result is a
// key's value still: pass it through DesktopEntryValue.
inline std::string DesktopExecArgument(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';  // the value escape doubles it again
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

// A value of a key: no line breaks, and the format's own escapes for the backslash.
inline std::string DesktopEntryValue(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') continue;
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The desktop entry of a menu that lives in a folder of its own (as the text installer leaves
// it): it starts the start batch zk there, in that folder, without a terminal (each launch opens
// its own terminal window); its icon is the folder's ICONARA.PNG and its window is known by the
// class "iconara".
inline std::string FolderMenuDesktopEntry(const std::string& programDirectory) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Iconara\n"
           "GenericName=Program launcher\n"
           "Comment=Start programs from pages of icons\n"
           "Exec=" +
           DesktopEntryValue(DesktopExecArgument(programDirectory + "/zk")) +
           "\n"
           "Path=" +
           DesktopEntryValue(programDirectory) +
           "\n"
           "Icon=" +
           DesktopEntryValue(programDirectory + "/ICONARA.PNG") +
           "\n"
           "Terminal=false\n"
           "Categories=Utility;\n"
           "StartupWMClass=iconara\n";
}

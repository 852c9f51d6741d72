// DOS programs small enough to write as bytes. MK.COM creates OUT.TXT in the current directory,
// writes "OK" into it and ends with exit code 7, all through INT 21h.
#pragma once

#include <string>

namespace zk_test {

inline std::string TinyDosProgram() {
    static const unsigned char com[] = {
        0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x1E, 0x01, 0xCD, 0x21,                    // create OUT.TXT (at 11Eh)
        0x89, 0xC3, 0xB4, 0x40, 0xB9, 0x02, 0x00, 0xBA, 0x26, 0x01, 0xCD, 0x21,  // write "OK" (at 126h)
        0xB4, 0x3E, 0xCD, 0x21,                                                  // close
        0xB8, 0x07, 0x4C, 0xCD, 0x21,                                            // exit with code 7
        'O',  'U',  'T',  '.',  'T',  'X',  'T',  0,    'O',  'K'};
    return std::string(reinterpret_cast<const char*>(com), sizeof com);
}

// SCREEN.COM copies the text screen (80 by 25 characters with their colours, 4000 bytes at
// B800:0000) into SCREEN.TXT in the current directory, through INT 21h.
inline std::string ScreenCopyProgram() {
    static const unsigned char com[] = {
        0xB4, 0x3C, 0x31, 0xC9, 0xBA, 0x24, 0x01, 0xCD, 0x21,  // create SCREEN.TXT (at 124h)
        0x89, 0xC3, 0x1E, 0xB8, 0x00, 0xB8, 0x8E, 0xD8,        // the handle; DS = B800h
        0xB4, 0x40, 0xB9, 0xA0, 0x0F, 0x31, 0xD2, 0xCD, 0x21,  // write 4000 bytes from DS:0
        0x1F, 0xB4, 0x3E, 0xCD, 0x21,                          // DS back; close
        0xB8, 0x00, 0x4C, 0xCD, 0x21,                          // exit with code 0
        'S',  'C',  'R',  'E',  'E',  'N',  '.',  'T',  'X',  'T', 0};
    return std::string(reinterpret_cast<const char*>(com), sizeof com);
}

}  // namespace zk_test

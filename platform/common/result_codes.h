// The program's own result codes, beside the DOS result codes of platform/dos/dos.h (0 is fine,
// 2 file not found, ...), with which they share one range: a routine returns either kind, and
// FileErrorText gives the message of both.
#pragma once

enum ResultCode : int {
    ResultOutOfMemory = -100,  // "Not enough memory!"
    ResultNoFileName = 254,    // "Filename was not specified."
    ResultDeclined = 255,      // the user said no (no diskette, do not replace): nothing to report
};

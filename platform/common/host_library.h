// Shared objects opened while the program runs: the menu's overlay file. The program looks its
// entry points up by name; the object's own calls into the program resolve against the
// program's exported symbols.
#pragma once

#include <string>

// Opens and loads the shared object at a host path, all of its symbols bound at once and kept to
// itself; nullptr when it is missing or cannot be loaded.
void* OpenHostLibrary(const std::string& path);
// The address of a symbol of an opened object (or of the program itself, for the handle
// OwnProgramAsLibrary gives); nullptr when it has none of that name.
void* HostLibrarySymbol(void* library, const char* name);
void CloseHostLibrary(void* library);
// The running program as a library, for looking up symbols linked into it.
void* OwnProgramAsLibrary();

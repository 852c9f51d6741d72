#include "platform/common/host_library.h"

#include <dlfcn.h>

void* OpenHostLibrary(const std::string& path) {
    // RTLD_GLOBAL is not needed: the object resolves its calls into the program, not the reverse.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* HostLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void CloseHostLibrary(void* library) {
    if (library) dlclose(library);
}

void* OwnProgramAsLibrary() { return dlopen(nullptr, RTLD_NOW); }

// The environment as DOS programs see it: host variables, with PATH and the values that name
// host directories given as DOS paths.
#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

#include <cstdlib>
#include <string>

using namespace dosimpl;

namespace {

std::string HostEnv(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    return v ? std::string(v) : std::string();
}

// A value that names a host directory (begins with "/") becomes its DOS path when a mapped drive
// holds it; anything else stays as it is.
std::string AsDosValue(const std::string& value) {
    if (value.empty() || value[0] != '/') return value;
    PathString dos;
    return HostToDosPath(value, dos) ? dos.Str() : value;
}

}  // namespace

std::string DosGetEnv(std::string_view name) {
    EnsureInit();
    std::string up = UpperAscii(name);
    if (up == "PATH") {
        std::string host = HostEnv("PATH");
        std::string out;
        for (std::string_view piece : SplitParts(host, ":")) {
            std::string entry(piece);
            if (entry[0] != '/') continue;
            PathString dos;
            if (HostToDosPath(entry, dos)) {
                if (!out.empty()) out += ';';
                out += dos.View();
            }
        }
        return out;
    }
    std::string value = HostEnv(std::string(name));
    if (value.empty() && up != name) value = HostEnv(up);
    if (up == "COMSPEC") return value.empty() ? std::string("C:\\COMMAND.COM") : AsDosValue(value);
    if (up == "ZK") return AsDosValue(value);
    return value;
}

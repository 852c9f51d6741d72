// Every entry point's service, as the table of menu/overlay_entries.h names it, has exactly its
// entry's type and is defined: the table below refers to each, so a service left undefined (or
// defined with another type, which makes it a second function) fails the link of every program
// that links the services.
#include "overlay_services/services.h"

#define ZK_CHECK_SERVICE(n, name, ...) static_assert(IsOverlayEntry<n, decltype(ovl::name)>);
ZK_OVERLAY_ENTRIES(ZK_CHECK_SERVICE)
#undef ZK_CHECK_SERVICE

#define ZK_SERVICE_ADDRESS(n, name, ...) reinterpret_cast<const void*>(&ovl::name),
[[maybe_unused]] __attribute__((used)) static const void* const Services[] = {ZK_OVERLAY_ENTRIES(ZK_SERVICE_ADDRESS)};
#undef ZK_SERVICE_ADDRESS

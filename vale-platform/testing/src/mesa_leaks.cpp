// Mesa's EGL, GL dispatch and software driver keep a few allocations until the
// process ends; none of it is ours to free. The driver is unloaded when the
// last context goes, which would leave its allocations without a module name
// to match, so a program that links the platform's test support keeps it
// loaded.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}

namespace {

[[maybe_unused]] const bool MESA_KEPT = [] {
    for (const char* name : {"libglapi.so.0", "libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

}  // namespace

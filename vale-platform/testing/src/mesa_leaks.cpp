// Mesa's EGL, GL dispatch and software driver (and the session bus's library,
// which SDL's X11 back end opens) keep a few allocations until the process
// ends; none of it is ours to free. The driver is unloaded when the
// last context goes, which would leave its allocations without a module name
// to match, so a program that links the platform's test support keeps it
// loaded.
//
// The driver's compiler (libLLVM, loaded with it) has thread-local variables
// that the C library puts in a heap block the first time a thread touches them.
// When such a block starts 16 bytes past a page boundary, as about one in 256
// blocks of its size does, this compiler's sanitizer runtime takes the 16
// bytes before it for a header that the C library no longer writes. They are
// the allocator's own header: the leak check takes the ids of the thread and
// stack that made the block for the start of a range to scan, and its tracer
// dies on the first read, after every test has passed. For every other block
// the runtime records an empty range, so with the lookup off the check scans
// what it always did: each thread's stack and static thread-local storage,
// where ours lives.
//
// A play of the window loop allocates and frees its frames, its driver's
// buffers and a game's world afresh: the quarantine of freed memory is kept
// to 16 MB (from 256), which still catches a use soon after a free and
// spares a process the seconds of touching and recycling the rest.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0:quarantine_size_mb=16"; }

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa.so\n"
           "leak:libglapi.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           // SDL's X11 back end opens the session bus, whose library keeps
           // a buffer until the process ends.
           "leak:libdbus-1.so\n";
}

namespace {

[[maybe_unused]] const bool MESA_KEPT = [] {
    for (const char* name : {"libglapi.so.0", "libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

}  // namespace

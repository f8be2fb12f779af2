// Replacements for parts of the C++ run-time library that would cost the installer far more
// image than they are worth (figures in docs/benchmarks.md). They are linked into the installer
// as objects of its own, so the linker takes them before the library's members of the same
// names, and those members, with what they pull in, are never linked. Should one of those
// members be pulled in by another of its symbols after all, the link fails on a duplicate
// definition instead of carrying both.
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
// The library's default handler prints the type of the uncaught exception, demangled, to stderr:
// the whole demangler (about 40 KB) for a stderr that a GUI program does not have.
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx

// The containers call these instead of throwing themselves. The library's versions build
// std::length_error and std::out_of_range from their message, and those exception classes bring
// the whole old (reference-counted) std::string with them: about 57 KB of code and unwind tables.
namespace std {
void __throw_bad_alloc() {
    throw std::bad_alloc();
}

void __throw_bad_array_new_length() {
    throw std::bad_array_new_length();
}

// A string or vector asked to grow beyond max_size() asked for more memory than the process can
// have. The installer catches std::bad_alloc wherever it allocates during a run and rolls the run
// back, so the request fails the way any allocation does.
void __throw_length_error(const char*) {
    throw std::bad_alloc();
}

// A position past the end of a string, or a string built from a null pointer, is a fault in the
// program: it stops, as an uncaught std::logic_error would stop it.
void __throw_logic_error(const char*) {
    std::abort();
}

void __throw_out_of_range_fmt(const char*, ...) {
    std::abort();
}
} // namespace std

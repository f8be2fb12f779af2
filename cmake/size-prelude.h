// Forced into every source of the installer's libraries (cmake/Windows.cmake).
//
// libstdc++ declares its std::string (and stream and locale) instantiations extern: a program
// then takes every member of std::string from the library's object that holds them all, with
// unwind tables for each, because the PE linker keeps every section that .eh_frame refers to.
// Without the extern declarations the compiler instantiates the members the program uses, and
// only those reach the image (about 16 KB less for the i686 installer).
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0

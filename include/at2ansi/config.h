/* What the C and the C++ header of at2ansi share: the library's version, the
 * widest screen, and the mark on the names that the library exports. The
 * build reads its version from the three numbers here. */
#ifndef AT2ANSI_CONFIG_H
#define AT2ANSI_CONFIG_H

#define AT2ANSI_VERSION_MAJOR 2
#define AT2ANSI_VERSION_MINOR 2
#define AT2ANSI_VERSION_PATCH 0

#define AT2ANSI_STRINGIFY_(x) #x
#define AT2ANSI_STRINGIFY(x) AT2ANSI_STRINGIFY_(x)
#define AT2ANSI_VERSION_STRING AT2ANSI_STRINGIFY(AT2ANSI_VERSION_MAJOR) "." \
    AT2ANSI_STRINGIFY(AT2ANSI_VERSION_MINOR) "." AT2ANSI_STRINGIFY(AT2ANSI_VERSION_PATCH)

/* The widest screen a text is laid out on, in columns; a screen is 1 to this
 * many columns wide. */
#define AT2ANSI_WIDEST_SCREEN 1000

/* A shared build exports only the names so marked; a static one needs no mark. */
#if defined(_WIN32) && defined(AT2ANSI_SHARED)
#  if defined(AT2ANSI_BUILDING)
#    define AT2ANSI_API __declspec(dllexport)
#  else
#    define AT2ANSI_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define AT2ANSI_API __attribute__((visibility("default")))
#else
#  define AT2ANSI_API
#endif

#endif

/// \file
/// SPRITEFW_API, the mark of the framework's public functions.
///
/// The shared library is built with hidden visibility: only the functions declared with
/// SPRITEFW_API in these headers are exported from it. The static library and the games
/// built on either need no mark, so it is empty there.
#pragma once

#if defined(SPRITEFW_SHARED) && (defined(__GNUC__) || defined(__clang__))
/// Exports a function from the shared library (default visibility); empty otherwise.
#define SPRITEFW_API __attribute__((visibility("default")))
#else
/// Empty: the static library, and compilers without visibility attributes.
#define SPRITEFW_API
#endif

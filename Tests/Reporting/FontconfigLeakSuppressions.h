#pragma once

// pango keeps one font map per thread for the life of the process, and fontconfig's patterns
// and caches behind it are never freed, so LeakSanitizer reports them at exit. The amount does
// not grow with the number of documents drawn. Include in exactly one file of a test program
// that draws text with pango.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

#pragma once

// libvips, GLib and the codecs libvips drives are not built for ThreadSanitizer: their own locks
// are invisible to it, so memory they hand between libvips's worker threads looks racy. Accesses
// made inside those libraries are not watched, and reports whose stacks run through libvips or
// GLib are suppressed; races in our code still stop the run. Include in exactly one file of a
// test program that decodes images.
extern "C" const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }

extern "C" const char* __tsan_default_suppressions() {
    return "race:libvips.so\n"
           "race:libglib-2.0.so\n"
           "race:libgobject-2.0.so\n";
}
